/*
 * Changes the save folders and the integration choices. Both folder commands check that the folder
 * is writable before they take the lock, then hand over to store_save_dir, which loads, applies
 * and saves. An unknown kind is noticed only after the load and ends the command before its change
 * is saved. set_integration follows the same path with its own lock and normalises before it
 * saves.
 */
#include "settings/save_dir_commands.hpp"

#include "lib/writable_folder.hpp"
#include "platform/folders.hpp"
#include "settings/settings_store.hpp"

namespace kavelo {

namespace {

Result<Settings> store_save_dir(AppHandle& app, const std::string& kind, const std::string& folder) {
    auto lock = lock_settings(app);
    if (!lock) return lock.error();
    auto settings = load_settings(app);
    if (!settings) return settings.error();
    if (auto applied = apply_save_dir(*settings, kind, folder); !applied) return applied.error();
    return save_and_answer(app, std::move(settings).value());
}

}  // namespace

// Works on the record in memory only; the caller has to save it. With "default" the three special
// folders are overwritten too, even if they were chosen separately before.
Status apply_save_dir(Settings& settings, const std::string& kind, const std::string& folder) {
    if (kind == "default") {
        settings.defaultSaveDir = folder;
        settings.pdfTextSaveDir = folder;
        settings.pdfMergeSaveDir = folder;
        settings.documentSaveDir = folder;
    } else if (kind == "pdfText") {
        settings.pdfTextSaveDir = folder;
    } else if (kind == "pdfMerge") {
        settings.pdfMergeSaveDir = folder;
    } else if (kind == "documents") {
        settings.documentSaveDir = folder;
    } else {
        return fail("Unbekannter Speicherort-Typ.");
    }
    return {};
}

Result<Settings> set_save_dir(AppHandle& app, std::string kind, std::string path) {
    if (auto writable = check_writable_folder(path); !writable) return writable.error();
    return store_save_dir(app, kind, path);
}

// Goes back to the downloads folder, not to defaultSaveDir: with a default of "/a", resetting
// "pdfMerge" stores the downloads folder and leaves "/a" as it is.
Result<Settings> reset_save_dir(AppHandle& app, std::string kind) {
    const auto downloads = platform::downloads_dir();
    if (!downloads) return fail("Downloads-Ordner konnte nicht ermittelt werden.");
    const std::string folder = platform::path_text(*downloads);
    if (auto writable = check_writable_folder(folder); !writable) return writable.error();
    return store_save_dir(app, kind, folder);
}

Result<Settings> set_integration(AppHandle& app, std::string kind, std::string value) {
    auto lock = lock_settings(app);
    if (!lock) return lock.error();
    auto settings = load_settings(app);
    if (!settings) return settings.error();
    if (kind == "pdfTextSignatureApp") {
        settings->integrations.pdfTextSignatureApp = value;
    } else if (kind == "documentTextProfile") {
        settings->integrations.documentTextProfile = value;
    } else {
        return fail("Unbekannter Integrations-Typ.");
    }
    // Any value that differs from the built-in one after trimming is replaced here and is no
    // error: "foo" for documentTextProfile is saved and answered as "kanzleiRoles".
    auto normalized = normalize_settings(std::move(settings).value());
    if (!normalized) return normalized.error();
    return save_and_answer(app, std::move(normalized).value());
}

}  // namespace kavelo
