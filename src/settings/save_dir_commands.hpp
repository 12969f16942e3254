// The commands that change the save folders and the integration choices.
#pragma once

#include <string>

#include "lib/app_handle.hpp"
#include "lib/result.hpp"
#include "settings/settings_records.hpp"

namespace kavelo {

// Stores the folder under the keys that the kind names ("default" for all
// four, "pdfText", "pdfMerge", "documents").
Status apply_save_dir(Settings& settings, const std::string& kind, const std::string& folder);

Result<Settings> set_save_dir(AppHandle& app, std::string kind, std::string path);
Result<Settings> reset_save_dir(AppHandle& app, std::string kind);
Result<Settings> set_integration(AppHandle& app, std::string kind, std::string value);

}  // namespace kavelo
