/*
 * Backs two commands: one reads name and version from the context, the other passes a restart
 * request on.
 */
#include "lib/app_commands.hpp"

namespace kavelo {

Result<AppInfo> get_app_info(AppHandle& app) {
    const PackageInfo& package = app.context().package;
    return AppInfo{package.name, package.version.text()};
}

Result<void> restart_app(AppHandle& app) {
    app.request_restart();
    return {};
}

}  // namespace kavelo
