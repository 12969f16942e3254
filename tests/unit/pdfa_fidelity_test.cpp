// The PDF/A-1b conversion keeps what the office sees: every page's size and
// orientation, the characters of the text, and validity for an independent
// validator, on PDFs of real producers (tests/tools/pdfa-fixtures).
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <regex>
#include <sstream>

#include "pdf/pdfa/conversion.hpp"
#include "pdf/pdfa/input_preparation.hpp"
#include "pdf/signature_append.hpp"
#include "pdf/text_page_pdf.hpp"
#include "pdf_fixture.hpp"
#include "pdf_tools.hpp"
#include "scoped_env.hpp"
#include "test_folder.hpp"

using namespace kavelo;
using kavelo::testing::pdfa_complaints;
using kavelo::testing::ScopedEnvVar;
using kavelo::testing::TestFolder;
using kavelo::testing::test_tools_dir;
using kavelo::testing::tool_complaint;
using kavelo::testing::tool_output;
namespace fs = std::filesystem;

namespace {

// A page as pdfinfo reports it: the media box and the /Rotate in force.
struct PageBox {
    double width;
    double height;
    int rotation;
};

// What the viewer shows: the box turned by the rotation.
struct Shown {
    double width;
    double height;
};

std::vector<PageBox> page_boxes(const fs::path& pdf, int pages) {
    const std::string info =
        tool_output("pdfinfo", {"-f", "1", "-l", std::to_string(pages), pdf.string()});
    std::vector<PageBox> boxes(pages, PageBox{0, 0, -1});
    static const std::regex size_line(R"(Page +(\d+) size: +([0-9.]+) x ([0-9.]+))");
    static const std::regex rot_line(R"(Page +(\d+) rot: +(\d+))");
    std::istringstream lines(info);
    for (std::string line; std::getline(lines, line);) {
        std::smatch match;
        if (std::regex_search(line, match, size_line)) {
            const int page = std::stoi(match[1]);
            if (page >= 1 && page <= pages) {
                boxes[page - 1].width = std::stod(match[2]);
                boxes[page - 1].height = std::stod(match[3]);
            }
        } else if (std::regex_search(line, match, rot_line)) {
            const int page = std::stoi(match[1]);
            if (page >= 1 && page <= pages) boxes[page - 1].rotation = std::stoi(match[2]);
        }
    }
    return boxes;
}

Shown shown(const PageBox& box) {
    if (box.rotation == 90 || box.rotation == 270) return {box.height, box.width};
    return {box.width, box.height};
}

// Where the first word of each page lies as it is shown ("" for a page
// without text), from pdftotext -bbox.
struct WordPlace {
    std::string word;
    double x_min = 0;
    double y_min = 0;
};

std::vector<WordPlace> first_words(const fs::path& pdf) {
    const std::string html = tool_output("pdftotext", {"-bbox", pdf.string(), "-"});
    static const std::regex word(R"re(<word xMin="([0-9.]+)" yMin="([0-9.]+)"[^>]*>([^<]*)</word>)re");
    std::vector<WordPlace> places;
    bool first_of_page = false;
    std::istringstream lines(html);
    for (std::string line; std::getline(lines, line);) {
        if (line.find("<page ") != std::string::npos) {
            places.emplace_back();
            first_of_page = true;
            continue;
        }
        std::smatch match;
        if (first_of_page && std::regex_search(line, match, word)) {
            places.back() = {match[3], std::stod(match[1]), std::stod(match[2])};
            first_of_page = false;
        }
    }
    return places;
}

// The text with every run of white space as one space.
std::string text_of(const fs::path& pdf, const std::vector<std::string>& pages = {}) {
    std::vector<std::string> arguments = pages;
    arguments.push_back(pdf.string());
    arguments.emplace_back("-");
    std::string text;
    bool space = false;
    for (const char c : tool_output("pdftotext", arguments)) {
        if (c == ' ' || c == '\n' || c == '\f' || c == '\t' || c == '\r') {
            space = !text.empty();
        } else {
            if (space) text += ' ';
            text += c;
            space = false;
        }
    }
    return text;
}

// Whether the page is drawn as one picture of an A4 page at 300 dpi.
bool is_picture(const fs::path& pdf, int page) {
    const std::string images =
        tool_output("pdfimages", {"-list", "-f", std::to_string(page), "-l", std::to_string(page), pdf.string()});
    return std::regex_search(images, std::regex(R"(\n +\d+ +\d+ +image +24(79|80) +3508 )"));
}

class PdfaFidelity : public ::testing::Test {
protected:
    TestFolder files;
    // PDFBox Preflight rejects the "Z00'00'" dates that Ghostscript writes
    // under UTC.
    ScopedEnvVar tz{"TZ", "Europe/Vienna"};
    ScopedEnvVar gs_variable{"KAVELO_GHOSTSCRIPT", std::nullopt};
    ScopedEnvVar icc_variable{"KAVELO_DEFAULT_RGB_ICC", std::nullopt};

