/*
 * Reads, repairs and writes settings.json. A load creates the file if it is missing; otherwise it
 * parses the text, runs the one-time steps for notaries, normalises the record and writes it back
 * only if a key or a one-time step was outstanding. Neither load_settings nor save_settings takes
 * the lock, so a command must call lock_settings first and keep its result alive until the save is
 * done. Errors travel up as finished German texts for the user.
 */
#include "settings/settings_store.hpp"

#include <sys/stat.h>

#include "lib/error_detail.hpp"
#include "lib/utf8.hpp"
#include "lib/uuid.hpp"
#include "lib/whitespace.hpp"
#include "lib/writable_folder.hpp"
#include "platform/file_io.hpp"
#include "platform/folders.hpp"
#include "platform/os_error.hpp"
#include "settings/core_notaries.hpp"
#include "settings/relations.hpp"

namespace fs = std::filesystem;

namespace kavelo {

namespace {

constexpr const char* downloads_missing = "Downloads-Ordner konnte nicht ermittelt werden.";

Result<std::string> downloads_folder_text() {
    const auto folder = platform::downloads_dir();
    if (!folder) return fail(downloads_missing);
    return platform::path_text(*folder);
}

Result<Settings> create_settings_file(const AppHandle& app) {
    auto downloads = downloads_folder_text();
    if (!downloads) return downloads.error();
    // Checked before anything is written: if the folder is not usable, no settings file is left
    // behind and the next load tries again from the start.
    if (auto writable = check_writable_folder(*downloads); !writable) return writable.error();

    Settings settings;
    settings.defaultSaveDir = *downloads;
    settings.pdfTextSaveDir = *downloads;
    settings.pdfMergeSaveDir = *downloads;
    settings.documentSaveDir = *downloads;
    seed_core_notaries(settings.notaries);
    // Both flags are set because a new file has no example notaries and was seeded just above; the
    // next load then skips both steps.
    settings.notaryDefaultsRemoved = true;
    settings.coreNotariesSeeded = true;
    settings.relations = default_relations();
    settings.integrations = default_integrations();
    if (auto saved = save_settings(app, settings); !saved) return std::move(saved).take_error();
    return settings;
}

// What the office can do about a settings file the program cannot take:
// the file named, what happens when it is renamed or removed (load_settings
// creates a new one), the reader's words last.
std::string damaged_file_help(const fs::path& path, const std::string& words) {
    return with_technical_detail(
        "Die Datei " + platform::path_text(path) +
            " ist keine gültige Einstellungsdatei. Abhilfe: die Datei umbenennen oder löschen; Kavelo legt beim "
            "nächsten Zugriff eine neue an, mit dem Downloads-Ordner als Speicherort und den vorgegebenen Notaren "
            "(selbst angelegte Notare und Beziehungen sind dann neu einzutragen)",
        words);
}

std::string corrupt(const fs::path& path, const std::string& words) {
    return "Einstellungen sind beschädigt: " + damaged_file_help(path, words);
}

}  // namespace

IntegrationSettings default_integrations() { return IntegrationSettings{default_signature_app, default_text_profile}; }

Result<fs::path> settings_file_path(const AppHandle& app) {
    auto folder = app.app_data_dir();
    if (!folder) return fail("App-Datenordner ist nicht verfügbar: " + folder.error().message);
    return *folder / "settings.json";
}

Result<std::optional<platform::FileLock>> lock_settings(const AppHandle& app) {
    auto folder = app.app_data_dir();
    if (!folder) return std::optional<platform::FileLock>();
    std::error_code error;
    // The folder must exist before the lock file can be made in it. One that is already there is
    // no error.
    fs::create_directories(*folder, error);
    if (error) return std::optional<platform::FileLock>();
    auto lock = platform::FileLock::acquire(*folder / "settings.lock", settings_lock_wait);
    // The lock moves out of the local variant into the answer, so it lasts as long as the caller
    // keeps that answer.
    if (auto* held = std::get_if<platform::FileLock>(&lock)) return std::optional<platform::FileLock>(std::move(*held));
    if (std::get<platform::FileLock::Error>(lock).failure == platform::FileLock::Failure::Busy) {
        return fail("Die Einstellungen werden gerade von einer anderen Kavelo-Instanz geändert. Bitte versuchen Sie es "
                    "in einigen Sekunden erneut.");
    }
    return std::optional<platform::FileLock>();
}

Result<Settings> load_settings(const AppHandle& app) {
    auto path = settings_file_path(app);
    if (!path) return path.error();

    struct stat info {};
    if (::stat(path->c_str(), &info) != 0) return create_settings_file(app);

    auto text = platform::read_whole_file(*path);
    if (!text) return fail("Einstellungen konnten nicht gelesen werden: " + text.error().message);
    // Checked ahead of the parser so that wrong encoding gets its own message instead of a JSON
    // error.
    if (!is_valid_utf8(*text)) {
        return fail("Einstellungen konnten nicht gelesen werden: " +
                    damaged_file_help(*path, "stream did not contain valid UTF-8"));
    }
    auto value = json::parse(*text);
    if (!value) return fail(corrupt(*path, value.error().message));
    auto read = json::read<Settings>(*value);
    if (!read) return fail(corrupt(*path, read.error().message));
    Settings settings = std::move(read).value();

    // An array root holds none of the keys.
    const bool has_notaries = value->is_object() && value->contains("notaries");
    // The parsed value is asked because the record cannot tell a missing key from an empty list.
    // With "notaries": [] the key counts as present and does not by itself cause a write.
    const bool has_relations = value->is_object() && value->contains("relations");
    const bool has_integrations = value->is_object() && value->contains("integrations");
    // Both flags are copied before they are set to true further down; write_back needs the values
    // the file had.
    const bool defaults_removed = settings.notaryDefaultsRemoved;
    const bool core_seeded = settings.coreNotariesSeeded;

    bool example_found = false;
    if (!defaults_removed) {
        for (const Notar& notary : settings.notaries) example_found = example_found || is_example_notary(notary);
    }
    // This has to come before the seeding, or the core notaries just added would be cleared again.
    if (!has_notaries) settings.notaries.clear();
    settings.notaryDefaultsRemoved = true;
    if (example_found) std::erase_if(settings.notaries, [](const Notar& notary) { return is_example_notary(notary); });
    // Runs once per file. Later loads see the flag and leave the list as the user has shaped it.
    if (!core_seeded) {
        seed_core_notaries(settings.notaries);
        settings.coreNotariesSeeded = true;
    }
    if (!has_relations) settings.relations = default_relations();

    // A file with only "defaultSaveDir": "/a" arrives here with the core notaries and the built-in
    // relations. Normalising sets the other three folders to "/a", and the missing keys then cause
    // a write.
    auto normalized = normalize_settings(std::move(settings));
    if (!normalized) return normalized.error();

    // Repairs made by normalising alone are not counted: they are in the answer at once but reach
    // the file only with the next save.
    const bool write_back = !has_relations || !has_notaries || !has_integrations || !defaults_removed || !core_seeded;
    if (write_back) {
        if (auto saved = save_settings(app, *normalized); !saved) return std::move(saved).take_error();
    }
    return normalized;
}

Status save_settings(const AppHandle& app, const Settings& settings) {
    auto path = settings_file_path(app);
    if (!path) return path.error();

    std::error_code error;
    fs::create_directories(path->parent_path(), error);
    if (error) return fail("Einstellungsordner konnte nicht erstellt werden: " + platform::os_error_text(error));

    std::string text;
    // The whole text is built before the file is touched, so a failure here leaves the old file as
    // it was. The exception becomes a Status, since callers check results and do not catch.
    try {
        text = json::to_indented_text(json::write(settings));
    } catch (const std::exception& fault) {
        return fail(std::string("Einstellungen konnten nicht serialisiert werden: ") + fault.what());
    }
    if (auto written = platform::write_file_replacing(*path, text); !written) {
        return fail("Einstellungen konnten nicht gespeichert werden: " + written.error().message);
    }
    return {};
}

// Takes its own copy of the settings, so callers can move theirs in. What is answered is what was
// saved, including anything normalising has changed.
Result<Settings> save_and_answer(const AppHandle& app, Settings settings) {
    if (auto saved = save_settings(app, settings); !saved) return saved.error();
    return settings;
}

// Works on a copy of each entry and keeps the order. A surname of blanks is empty after trimming,
// so that entry is skipped, whatever its other fields hold.
std::vector<Notar> normalize_notaries(const std::vector<Notar>& notaries) {
    std::vector<Notar> result;
    for (Notar notary : notaries) {
        notary.titel = trim(notary.titel);
        notary.vorname = trim(notary.vorname);
        notary.nachname = trim(notary.nachname);
        if (notary.nachname.empty()) continue;
        if (is_blank(notary.id)) notary.id = new_uuid_v4();
        result.push_back(std::move(notary));
    }
    return result;
}

// Puts any settings into a form that can be saved. Only a blank defaultSaveDir can make it fail,
// because only then is the downloads folder looked up.
Result<Settings> normalize_settings(Settings settings) {
    if (is_blank(settings.defaultSaveDir)) {
        auto downloads = downloads_folder_text();
        if (!downloads) return downloads.error();
        settings.defaultSaveDir = *downloads;
    }
    // Pointers let the loop write into the record itself. The default is filled by now: with "/a"
    // as default and a blank documentSaveDir, the latter becomes "/a", while a folder already set
    // stays.
    for (std::string* folder : {&settings.pdfTextSaveDir, &settings.pdfMergeSaveDir, &settings.documentSaveDir}) {
        if (is_blank(*folder)) *folder = settings.defaultSaveDir;
    }
    settings.notaries = normalize_notaries(settings.notaries);
    settings.relations = normalize_relations(settings.relations);
    if (trim(settings.integrations.pdfTextSignatureApp) != default_signature_app) {
        settings.integrations.pdfTextSignatureApp = default_signature_app;
    }
    if (trim(settings.integrations.documentTextProfile) != default_text_profile) {
        settings.integrations.documentTextProfile = default_text_profile;
    }
    return settings;
}

Result<Settings> get_settings(AppHandle& app) {
    // Reading needs the lock as well, since a load may create the file or write it back.
    auto lock = lock_settings(app);
    if (!lock) return lock.error();
    return load_settings(app);
}

}  // namespace kavelo
