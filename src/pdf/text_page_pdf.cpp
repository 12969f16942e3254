/*
 * Builds a whole PDF as one string and hands it to platform::write_whole_file in a single call.
 * The lines are first encoded to one byte per character, then laid out into pages, then turned
 * into object bodies whose place in the list fixes their object number. Only when the objects are
 * joined are their byte offsets known, and these feed the cross-reference table at the end. Page
 * numbers, list order and offsets therefore have to be changed together.
 */
#include "pdf/text_page_pdf.hpp"

#include <cstdio>

#include "lib/windows_1252.hpp"
#include "pdf/text_page_layout.hpp"
#include "platform/file_io.hpp"

namespace kavelo {

namespace {

// The format gives entries of exactly 20 bytes, since PDF readers find an entry by multiplying.
// The first object follows the 9 bytes of the header line, so its entry starts "0000000009 00000
// n".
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
        // Plain char may be signed: without the cast, byte E4 would be negative and its shifted
        // value would index before the table.
        const auto byte = static_cast<unsigned char>(c);
        text.push_back(digits[byte >> 4]);
        text.push_back(digits[byte & 0x0F]);
    }
    return text;
}

Status write_text_page_pdf(const std::filesystem::path& path, const std::vector<std::string>& lines) {
    std::vector<std::string> encoded;
    encoded.reserve(lines.size());
    for (const std::string& line : lines) encoded.push_back(encode_winansi(line));
    const auto pages = pdf::lay_out_pages(encoded);

    // Objects: 1 catalog, 2 page tree, 3 first page, 4 font, 5 first
    // content; every further page and its content follow in pairs.
    const auto page_number = [](std::size_t page) { return page == 0 ? 3 : static_cast<int>(4 + 2 * page); };
    // Pages 0, 1 and 2 give "3 0 R 6 0 R 8 0 R".
    std::string kids;
    for (std::size_t page = 0; page < pages.size(); ++page) {
        if (!kids.empty()) kids += ' ';
        kids += std::to_string(page_number(page)) + " 0 R";
    }
    std::vector<std::string> bodies = {
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages.size()) + " >>",
    };
    for (std::size_t page = 0; page < pages.size(); ++page) {
        std::string content = "BT\n/F1 12 Tf\n72 760 Td\n16 TL\n";
        for (const std::string& line : pages[page]) {
            content += '<';
            // As hexadecimal, parentheses and backslashes in the text need no escaping.
            content += hex_upper(line);
            content += "> Tj\nT*\n";
        }
        content += "ET\n";
        const int number = page_number(page);
        std::string page_body = "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Resources << /Font << /F1 4 0 R "
                                ">> >> /Contents " +
                                std::to_string(page == 0 ? 5 : number + 1) + " 0 R >>";
        std::string content_body =
            "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "endstream";
        // The order of the pushes has to match page_number: body i becomes object i + 1, so the
        // first page, the font and the first content land on 3, 4 and 5.
        bodies.push_back(std::move(page_body));
        if (page == 0) {
            bodies.push_back("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>");
        }
        bodies.push_back(std::move(content_body));
    }

    std::string file = "%PDF-1.4\n";
    std::vector<std::size_t> offsets;
    for (std::size_t i = 0; i < bodies.size(); ++i) {
        // Taken before the object is appended, so it points at the first digit of its number.
        offsets.push_back(file.size());
        file += std::to_string(i + 1) + " 0 obj\n" + bodies[i] + "\nendobj\n";
    }
    const std::size_t xref_offset = file.size();
    // One more than the objects, because the table also counts entry 0, the head of the free list:
    // one page gives 5 bodies and size 6.
    const std::string size = std::to_string(bodies.size() + 1);
    file += "xref\n0 " + size + "\n0000000000 65535 f \n";
    for (const std::size_t offset : offsets) file += offset_entry(offset);
    file += "trailer\n<< /Size " + size + " /Root 1 0 R >>\nstartxref\n" + std::to_string(xref_offset) + "\n%%EOF\n";

    if (auto written = platform::write_whole_file(path, file); !written) {
        return fail("PDF konnte nicht erstellt werden: " + written.error().message);
    }
    return {};
}

}  // namespace kavelo