    fs::path fixture(const std::string& name) {
        const fs::path path = files / (name + ".pdf");
        const std::string complaint =
            tool_complaint((test_tools_dir() / "pdfa-fixtures").string(), {name, path.string()});
        EXPECT_EQ(complaint, "") << name;
        return path;
    }

    // A converted copy beside the source, which stays as it was.
    fs::path converted(const fs::path& source) {
        const fs::path target = files / (source.stem().string() + "-pdfa.pdf");
        fs::copy_file(source, target);
        auto result = convert_to_pdfa(target);
        EXPECT_TRUE(result) << (result ? "" : result.error().message);
        return target;
    }
};

}  // namespace

TEST_F(PdfaFidelity, RotatedPagesKeepTheSizeAndOrientationTheyAreShownWith) {
    const fs::path source = fixture("gedreht");
    // The fixture: A4 portrait media boxes (595.276 x 841.89), turned on the
    // page (2 to 4), from the parent node (5), from two levels up (6), text
    // running sideways on 7, and a landscape photo page turned upright (8).
    const std::vector<PageBox> before = page_boxes(source, 8);
    const std::vector<PageBox> expected_before = {
        {595.276, 841.89, 0},  {595.276, 841.89, 90}, {595.276, 841.89, 180}, {595.276, 841.89, 270},
        {595.276, 841.89, 90}, {595.276, 841.89, 270}, {595.276, 841.89, 0},  {841.89, 595.276, 90},
    };
    // Shown: landscape for a portrait box turned by 90 or 270, portrait for
    // the landscape photo turned by 90.
    const std::vector<Shown> expected_shown = {
        {595.28, 841.89}, {841.89, 595.28}, {595.28, 841.89}, {841.89, 595.28},
        {841.89, 595.28}, {841.89, 595.28}, {595.28, 841.89}, {595.28, 841.89},
    };
    ASSERT_EQ(before.size(), 8u);
    for (std::size_t page = 0; page < before.size(); ++page) {
        EXPECT_NEAR(before[page].width, expected_before[page].width, 0.01) << "page " << page + 1;
        EXPECT_NEAR(before[page].height, expected_before[page].height, 0.01) << "page " << page + 1;
        EXPECT_EQ(before[page].rotation, expected_before[page].rotation) << "page " << page + 1;
    }

    const fs::path target = converted(source);
    EXPECT_EQ(pdfa_complaints(target), "");
    const std::vector<PageBox> after = page_boxes(target, 8);
    ASSERT_EQ(after.size(), 8u);
    EXPECT_THAT(tool_output("pdfinfo", {target.string()}), ::testing::HasSubstr("\nPages:           8\n"));
    for (std::size_t page = 0; page < after.size(); ++page) {
        ASSERT_GE(after[page].rotation, 0) << "page " << page + 1;
        const Shown before_shown = shown(before[page]);
        const Shown after_shown = shown(after[page]);
        EXPECT_NEAR(before_shown.width, expected_shown[page].width, 0.01) << "page " << page + 1;
        EXPECT_NEAR(before_shown.height, expected_shown[page].height, 0.01) << "page " << page + 1;
        EXPECT_NEAR(after_shown.width, expected_shown[page].width, 0.01) << "page " << page + 1;
        EXPECT_NEAR(after_shown.height, expected_shown[page].height, 0.01) << "page " << page + 1;
    }

    // The content keeps its place on the shown page: the first word of every
    // text page lies where it lay (within a point; the glyph boxes of the
    // embedded fonts differ a little).
    const std::vector<WordPlace> words_before = first_words(source);
    const std::vector<WordPlace> words_after = first_words(target);
    ASSERT_EQ(words_before.size(), 8u);
    ASSERT_EQ(words_after.size(), 8u);
    for (std::size_t page = 0; page < 7; ++page) {
        EXPECT_EQ(words_before[page].word, "Seite") << "page " << page + 1;
        EXPECT_EQ(words_after[page].word, "Seite") << "page " << page + 1;
        EXPECT_NEAR(words_after[page].x_min, words_before[page].x_min, 1.0) << "page " << page + 1;
        EXPECT_NEAR(words_after[page].y_min, words_before[page].y_min, 1.0) << "page " << page + 1;
        const std::string number = std::to_string(page + 1);
        EXPECT_EQ(text_of(target, {"-f", number, "-l", number}), text_of(source, {"-f", number, "-l", number}))
            << "page " << number;
    }
}

