/*
 * Checks the PDF writer from the single character up to the finished document. The encoding tests
 * pin how UTF-8 text becomes Windows-1252 bytes and then hex digits, the form in which text stands
 * in a page's content stream. The document tests write into a temporary folder and compare the
 * bytes, or pass the file to qpdf, pdftotext and pdftoppm, so structure, text and drawn pixels are
 * judged by programs other than the writer. These tools have to be installed where the tests run.
 */
#include "pdf/text_page_pdf.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <sstream>

#include "platform/process.hpp"
#include "test_folder.hpp"

using namespace kavelo;
using kavelo::testing::TestFolder;

namespace {

// Binary mode keeps every byte as it is on disk, which the comparisons of offsets and pixels
// depend on. A file that cannot be opened gives an empty string, so the checks that follow fail.
std::string read_bytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

TEST(EncodeWinAnsi, MapsWindows1252AndQuestionMarks) {
    EXPECT_EQ(encode_winansi("Grüße"), std::string("\x47\x72\xFC\xDF\x65"));
    // The dash and the euro sign lie in the range 80 to 9F, where Windows-1252 differs from
    // Latin-1; a plain cut of the code point to one byte would get both wrong.
    EXPECT_EQ(encode_winansi("\u2013"), std::string("\x96"));
    EXPECT_EQ(encode_winansi("\u20AC"), std::string("\x80"));
    EXPECT_EQ(encode_winansi("中😀"), "??");
    // These two code points are control characters whose byte values Windows-1252 leaves
    // unassigned, so they must not pass through as bytes 81 and 9D.
    EXPECT_EQ(encode_winansi("\u0081\u009D"), "??");
    EXPECT_EQ(encode_winansi(""), "");
}

// The no-break space and the soft hyphen become the space (32) and the
// hyphen (45) they are drawn with; the other characters stay as they are.
TEST(EncodeWinAnsi, NoBreakSpaceAndSoftHyphenBecomeSpaceAndHyphen) {
    // The expected values are hex because a no-break space or soft hyphen would be invisible in a
    // failure message. The last case takes close neighbours: AC and AE lie directly on either side
    // of the soft hyphen's AD and must come out unchanged.
    const std::pair<const char*, const char*> cases[] = {
        {"\u00a0", "20"},
        {"\u00ad", "2D"},
        {"250.000\u00a0EUR", "3235302E30303020455552"},
        {"Grundst\u00fccks\u00adteilung", "4772756E647374FC636B732D7465696C756E67"},
        {"\u00a0\u00a0\u00ad\u00ad", "20202D2D"},
        {"\u00a1\u00ac\u00ae\u00bf", "A1ACAEBF"},
    };
    for (const auto& [text, hex] : cases) EXPECT_EQ(hex_upper(encode_winansi(text)), hex) << text;
}

TEST(HexUpper, TwoUpperCaseDigitsPerByte) {
    EXPECT_EQ(hex_upper(""), "");
    EXPECT_EQ(hex_upper(std::string("\x47\x72\xFC\xDF\x65")), "4772FCDF65");
    // The length is given because the text starts with a zero byte, at which the constructor
    // without a length would stop. The byte 0A also shows that a leading zero digit is kept.
    EXPECT_EQ(hex_upper(std::string("\x00\x0a\xff", 3)), "000AFF");
}

TEST(TextPagePdf, ExactBytes) {
    TestFolder folder;
    const auto path = folder / "seite.pdf";
    // The lines cover text with characters beyond ASCII, characters that cannot be encoded, and an
    // empty line. The empty one still yields "<> Tj" and a "T*", so it takes up its height on the
    // page.
    ASSERT_TRUE(write_text_page_pdf(path, {"Grüße – €", "中😀", ""}));
    const std::string expected =
        "%PDF-1.4\n"
        "1 0 obj\n"
        "<< /Type /Catalog /Pages 2 0 R >>\n"
        "endobj\n"
        "2 0 obj\n"
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>\n"
        "endobj\n"
        "3 0 obj\n"
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Resources << /Font << /F1 4 0 R >> >> /Contents 5 0 R >>\n"
        "endobj\n"
        "4 0 obj\n"
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>\n"
        "endobj\n"
        "5 0 obj\n"
        "<< /Length 81 >>\n"
        "stream\n"
        "BT\n"
        "/F1 12 Tf\n"
        "72 760 Td\n"
        "16 TL\n"
        "<4772FCDF6520962080> Tj\n"
        "T*\n"
        "<3F3F> Tj\n"
        "T*\n"
        "<> Tj\n"
        "T*\n"
        "ET\n"
        "endstream\n"
        "endobj\n"
        "xref\n"
        "0 6\n"
        "0000000000 65535 f \n"
        "0000000009 00000 n \n"
        "0000000058 00000 n \n"
        "0000000115 00000 n \n"
        "0000000241 00000 n \n"
        "0000000338 00000 n \n"
        "trailer\n"
        "<< /Size 6 /Root 1 0 R >>\n"
        "startxref\n"
        "468\n"
        "%%EOF\n";
    // The numbers depend on each other. Length 81 is 29 bytes up to "16 TL", 27 + 13 + 9 for the
    // three lines with their "T*", and 3 for "ET". Object 5 starts at 338 and takes 130 bytes,
    // which puts the table at 468. A change to any text before an offset moves that offset too.
    EXPECT_EQ(read_bytes(path), expected);
}

TEST(TextPagePdf, NoLinesGiveAnEmptyValidPage) {
    TestFolder folder;
    const auto path = folder / "leer.pdf";
    // The path already holds a file, so the writer has to replace it; old bytes left in front
    // would shift the offsets checked below.
    std::ofstream(path) << "old content that is longer than nothing";
    ASSERT_TRUE(write_text_page_pdf(path, {}));
    const std::string bytes = read_bytes(path);
    // Without lines the stream consists only of its setup and "ET": 29 + 3 = 32 bytes.
    EXPECT_NE(bytes.find("<< /Length 32 >>\nstream\nBT\n/F1 12 Tf\n72 760 Td\n16 TL\nET\nendstream\n"),
              std::string::npos);
    // Offsets: each entry points at the object's first digit, startxref at "xref".
    const auto xref = bytes.rfind("xref\n0 6\n");
    // The search includes "0 6" because "startxref" ends in "xref" as well and comes later in the
    // file.
    ASSERT_NE(xref, std::string::npos);
    EXPECT_NE(bytes.find("startxref\n" + std::to_string(xref) + "\n%%EOF\n"), std::string::npos);
    for (int i = 1; i <= 5; ++i) {
        // The table's two head lines take 9 bytes and an entry 20. Entry 0 is the free one, so
        // object i has its ten-digit offset at xref + 9 + 20·i.
        const std::size_t offset = std::stoul(bytes.substr(xref + 9 + 20 * i, 10));
        EXPECT_EQ(bytes.substr(offset, 8), std::to_string(i) + " 0 obj\n");
    }
    auto check = platform::run_process({"qpdf", {"--check", path.string()}, {}});
    ASSERT_TRUE(check);
    EXPECT_EQ(check->exit_code, 0) << check->standard_output << check->standard_error;
}

// 44 lines fit one page (baselines 760 down to 72); the rest go on a second.
TEST(TextPagePdf, FiftyLinesGoOnTwoPages) {
    TestFolder folder;
    const auto path = folder / "fuenfzig.pdf";
    std::vector<std::string> lines;
    for (int i = 1; i <= 50; ++i) lines.push_back("Zeile " + std::to_string(i));
    ASSERT_TRUE(write_text_page_pdf(path, lines));
    const std::string bytes = read_bytes(path);
    std::size_t count = 0;
    // A text line ends in exactly one such pair of operators, so the count is the number of lines
    // written over both pages.
    for (auto at = bytes.find(" Tj\nT*\n"); at != std::string::npos; at = bytes.find(" Tj\nT*\n", at + 1)) ++count;
    EXPECT_EQ(count, 50u);
    // Page one uses objects 3 to 5 (page, font, content), so the second page object gets number 6.
    EXPECT_NE(bytes.find("/Kids [3 0 R 6 0 R] /Count 2"), std::string::npos);
    auto check = platform::run_process({"qpdf", {"--check", path.string()}, {}});
    ASSERT_TRUE(check);
    EXPECT_EQ(check->exit_code, 0) << check->standard_output << check->standard_error;
    // The same number as first and last page limits pdftotext to that page, and "-" sends the text
    // to standard output. A failed run gives an empty text, which the checks for the first lines
    // then report.
    const auto page_text = [&](int page) {
        auto text = platform::run_process(
            {"pdftotext", {"-f", std::to_string(page), "-l", std::to_string(page), path.string(), "-"}, {}});
        return text ? text->standard_output : std::string();
    };
    const std::string first = page_text(1);
    const std::string second = page_text(2);
    // The line break belongs to the search: without it "Zeile 1" would also match "Zeile 10".
    // Position 0 shows that nothing stands before it on the page.
    EXPECT_EQ(first.find("Zeile 1\n"), 0u) << first;
    EXPECT_NE(first.find("Zeile 44\n"), std::string::npos) << first;
    EXPECT_EQ(first.find("Zeile 45"), std::string::npos) << first;
    EXPECT_EQ(second.find("Zeile 45\n"), 0u) << second;
    EXPECT_NE(second.find("Zeile 50\n"), std::string::npos) << second;
}

// Long lines, a word longer than a line and more lines than one page holds:
// every word arrives whole and in order (poppler's text), no word box and no
// dark pixel lies right of the right margin (595 − 72 = 523 points) or
// below the lower one.
TEST(TextPagePdf, LongLinesAreWrappedWithinTheMarginsOverFurtherPages) {
    TestFolder folder;
    const auto path = folder / "lang.pdf";
    std::vector<std::string> lines;
    std::vector<std::string> words;
    for (int i = 1; i <= 40; ++i) {
        std::string line;
        for (int j = 1; j <= 14; ++j) {
            // The two numbers make each word unique, so a lost or swapped word cannot be covered
            // by another. The umlauts make sure that widths and text are also right beyond ASCII.
            const std::string word = "Wort" + std::to_string(i) + "-" + std::to_string(j) + "ÄÖÜß";
            line += (j > 1 ? " " : "") + word;
            words.push_back(word);
        }
        lines.push_back(line);
    }
    const std::string long_word(120, 'W');
    lines.push_back(long_word);
    ASSERT_TRUE(write_text_page_pdf(path, lines));

    auto check = platform::run_process({"qpdf", {"--check", path.string()}, {}});
    ASSERT_TRUE(check);
    EXPECT_EQ(check->exit_code, 0) << check->standard_output << check->standard_error;

    auto text = platform::run_process({"pdftotext", {"-enc", "UTF-8", path.string(), "-"}, {}});
    ASSERT_TRUE(text);
    std::string joined = " ";  // the words in reading order, each between blanks
    // Line and page breaks become blanks, so a word is found the same way wherever the wrapping
    // has put it.
    for (const char c : text->standard_output) joined += (c == '\n' || c == '\f') ? ' ' : c;
    std::size_t at = 0;
    for (const auto& word : words) {
        const auto found = joined.find(" " + word + " ", at);
        ASSERT_NE(found, std::string::npos) << word;
        // This blank is also the one in front of the next word, so the search must resume on it
        // and not behind it. Moving forward only is what proves the order.
        at = found + word.size() + 1;  // the blank after the word
    }
    // The long word is broken between characters: all its letters arrive.
    std::size_t letters = 0;
    // Counting starts behind the last numbered word, because each "Wort" has a "W" of its own.
    for (std::size_t i = at; i < joined.size(); ++i) letters += joined[i] == 'W';
    EXPECT_EQ(letters, 120u);

    auto boxes = platform::run_process({"pdftotext", {"-bbox", path.string(), "-"}, {}});
    ASSERT_TRUE(boxes);
    int pages = 0;
    int word_boxes = 0;
    std::istringstream in(boxes->standard_output);
    for (std::string line; std::getline(in, line);) {
        if (line.find("<page ") != std::string::npos) ++pages;
        const auto x_max = line.find("xMax=\"");
        if (x_max == std::string::npos) continue;
        ++word_boxes;
        // The 6 skips the characters of xMax=" so that the number is read up to its closing quote.
        EXPECT_LE(std::stod(line.substr(x_max + 6)), 523.0) << line;
        const auto y_max = line.find("yMax=\"");  // from the top edge
        // The last baseline lies 842 − 72 = 770 points from the top; the 4 points on top of that
        // leave room for the part of a word box below the baseline.
        EXPECT_LE(std::stod(line.substr(y_max + 6)), 842.0 - 72 + 4) << line;
    }
    EXPECT_GE(pages, 2);
    // The 560 numbered words give at least one box each, and the long word, being broken, at least
    // two.
    EXPECT_GE(word_boxes, 40 * 14 + 2);

    // Rendered at 72 dots per inch, one pixel per point: the columns right
    // of the margin stay white on every page.
    auto rendered = platform::run_process(
        {"pdftoppm", {"-gray", "-r", "72", path.string(), (folder / "seite").string()}, {}});
    ASSERT_TRUE(rendered);
    ASSERT_EQ(rendered->exit_code, 0);
    int rendered_pages = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder.path())) {
        // The folder also holds the PDF itself; only the rendered images count.
        if (entry.path().extension() != ".pgm") continue;
        ++rendered_pages;
        const std::string image = read_bytes(entry.path());
        std::istringstream header(image);
        std::string magic;
        int width = 0, height = 0, maximum = 0;
        header >> magic >> width >> height >> maximum;
        ASSERT_EQ(magic, "P5");
        // The pixels are the last width·height bytes of the image, one byte each, so counting back
        // from the end avoids having to find where the header stops.
        const std::size_t start = image.size() - static_cast<std::size_t>(width) * height;
        int dark_right = 0;
        int dark_left = 0;
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                // Without the cast, a signed char would turn bright values from 128 up into
                // negative ones and count white as dark. Column 523, which touches the margin's
                // edge, still counts as left; the strict part begins at 524.
                if (static_cast<unsigned char>(image[start + y * width + x]) >= 128) continue;
                (x >= 524 ? dark_right : dark_left) += 1;
            }
        }
        EXPECT_EQ(width, 595);
        EXPECT_EQ(dark_right, 0) << entry.path();
        // A blank page would pass the check of the right margin, so each page must also show some
        // text.
        EXPECT_GT(dark_left, 0) << entry.path();
    }
    EXPECT_EQ(rendered_pages, pages);
}

TEST(TextPagePdf, MissingFolderFails) {
    TestFolder folder;
    // The writer does not create the missing folder; it returns an error that joins its own German
    // sentence with the system's reason and number.
    auto written = write_text_page_pdf(folder / "fehlt" / "x.pdf", {"a"});
    ASSERT_FALSE(written);
    EXPECT_EQ(written.error().message, "PDF konnte nicht erstellt werden: No such file or directory (os error 2)");
}
