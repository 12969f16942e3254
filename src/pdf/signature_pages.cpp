/*
 * Turns the form's positioned text items into PDF objects: the fonts first, then for each page
 * with items a content stream and the page object that refers to it. build_signature_pages drives
 * the work, and NewObjects gives out the numbers, so an object has to be added before another can
 * name it. Fonts are collected and later looked up through the same standard_font_name, which is
 * how each item finds its resource. The page tree itself is not changed here; the caller receives
 * the page numbers.
 */
#include "pdf/signature_pages.hpp"

#include <algorithm>
#include <cmath>

#include "pdf/text_page_pdf.hpp"

namespace kavelo::pdf {

namespace {

// Changes only A to Z, whatever the locale, and leaves the bytes of UTF-8 characters alone.
std::string ascii_lower(std::string_view text) {
    std::string lower(text);
    for (char& c : lower) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return lower;
}

bool contains(const std::string& text, std::string_view part) { return text.find(part) != std::string::npos; }

}  // namespace

std::string standard_font_name(std::string_view font) {
    const std::string name = ascii_lower(font);
    const bool bold = contains(name, "bold");
    const bool italic = contains(name, "italic") || contains(name, "oblique");
    // The test for "sans" keeps a name like "MS Sans Serif" out of the Times family; it falls
    // through to Helvetica. The families are tried in order, so a name with both "times" and
    // "mono" becomes Times.
    if (contains(name, "times") || (contains(name, "serif") && !contains(name, "sans"))) {
        if (bold && italic) return "Times-BoldItalic";
        if (bold) return "Times-Bold";
        if (italic) return "Times-Italic";
        return "Times-Roman";
    }
    if (contains(name, "courier") || contains(name, "mono")) {
        if (bold && italic) return "Courier-BoldOblique";
        if (bold) return "Courier-Bold";
        if (italic) return "Courier-Oblique";
        return "Courier";
    }
    // Also the answer for empty and unknown names, which keep their bold and italic words: "Arial
    // Bold" becomes Helvetica-Bold.
    if (bold && italic) return "Helvetica-BoldOblique";
    if (bold) return "Helvetica-Bold";
    if (italic) return "Helvetica-Oblique";
    return "Helvetica";
}

// The position in the result becomes the resource number (/F0, /F1, ...), so the order must not
// change between building the resources and looking a font up.
std::vector<std::string> collect_page_fonts(const std::vector<SignaturePage>& pages) {
    std::vector<std::string> fonts;
    for (const auto& page : pages) {
        for (const auto& item : page.items) {
            auto name = standard_font_name(item.font);
            if (std::find(fonts.begin(), fonts.end(), name) == fonts.end()) fonts.push_back(std::move(name));
        }
    }
    if (fonts.empty()) fonts.emplace_back("Helvetica");
    return fonts;
}

// Nearly white text would hardly show, as the pages draw no background. Yellow (1, 1, 0) has a
// luminance of about 0.93 and is replaced; a grey of 0.8 stays.
RgbColor drawn_color(const RgbColor& color) {
    const float luminance = (0.7152f * color.green + 0.2126f * color.red) + 0.0722f * color.blue;
    if (luminance > 0.85f) return RgbColor{0.12f, 0.12f, 0.15f};
    return color;
}

// NaN fails the comparison as well and gets the default.
float page_width_or_default(float width) { return width > 0 ? width : 595.28f; }
float page_height_or_default(float height) { return height > 0 ? height : 841.89f; }

std::string item_content(const SignatureItem& item, const std::string& font_resource) {
    const RgbColor color = drawn_color(item.color);
    const std::string rgb = number_text(color.red) + " " + number_text(color.green) + " " + number_text(color.blue);
    std::string out;
    // The fill colour lasts beyond the text object, so each item sets its own instead of taking
    // over that of the item before.
    out += rgb + " rg\n";
    out += "BT\n";
    out += "/" + font_resource + " " + number_text(item.size) + " Tf\n";
    // BT resets the text position, so this first Td places the text at x, y measured from the
    // page's lower left corner.
    out += number_text(item.x) + " " + number_text(item.y) + " Td\n";
    // In hexadecimal form parentheses and backslashes in the text need no escaping.
    out += "<" + hex_upper(encode_winansi(item.text)) + "> Tj\n";
    out += "ET\n";
    if (item.underline) {
        // At size 12 the line lies 1.44 points below the baseline. It is drawn after ET because
        // paths are not allowed inside a text object, and needs RG because strokes do not use the
        // fill colour. Its length is the width given with the item, not one measured from the
        // text.
        const float underline_y = item.size * -0.12f + item.y;
        const float end_x = item.x + item.width;
        out += rgb + " RG\n";
        out += "0.6 w\n";
        out += number_text(item.x) + " " + number_text(underline_y) + " m\n";
        out += number_text(end_x) + " " + number_text(underline_y) + " l\n";
        out += "S\n";
    }
    return out;
}

Result<std::vector<int>> build_signature_pages(NewObjects& document, const BankSignatureForm& form,
                                               QPDFObjGen pages_root) {
    const auto fonts = collect_page_fonts(form.pages);
    std::string font_resources = "<<";
    for (std::size_t i = 0; i < fonts.size(); ++i) {
        const int number = document.add("<< /Type /Font /Subtype /Type1 /BaseFont /" + fonts[i] +
                                         " /Encoding /WinAnsiEncoding >>");
        font_resources += " /F" + std::to_string(i) + " " + std::to_string(number) + " 0 R";
    }
    font_resources += " >>";
    // The fallback to 0 only guards the index: fonts was collected from these same items, so the
    // name is found.
    auto resource_of = [&fonts](const std::string& font) {
        const auto name = standard_font_name(font);
        const auto found = std::find(fonts.begin(), fonts.end(), name);
        return "F" + std::to_string(found == fonts.end() ? 0 : found - fonts.begin());
    };

    const std::string media_box = "[0 0 " + number_text(page_width_or_default(form.page_width)) + " " +
                                  number_text(page_height_or_default(form.page_height)) + "]";
    std::vector<int> pages;
    for (const auto& page : form.pages) {
        // A page without items produces no objects, so the answer can be shorter than form.pages.
        if (page.items.empty()) continue;
        std::string content;
        for (const auto& item : page.items) content += item_content(item, resource_of(item.font));
        const int stream = document.add("<< >>", std::move(content));
        // The page states everything that decides how it looks, so that
        // nothing is inherited from the source's page tree (a CropBox that
        // would cut it, a Rotate that would turn it).
        pages.push_back(document.add("<< /Type /Page /Parent " + reference_text(pages_root) + " /MediaBox " +
                                     media_box + " /CropBox " + media_box + " /Rotate 0 /Contents " +
                                     std::to_string(stream) + " 0 R /Resources << /Font " + font_resources +
                                     " >> >>"));
    }
    // By now the document already holds the Helvetica font object, added although there was no
    // item.
    if (pages.empty()) return fail("Bitte geben Sie den Text ein, der eingefügt werden soll.");
    return pages;
}

}  // namespace kavelo::pdf