TEST_F(PdfaFidelity, TextKeepsItsCharacters) {
    struct Case {
        std::string fixture;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        // LibreOffice sets fi, fl, ffi and tt as ligature glyphs of Carlito.
        {"ligaturen",
         {"Der Pflichtteilsverzicht wurde offiziell beglaubigt.",
          "Die Auffindung der Grundstücksfläche fiel leicht."}},
        // ReportLab re-encodes its TrueType subset: ö is no longer code 246.
        {"umlaute-truetype", {"Größenänderung der Grundstücksfläche", "Äußerung über Maß und Öl"}},
    };
    for (const Case& c : cases) {
        const fs::path source = fixture(c.fixture);
        const std::string before = text_of(source);
        for (const std::string& line : c.lines) EXPECT_THAT(before, ::testing::HasSubstr(line)) << c.fixture;
        const fs::path target = converted(source);
        EXPECT_EQ(pdfa_complaints(target), "") << c.fixture;
        EXPECT_EQ(text_of(target), before) << c.fixture;
    }
}

// Its glyphs are drawn in a glyph space of 1000 units to the em: unless the
// prepared copy shrinks it, Ghostscript clamps them to PDF/A-1's number
// limit and the squares and triangles grow into each other.
TEST_F(PdfaFidelity, Type3FontOfAPdf12IsAcceptedAndDrawsItsGlyphsAsBefore) {
    const fs::path source = fixture("type3-pdf12");
    ASSERT_THAT(tool_output("pdfinfo", {source.string()}), ::testing::HasSubstr("\nPDF version:     1.2\n"));
    ASSERT_THAT(tool_output("pdffonts", {source.string()}), ::testing::HasSubstr(" Type 3 "));
    const fs::path target = converted(source);
    EXPECT_EQ(pdfa_complaints(target), "");
    EXPECT_THAT(tool_output("pdffonts", {target.string()}), ::testing::HasSubstr(" Type 3 "));
    EXPECT_EQ(text_of(target), text_of(source));
    EXPECT_EQ(tool_output((test_tools_dir() / "pdfa-page-report").string(), {source.string(), target.string()}),
              "page 1: text 27/27 (100.0 %) picture no look 0\n");
}

// The bytes of a file, or empty.
std::string file_bytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// How often a character code stands in the text, as a byte or as an octal
// escape of a string ("\\240").
long code_count(const std::string& text, int code) {
    char escape[5];
    std::snprintf(escape, sizeof escape, "\\%03o", code);
    long count = std::count(text.begin(), text.end(), static_cast<char>(code));
    for (auto at = text.find(escape); at != std::string::npos; at = text.find(escape, at + 1)) ++count;
    return count;
}

// Every page rendered by poppler in grey at 100 dpi, one PGM after the other.
std::string rendering(const fs::path& pdf) { return tool_output("pdftoppm", {"-r", "100", "-gray", pdf.string()}); }

// The words of the first page with their left edges, from pdftotext -bbox.
std::vector<WordPlace> words(const fs::path& pdf) {
    const std::string html = tool_output("pdftotext", {"-bbox", "-f", "1", "-l", "1", pdf.string(), "-"});
    static const std::regex word(R"re(<word xMin="([0-9.]+)" yMin="([0-9.]+)"[^>]*>([^<]*)</word>)re");
    std::vector<WordPlace> places;
    for (auto it = std::sregex_iterator(html.begin(), html.end(), word); it != std::sregex_iterator(); ++it) {
        places.push_back({(*it)[3], std::stod((*it)[1]), std::stod((*it)[2])});
    }
    return places;
}

