// The check of the PDF files that the user chose as inputs.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "lib/result.hpp"

namespace kavelo {

// The text names an existing file (links followed) whose extension is "pdf"
// in any letter case; otherwise "PDF wurde nicht gefunden: {}", "Der Pfad
// ist keine Datei: {}" or "Es sind nur PDF-Dateien zulässig.".
Result<std::filesystem::path> check_pdf_input(const std::string& path_text);

// Every text through check_pdf_input, in order; the first error ends it.
Result<std::vector<std::filesystem::path>> collect_pdf_paths(const std::vector<std::string>& path_texts);

}  // namespace kavelo
