// The folders the program uses. On Windows these are the known folders
// (FOLDERID_RoamingAppData, FOLDERID_Downloads), GetTempPathW and the
// folder of the executable; here their XDG counterparts.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "lib/result.hpp"

namespace kavelo::platform {

// The application-data folder named after the identifier:
// $XDG_DATA_HOME (default ~/.local/share)/<identifier>.
Result<std::filesystem::path> app_data_dir(const std::string& identifier);

// The user's Downloads folder: XDG_DOWNLOAD_DIR from user-dirs.dirs, else
// $HOME/Downloads, made when it does not exist yet. None when no home folder
// is known.
std::optional<std::filesystem::path> downloads_dir();

// The user's temporary folder.
std::filesystem::path temp_dir();

// The folder of the program's installed resources: <prefix>/share/kavelo
// beside an installed executable, else the executable's own folder.
std::optional<std::filesystem::path> resource_dir();

// The running executable.
std::optional<std::filesystem::path> executable_path();

// The names of a folder's entries in the order in which the listing yields
// them ("." and ".." left out); an entry that cannot be read is skipped and
// the listing goes on. None when the folder cannot be listed at all.
std::optional<std::vector<std::string>> folder_entry_names(const std::filesystem::path& folder);

// The folders whose fonts the PDF/A-1b conversion may give Ghostscript for
// fonts that a PDF names without embedding them. On Windows the system's
// Fonts folder (FOLDERID_Fonts), which holds the office's own Calibri or
// Arial; here the user's and the machine's own font folders, then the
// folders of Debian's metric-compatible free fonts (fonts-liberation,
// fonts-crosextra-carlito, fonts-crosextra-caladea).
std::vector<std::filesystem::path> font_dirs();

// The character that separates the paths of a list in one argument (":"
// here, ";" on Windows).
char path_list_separator();

// A path as text; bytes that are not UTF-8 become U+FFFD.
std::string path_text(const std::filesystem::path& path);

}  // namespace kavelo::platform