// A foreign PDF that shows the no-break space (160) and the soft hyphen (173)
// with Helvetica and Courier, not embedded: Ghostscript embeds substitutes
// without these glyphs, so the file it is handed writes them as the space and
// the hyphen that WinAnsiEncoding draws for them, and the result is valid.
TEST_F(PdfaFidelity, NoBreakSpaceAndSoftHyphenOfForeignStandardFontsBecomeValid) {
    const fs::path source = fixture("standardschriften");
    // The fixture: 173 twice in the Helvetica line; 160 twice and 173 once in
    // the Helvetica line with word spacing 6; 173 and 160 in the Courier line
    // of the form XObject, drawn with the word spacing 6 still in force.
    const std::string uncompressed = tool_output("qpdf", {"--qdf", "--object-streams=disable", source.string(), "-"});
    EXPECT_EQ(code_count(uncompressed, 160), 3);
    EXPECT_EQ(code_count(uncompressed, 173), 4);

    // The copy handed to Ghostscript looks the same: word spacing applies to
    // 32, not to 160, so each 160 that became 32 is followed by an adjustment
    // that moves the next glyph back by the 6 points of word spacing, in
    // thousandths of the font size 12: 6 / 12 * 1000 = 500.
    const fs::path prepared = files / "vorbereitet.pdf";
    ASSERT_TRUE(prepare_pdfa_input(source, prepared));
    EXPECT_EQ(rendering(prepared), rendering(source));
    const std::string mended = tool_output("qpdf", {"--qdf", "--object-streams=disable", prepared.string(), "-"});
    EXPECT_EQ(code_count(mended, 160), 0);
    EXPECT_EQ(code_count(mended, 173), 0);
    EXPECT_THAT(mended, ::testing::HasSubstr("[(Kaufpreis: ) 500 (250.000 ) 500 (EUR f\xFC"
                                             "r die Liegen-schaft)] TJ"));
    EXPECT_THAT(mended, ::testing::HasSubstr("[(Einlage-zahl ) 500 (123)] TJ"));

    const fs::path target = converted(source);
    EXPECT_EQ(pdfa_complaints(target), "");
    EXPECT_EQ(text_of(target),
              "Grundst\u00fccks-teilung in der Katastral-gemeinde Einlage-zahl 123 Kaufpreis: 250.000 EUR f\u00fcr "
              "die Liegen-schaft");
    // The words after a no-break space keep their places: "123" after twelve
    // Courier glyphs of 7.2 points and one more at 72 + 13 * 7.2 = 165.6;
    // "250.000" after "Kaufpreis:" (54.024 points of Helvetica 12) and a
    // space of 3.336 at 72 + 54.024 + 3.336 = 129.36.
    const std::vector<WordPlace> placed = words(target);
    const auto left_of = [&](const std::string& text) {
        for (const WordPlace& place : placed) {
            if (place.word == text) return place.x_min;
        }
        return -1.0;
    };
    EXPECT_NEAR(left_of("123"), 165.6, 0.1);
    EXPECT_NEAR(left_of("250.000"), 129.36, 0.1);
}

// A font that is not embedded and not in WinAnsiEncoding (here Helvetica in
// its standard encoding, where 160 has no glyph): the code cannot be written
// as another one with the same glyph, so the conversion refuses and names
// the place; the target stays as it was.
TEST_F(PdfaFidelity, ANoBreakSpaceThatCannotBeMendedIsNoPdfA) {
    const fs::path target = files / "fremd.pdf";
    std::ofstream(target, std::ios::binary) << kavelo::testing::hand_made_pdf({
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Resources << /Font << /F1 5 0 R >> >> "
        "/Contents 4 0 R >>",
        "<< /Length 43 >>\nstream\nBT /F1 14 Tf 72 760 Td (Einlage\240123) Tj ET\nendstream",
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
    });
    const std::string before = file_bytes(target);
    auto result = convert_to_pdfa(target);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().message,
              "Geschützte Leerzeichen oder weiche Trennstriche in nicht eingebetteten Schriften lassen sich nicht "
              "gültig einbetten (Seite 1: Schrift Helvetica, Zeichencode 160).");
    EXPECT_EQ(file_bytes(target), before);
}

