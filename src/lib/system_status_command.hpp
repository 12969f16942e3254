// The command get_system_status.
#pragma once

#include <string>

#include "lib/json_record.hpp"
#include "lib/result.hpp"

namespace kavelo {

struct SystemStatus {
    std::string pdfAStatus;
};

// Answers the sentence of ghostscript_status; never fails.
Result<SystemStatus> get_system_status();

}  // namespace kavelo

template <>
struct kavelo::json::RecordLayout<kavelo::SystemStatus> {
    static constexpr std::string_view name = "SystemStatus";
    static constexpr auto members = std::make_tuple(required("pdfAStatus", &SystemStatus::pdfAStatus));
};
