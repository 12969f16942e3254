// The real PDF tools the tests judge files with: PDFBox Preflight (through
// tests/tools/pdfa-preflight), pdfinfo, pdffonts, qpdf.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/process.hpp"

namespace kavelo::testing {

// tests/tools, as an absolute path from the build (__FILE__ is relative when
// ccache rewrites the source paths).
inline std::filesystem::path test_tools_dir() { return KAVELO_TEST_TOOLS_DIR; }

// Empty when the tool agrees; else what it said.
inline std::string tool_complaint(const std::string& program, const std::vector<std::string>& arguments) {
    auto run = platform::run_process({program, arguments, {}});
    if (!run) return program + ": " + run.error().message;
    if (!run->succeeded()) return program + ": " + run->standard_output + run->standard_error;
    return "";
}

inline std::string tool_output(const std::string& program, const std::vector<std::string>& arguments) {
    auto run = platform::run_process({program, arguments, {}});
    return run ? run->standard_output : std::string();
}

// Valid PDF/A-1b for Preflight, and pdfinfo, pdffonts and qpdf --check agree:
// PDF 1.4, every font embedded, no damage. Empty when all is well.
inline std::string pdfa_complaints(const std::filesystem::path& file) {
    std::string complaints;
    complaints += tool_complaint((test_tools_dir() / "pdfa-preflight").string(), {file.string()});
    complaints += tool_complaint("qpdf", {"--check", file.string()});
    const std::string info = tool_output("pdfinfo", {file.string()});
    if (info.find("\nPDF version:     1.4\n") == std::string::npos) complaints += "pdfinfo: not PDF 1.4\n" + info;
    const std::string fonts = tool_output("pdffonts", {file.string()});
    // The "emb" column of every font line must say "yes".
    const auto emb = fonts.find(" emb ");
    if (emb == std::string::npos) {
        complaints += "pdffonts: unexpected output\n" + fonts;
    } else {
        std::size_t line_start = 0;
        for (int line = 0; line_start < fonts.size(); ++line) {
            auto end = fonts.find('\n', line_start);
            if (end == std::string::npos) end = fonts.size();
            const std::string text = fonts.substr(line_start, end - line_start);
            if (line >= 2 && !text.empty() && text.substr(emb + 1, 3) != "yes") {
                complaints += "pdffonts: font not embedded: " + text + "\n";
            }
            line_start = end + 1;
        }
    }
    return complaints;
}

}  // namespace kavelo::testing
