// The commands about the program itself: get_app_info and restart_app.
#pragma once

#include <string>

#include "lib/app_handle.hpp"
#include "lib/json_record.hpp"
#include "lib/result.hpp"

namespace kavelo {

struct AppInfo {
    std::string name;
    // Holds the finished text, such as "1.4.0", not the SemanticVersion it was made from.
    std::string version;
};

Result<AppInfo> get_app_info(AppHandle& app);
Result<void> restart_app(AppHandle& app);

}  // namespace kavelo

template <>
struct kavelo::json::RecordLayout<kavelo::AppInfo> {
    static constexpr std::string_view name = "AppInfo";
    // Each key is tied to its member by hand, so a new AppInfo field needs its own entry here.
    static constexpr auto members =
        std::make_tuple(required("name", &AppInfo::name), required("version", &AppInfo::version));
};