// Widths of the font's own that differ for 160 and 32, strings in a TJ array
// and a hexadecimal string: the glyphs after the mended code stay where they
// were.
TEST_F(PdfaFidelity, MendedCodesKeepTheFontsOwnWidths) {
    // Widths from 32 to 173: 32 is 278 and 160 is 500; 45 is 333 and 173 is
    // 600. So 278 - 500 = -222 follows a mended space, 333 - 600 = -267 a
    // mended hyphen.
    std::string widths = "[";
    for (int code = 32; code <= 173; ++code) {
        widths += code == 160 ? " 500" : code == 173 ? " 600" : code == 45 ? " 333" : " 278";
    }
    widths += "]";
    struct Case {
        std::string content;
        std::string mended;
    };
    const Case cases[] = {
        {"[(A\240B) -100 (C\255D)] TJ", "[(A ) -222 (B) -100 (C-) -267 (D)] TJ"},
        {"<45AD46> Tj", "[(E-) -267 (F)] TJ"},
    };
    for (const Case& c : cases) {
        const fs::path source = files / "breiten.pdf";
        const std::string content = "BT /F1 14 Tf 72 60 Td " + c.content + " ET\n";
        std::ofstream(source, std::ios::binary) << kavelo::testing::hand_made_pdf({
            "<< /Type /Catalog /Pages 2 0 R >>",
            "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
            "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 100] /Resources << /Font << /F1 5 0 R >> >> "
            "/Contents 4 0 R >>",
            "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "endstream",
            "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding /FirstChar 32 "
            "/Widths " + widths + " >>",
        });
        const fs::path prepared = files / "vorbereitet.pdf";
        ASSERT_TRUE(prepare_pdfa_input(source, prepared)) << c.content;
        EXPECT_THAT(tool_output("qpdf", {"--qdf", "--object-streams=disable", prepared.string(), "-"}),
                    ::testing::HasSubstr(c.mended));
        EXPECT_EQ(rendering(prepared), rendering(source)) << c.content;
    }
}

// Our own pages write the no-break space and the soft hyphen pasted from a
// word processor as the space and hyphen they are drawn with, so the
// converted text page and signature pages are valid in every standard font.
TEST_F(PdfaFidelity, OwnPagesWithNoBreakSpaceAndSoftHyphenAreValid) {
    const fs::path text_page = files / "textseite.pdf";
    ASSERT_TRUE(write_text_page_pdf(text_page, {"Kaufpreis:\u00a0250.000\u00a0EUR", "Grundst\u00fccks\u00adteilung"}));
    const fs::path converted_text_page = converted(text_page);
    EXPECT_EQ(pdfa_complaints(converted_text_page), "");
    EXPECT_EQ(text_of(converted_text_page), "Kaufpreis: 250.000 EUR Grundst\u00fccks-teilung");

    const fs::path bank_pdf = files / "bank.pdf";
    ASSERT_TRUE(write_text_page_pdf(bank_pdf, {"Auftrag"}));
    BankSignatureForm form;
    const char* fonts[] = {"Helvetica", "Times New Roman", "Courier New", "Arial Bold Italic"};
    for (const char* font : fonts) {
        SignatureItem item;
        item.x = 72;
        item.y = 700;
        item.text = "Einlage\u00adzahl\u00a0123";
        item.font = font;
        item.size = 12;
        item.width = 150;
        form.pages.push_back(SignaturePage{{item}});
    }
    const fs::path signed_pdf = files / "bank-mit-seiten.pdf";
    ASSERT_TRUE(append_signature_pages(form, bank_pdf, signed_pdf));
    const fs::path converted_signed = converted(signed_pdf);
    EXPECT_EQ(pdfa_complaints(converted_signed), "");
    EXPECT_EQ(text_of(converted_signed),
              "Auftrag Einlage-zahl 123 Einlage-zahl 123 Einlage-zahl 123 Einlage-zahl 123");
}

// Transparency is not allowed in PDF/A-1: Ghostscript draws a page that
// draws transparency as one image at 300 dpi (an A4 page, 8.27 x 11.69 in,
// is 2480 x 3508 pixels), valid, but without selectable text.
TEST_F(PdfaFidelity, PageWithTransparencyBecomesOneImageThatKeepsItsText) {
    const fs::path source = fixture("transparenz");
    EXPECT_EQ(text_of(source), "Seite mit Transparenz");
    const fs::path prepared = files / "vorbereitet.pdf";
    ASSERT_TRUE(prepare_pdfa_input(source, prepared));
    EXPECT_EQ(rendering(prepared), rendering(source));
    const fs::path target = converted(source);
    EXPECT_EQ(pdfa_complaints(target), "");
    EXPECT_EQ(text_of(target), "Seite mit Transparenz");
    const std::string images = tool_output("pdfimages", {"-list", target.string()});
    EXPECT_THAT(images, ::testing::MatchesRegex("(.|\n)*\n +1 +0 +image +2480 +3508 .* 300 +300 (.|\n)*"));
}

