/*
 * Serves one constant office record, built at compile time and shared by reference.
 */
#include "documents/notary_office.hpp"

#include "app_config.hpp"

namespace kavelo {

const NotaryOffice& notary_office() {
    static constexpr NotaryOffice office{config::office_seat, config::office_postcode, config::office_street};
    return office;
}

}  // namespace kavelo
