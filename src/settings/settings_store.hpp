// The settings store: the only code that touches settings.json. Nothing is
// kept in memory; every caller loads the file afresh and saves it whole.
#pragma once

#include <filesystem>
#include <optional>
#include <vector>

#include "lib/app_handle.hpp"
#include "lib/result.hpp"
#include "platform/file_lock.hpp"
#include "settings/settings_records.hpp"

namespace kavelo {

Result<std::filesystem::path> settings_file_path(const AppHandle& app);

// How long a command waits for another instance of the program (or
// kavelo-invoke) that holds the settings.
inline constexpr std::chrono::seconds settings_lock_wait{10};

// The advisory lock on "settings.lock" beside settings.json. Every settings
// command holds it from its load to its save, so that two instances of the
// program that change settings at the same moment never lose each other's
// change. Not re-entrant: taken once per command. None when the lock file
// cannot be made (the folder cannot be created or is read-only): then no
// other instance can save either, and the load and save give their own
// texts. Fails only when another instance holds the lock too long.
Result<std::optional<platform::FileLock>> lock_settings(const AppHandle& app);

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