// Two pages share one resource dictionary; it names a form that draws with
// a constant alpha of 0.5 through a graphics state of the form's own
// resources. Only page 1 draws the form and becomes a picture; both keep
// their text.
TEST_F(PdfaFidelity, OnlyThePageThatDrawsAFormWithTransparencyBecomesAPicture) {
    using kavelo::testing::hand_made_pdf;
    using kavelo::testing::helvetica;
    const std::string form_content = "/GS1 gs 0 0 1 rg 100 500 200 200 re f";
    const std::string first_content = "/Fm1 Do BT /F1 24 Tf 100 300 Td (Seite eins) Tj ET";
    const std::string second_content = "BT /F1 24 Tf 100 300 Td (Seite zwei) Tj ET";
    const auto stream = [](const std::string& dictionary, const std::string& content) {
        return "<< " + dictionary + " /Length " + std::to_string(content.size()) + " >>\nstream\n" + content +
               "\nendstream";
    };
    const fs::path source = files / "formular.pdf";
    std::ofstream(source, std::ios::binary) << hand_made_pdf({
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 /MediaBox [0 0 595 842] /Resources 5 0 R >>",
        "<< /Type /Page /Parent 2 0 R /Contents 6 0 R >>",
        "<< /Type /Page /Parent 2 0 R /Contents 7 0 R >>",
        "<< /Font << /F1 8 0 R >> /XObject << /Fm1 9 0 R >> >>",
        stream("", first_content),
        stream("", second_content),
        helvetica,
        stream("/Type /XObject /Subtype /Form /BBox [0 0 595 842] /Resources 10 0 R", form_content),
        "<< /ExtGState << /GS1 11 0 R >> >>",
        "<< /Type /ExtGState /ca 0.5 >>",
    });
    const fs::path target = converted(source);
    EXPECT_EQ(pdfa_complaints(target), "");
    EXPECT_TRUE(is_picture(target, 1));
    EXPECT_FALSE(is_picture(target, 2));
    EXPECT_EQ(text_of(target, {"-f", "1", "-l", "1"}), "Seite eins");
    EXPECT_EQ(text_of(target, {"-f", "2", "-l", "2"}), "Seite zwei");
}

// Each page holds its own resource dictionary; all name one font, pages 2
// and 3 also one form that draws with a constant alpha of 0.5. The font is
// followed once for the file, the form on every page that names it: page 2
// draws the form and becomes a picture (which keeps its text), page 3 only
// names it and stays as it is, like page 1, which names the font alone.
TEST_F(PdfaFidelity, AFormSeenOnAnEarlierPageStillMakesTheNextPageKeepOnlyWhatItDraws) {
    using kavelo::testing::hand_made_pdf;
    using kavelo::testing::helvetica;
    const auto stream = [](const std::string& dictionary, const std::string& content) {
        return "<< " + dictionary + " /Length " + std::to_string(content.size()) + " >>\nstream\n" + content +
               "\nendstream";
    };
    const auto text = [](const std::string& words) { return "BT /F1 24 Tf 100 300 Td (" + words + ") Tj ET"; };
    const std::string page = "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] ";
    const fs::path source = files / "formular-je-seite.pdf";
    std::ofstream(source, std::ios::binary) << hand_made_pdf({
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R 4 0 R 5 0 R] /Count 3 >>",
        page + "/Resources << /Font << /F1 9 0 R >> >> /Contents 6 0 R >>",
        page + "/Resources << /Font << /F1 9 0 R >> /XObject << /Fm1 10 0 R >> >> /Contents 7 0 R >>",
        page + "/Resources << /Font << /F1 9 0 R >> /XObject << /Fm1 10 0 R >> >> /Contents 8 0 R >>",
        stream("", text("Seite eins")),
        stream("", "/Fm1 Do " + text("Seite zwei")),
        stream("", text("Seite drei")),
        helvetica,
        stream("/Type /XObject /Subtype /Form /BBox [0 0 595 842] /Resources << /ExtGState << /GS1 11 0 R >> >>",
               "/GS1 gs 0 0 1 rg 100 500 200 200 re f"),
        "<< /Type /ExtGState /ca 0.5 >>",
    });
    const fs::path target = converted(source);
    EXPECT_EQ(pdfa_complaints(target), "");
    EXPECT_FALSE(is_picture(target, 1));
    EXPECT_TRUE(is_picture(target, 2));
    EXPECT_FALSE(is_picture(target, 3));
    EXPECT_EQ(text_of(target, {"-f", "1", "-l", "1"}), "Seite eins");
    EXPECT_EQ(text_of(target, {"-f", "2", "-l", "2"}), "Seite zwei");
    EXPECT_EQ(text_of(target, {"-f", "3", "-l", "3"}), "Seite drei");
}
