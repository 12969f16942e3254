// Small PDFs made by hand for the tests (page trees shaped as a test needs
// them), and running the real PDF tools on results.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace kavelo::testing {

// A standard-font dictionary for hand-made pages.
inline const std::string helvetica = "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>";

// A PDF 1.4 file whose objects are numbered 1..n in the order given, with a
// correct classic cross-reference table. The trailer holds /Size and the
// given entries (by default /Root 1 0 R).
inline std::string hand_made_pdf(const std::vector<std::string>& objects,
                                 const std::string& trailer_entries = "/Root 1 0 R") {
    std::string pdf = "%PDF-1.4\n";
    std::vector<std::size_t> offsets;
    for (std::size_t i = 0; i < objects.size(); ++i) {
        offsets.push_back(pdf.size());
        pdf += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const std::size_t xref = pdf.size();
    pdf += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (const auto offset : offsets) {
        char line[32];
        std::snprintf(line, sizeof line, "%010zu 00000 n \n", offset);
        pdf += line;
    }
    pdf += "trailer\n<< /Size " + std::to_string(objects.size() + 1) + " " + trailer_entries + " >>\nstartxref\n" +
           std::to_string(xref) + "\n%%EOF\n";
    return pdf;
}

// A content stream object drawing one Helvetica line through resource /F1.
inline std::string text_stream(const std::string& text) {
    const std::string content = "BT /F1 12 Tf 10 20 Td (" + text + ") Tj ET";
    return "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream";
}

struct ToolRun {
    int exit_code = -1;
    std::string output;
};

// Runs a shell command (arguments quoted by the caller) and captures its
// standard output.
inline ToolRun run_tool(const std::string& command) {
    ToolRun run;
    std::FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) return run;
    char chunk[4096];
    std::size_t count;
    while ((count = std::fread(chunk, 1, sizeof chunk, pipe)) > 0) run.output.append(chunk, count);
    const int status = ::pclose(pipe);
    run.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

inline std::string quoted(const std::string& text) {
    std::string out = "'";
    for (const char c : text) {
        if (c == '\'') {
            out += "'\\''";
        } else {
            out += c;
        }
    }
    return out + "'";
}

}  // namespace kavelo::testing
