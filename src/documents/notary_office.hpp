// The notary office of this installation, as the deed texts name it. The
// values come from the build configuration (config/app.json, "office").
#pragma once

#include <string_view>

namespace kavelo {

struct NotaryOffice {
    std::string_view seat;      // place name, e.g. "Wels"
    std::string_view postcode;  // e.g. "4600"
    std::string_view street;    // street and house number
};

const NotaryOffice& notary_office();

}  // namespace kavelo
