/*
 * Turns the path texts into checked paths, singly or as a list in which the first failure discards
 * the paths gathered before it. Existence is tested first, then the kind of file, then the
 * extension.
 */
#include "pdf/pdf_input_check.hpp"

#include <sys/stat.h>

#include "lib/letter_case.hpp"
#include "lib/utf8.hpp"
#include "pdf/pdf_paths.hpp"

namespace kavelo {

Result<std::filesystem::path> check_pdf_input(const std::string& path_text) {
    struct stat info {};
    // A NUL would end the path for the system: "a.txt\0.pdf" names a.txt.
    if (path_text.empty() || path_text.find('\0') != std::string::npos || ::stat(path_text.c_str(), &info) != 0) {
        return fail("PDF wurde nicht gefunden: " + path_text);
    }
    // A folder named "x.pdf" exists and ends here, before its extension is looked at.
    if (!S_ISREG(info.st_mode)) return fail("Der Pfad ist keine Datei: " + path_text);
    const std::filesystem::path path(path_text);
    const auto extension = path_extension(path);
    // The extension comes without its dot: "A.PDF" is compared as "PDF", while a file named just
    // ".pdf" has none and is refused.
    if (!extension || !is_valid_utf8(*extension) || !ascii_equal_ignore_case(*extension, "pdf")) {
        return fail("Es sind nur PDF-Dateien zulässig.");
    }
    return path;
}

Result<std::vector<std::filesystem::path>> collect_pdf_paths(const std::vector<std::string>& path_texts) {
    std::vector<std::filesystem::path> paths;
    paths.reserve(path_texts.size());
    for (const auto& text : path_texts) {
        auto path = check_pdf_input(text);
        if (!path) return std::move(path).take_error();
        paths.push_back(std::move(path).value());
    }
    return paths;
}

}  // namespace kavelo
