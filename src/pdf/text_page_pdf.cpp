#include "pdf/text_page_pdf.hpp"

#include <cstdio>

#include "lib/windows_1252.hpp"
#include "platform/file_io.hpp"

namespace kavelo {

namespace {

std::string offset_entry(std::size_t offset) {
    char entry[32];
    std::snprintf(entry, sizeof entry, "%010zu 00000 n \n", offset);
    return entry;
}

}  // namespace

std::string encode_winansi(std::string_view text) {
    std::string bytes = encode_windows_1252(text);
    for (char& byte : bytes) {
        if (byte == '\xA0') byte = ' ';
        if (byte == '\xAD') byte = '-';
    }
    return bytes;
}

std::string hex_upper(std::string_view bytes) {
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string text;
    text.reserve(bytes.size() * 2);
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        text.push_back(digits[byte >> 4]);
        text.push_back(digits[byte & 0x0F]);
    }
    return text;
}

Status write_text_page_pdf(const std::filesystem::path& path, const std::vector<std::string>& lines) {
    std::string content = "BT\n/F1 12 Tf\n72 760 Td\n16 TL\n";
    for (const std::string& line : lines) {
        content += '<';
        content += hex_upper(encode_winansi(line));
        content += "> Tj\nT*\n";
    }
    content += "ET\n";

    const std::string bodies[5] = {
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Resources << /Font << /F1 4 0 R >> >> /Contents 5 0 R >>",
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>",
        "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "endstream",
    };

    std::string file = "%PDF-1.4\n";
    std::size_t offsets[5];
    for (int i = 0; i < 5; ++i) {
        offsets[i] = file.size();
        file += std::to_string(i + 1) + " 0 obj\n" + bodies[i] + "\nendobj\n";
    }
    const std::size_t xref_offset = file.size();
    file += "xref\n0 6\n0000000000 65535 f \n";
    for (const std::size_t offset : offsets) file += offset_entry(offset);
    file += "trailer\n<< /Size 6 /Root 1 0 R >>\nstartxref\n" + std::to_string(xref_offset) + "\n%%EOF\n";

    if (auto written = platform::write_whole_file(path, file); !written) {
        return fail("PDF konnte nicht erstellt werden: " + written.error().message);
    }
    return {};
}

}  // namespace kavelo
