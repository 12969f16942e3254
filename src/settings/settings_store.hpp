// The settings store: the only code that touches settings.json. Nothing is
// kept in memory; every caller loads the file afresh and saves it whole.
#pragma once

#include <filesystem>
#include <vector>

#include "lib/app_handle.hpp"
#include "lib/result.hpp"
#include "settings/settings_records.hpp"

namespace kavelo {

Result<std::filesystem::path> settings_file_path(const AppHandle& app);

// Reads settings.json, creating it with its defaults when it is missing,
// runs the one-time steps and normalises what was read.
Result<Settings> load_settings(const AppHandle& app);

// Writes the whole settings file.
Status save_settings(const AppHandle& app, const Settings& settings);

// Saves the settings and answers with them, as every changing command does.
Result<Settings> save_and_answer(const AppHandle& app, Settings settings);

Result<Settings> normalize_settings(Settings settings);
std::vector<Notar> normalize_notaries(const std::vector<Notar>& notaries);
IntegrationSettings default_integrations();

// The command get_settings.
Result<Settings> get_settings(AppHandle& app);

}  // namespace kavelo
