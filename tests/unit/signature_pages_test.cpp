/*
 * Checks how a BankSignatureForm is turned into PDF objects: fonts are reduced to the standard PDF
 * names, each page with items gets a content stream and a page object, and NewObjects hands out
 * the object numbers. The smaller steps are tested on their own as well, namely font names,
 * colours, text operators and number formatting. Exact strings are compared because the output is
 * PDF syntax, where order and spacing of the operators are fixed by these tests. The search for
 * numbers out of range works on the form alone and names the place in German.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "pdf/form_numbers.hpp"
#include "pdf/signature_pages.hpp"

using namespace kavelo;
using namespace kavelo::pdf;

namespace {

// Position, size and width are fixed because the expected operators below contain them: the text
// starts at 70.56 700 and is 100 wide. Colour and underline keep their defaults, which give "0 0 0
// rg" and no line.
SignatureItem item(std::string font, std::string text = "x") {
    SignatureItem result;
    result.x = 70.56f;
    result.y = 700;
    result.text = std::move(text);
    result.font = std::move(font);
    result.size = 12;
    result.width = 100;
    return result;
}

}  // namespace

TEST(SignaturePages, StandardFontNames) {
    // "sans-serif" contains "serif" but must not become Times, and an unknown family such as
    // "Symbol" falls back to Helvetica. Slanted Times is called Italic, whereas Courier and
    // Helvetica use Oblique.
    const std::pair<const char*, const char*> cases[] = {
        {"Times New Roman", "Times-Roman"},  {"serif", "Times-Roman"},
        {"sans-serif", "Helvetica"},         {"Courier New", "Courier"},
        {"monospace", "Courier"},            {"Arial Bold Italic", "Helvetica-BoldOblique"},
        {"", "Helvetica"},                   {"TIMES italic", "Times-Italic"},
        {"Symbol", "Helvetica"},             {"Courier-BoldOblique", "Courier-BoldOblique"},
    };
    for (const auto& [font, expected] : cases) EXPECT_EQ(standard_font_name(font), expected) << font;
    // Standard names map to themselves, so mapping a name twice does no harm.
    for (const char* name : {"Times-Roman", "Times-Bold", "Times-Italic", "Times-BoldItalic", "Courier", "Courier-Bold",
                             "Courier-Oblique", "Courier-BoldOblique", "Helvetica", "Helvetica-Bold",
                             "Helvetica-Oblique", "Helvetica-BoldOblique"}) {
        EXPECT_EQ(standard_font_name(name), name);
    }
}

TEST(SignaturePages, FontsInOrderOfFirstUseOnEveryPage) {
    BankSignatureForm form;
    form.pages = {SignaturePage{{item("Times-Roman"), item("Times-Bold"), item("Times New Roman")}},
                  SignaturePage{{item("Helvetica")}}};
    // "Times New Roman" maps to the Times-Roman already in the list and adds nothing. Without
    // pages the list still holds Helvetica, so it is not empty.
    EXPECT_EQ(collect_page_fonts(form.pages), (std::vector<std::string>{"Times-Roman", "Times-Bold", "Helvetica"}));
    EXPECT_EQ(collect_page_fonts({}), std::vector<std::string>{"Helvetica"});

    NewObjects document(10);
    auto pages = build_signature_pages(document, form, QPDFObjGen(2, 0));
    ASSERT_TRUE(pages.ok());
    // Numbering starts at 10: the three fonts take 10 to 12, then each page takes two, content
    // before page. That gives 13 and 14, then 15 and 16, and only the page numbers are returned.
    EXPECT_EQ(*pages, (std::vector<int>{14, 16}));
    const auto& objects = document.objects();
    ASSERT_EQ(objects.size(), 7u);
    EXPECT_EQ(objects[0].body, "<< /Type /Font /Subtype /Type1 /BaseFont /Times-Roman /Encoding /WinAnsiEncoding >>");
    EXPECT_EQ(objects[1].body, "<< /Type /Font /Subtype /Type1 /BaseFont /Times-Bold /Encoding /WinAnsiEncoding >>");
    EXPECT_EQ(objects[2].body, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>");
    // Index 4 and 6 are the page objects, each preceded by its content stream. Both list all three
    // fonts, even those the page does not use, so a name like /F2 means the same font on each
    // page.
    for (const int index : {4, 6}) {
        EXPECT_EQ(objects[index].body,
                  "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595.28 841.89] /CropBox [0 0 595.28 841.89] "
                  "/Rotate 0 /Contents " +
                      std::to_string(objects[index - 1].number) +
                      " 0 R /Resources << /Font << /F0 10 0 R /F1 11 0 R /F2 12 0 R >> >> >>");
    }
    ASSERT_TRUE(objects[3].stream_data);
    EXPECT_NE(objects[3].stream_data->find("/F0 12 Tf"), std::string::npos);
    EXPECT_NE(objects[3].stream_data->find("/F1 12 Tf"), std::string::npos);
    EXPECT_NE(objects[5].stream_data->find("/F2 12 Tf"), std::string::npos);
}

TEST(SignaturePages, PagesWithoutItemsAddNothing) {
    BankSignatureForm form;
    form.pages = {SignaturePage{}, SignaturePage{{item("Helvetica")}}};
    NewObjects document(1);
    auto pages = build_signature_pages(document, form, QPDFObjGen(5, 0));
    ASSERT_TRUE(pages.ok());
    // The empty first page is skipped without leaving a blank page behind.
    EXPECT_EQ(pages->size(), 1u);

    form.pages = {SignaturePage{}, SignaturePage{}};
    NewObjects empty(1);
    auto none = build_signature_pages(empty, form, QPDFObjGen(5, 0));
    // A form with no items on any page is an error for the user, not an empty result.
    ASSERT_FALSE(none.ok());
    EXPECT_EQ(none.error().message, "Bitte geben Sie den Text ein, der eingefügt werden soll.");
}

TEST(SignaturePages, PageSizes) {
    const struct {
        float width, height;
        const char* box;
    } cases[] = {
        {0, -5, "[0 0 595.28 841.89]"},
        {612, 792, "[0 0 612 792]"},
        {-1, 0, "[0 0 595.28 841.89]"},
        {std::numeric_limits<float>::quiet_NaN(), 100.5f, "[0 0 595.28 100.5]"},
    };
    for (const auto& c : cases) {
        BankSignatureForm form;
        form.page_width = c.width;
        form.page_height = c.height;
        form.pages = {SignaturePage{{item("Helvetica")}}};
        NewObjects document(1);
        ASSERT_TRUE(build_signature_pages(document, form, QPDFObjGen(2, 0)).ok());
        // The page object is added last, after the font and the content stream, so back() is the
        // one with the MediaBox.
        EXPECT_NE(document.objects().back().body.find(std::string("/MediaBox ") + c.box), std::string::npos)
            << document.objects().back().body;
    }
}

TEST(SignaturePages, LightColoursAreReplaced) {
    const struct {
        RgbColor color;
        bool replaced;
    } cases[] = {
        {{0.12f, 0.12f, 0.15f}, false}, {{1, 1, 1}, true},          {{0.9f, 0.9f, 0.9f}, true},
        {{1, 1, 0}, true},              {{1, 0, 0}, false},         {{0, 1, 1}, false},
        {{0.84f, 0.84f, 0.84f}, false}, {{0.85f, 0.85f, 0.85f}, true}, {{2, -1, 0.5f}, false},
        {{std::numeric_limits<float>::quiet_NaN(), 0, 0}, false},
    };
    for (const auto& c : cases) {
        const auto drawn = drawn_color(c.color);
        // The first case already has the replacement colour, so equality with it alone does not
        // prove a replacement; the second half excludes that case.
        const bool replaced = drawn.red == 0.12f && drawn.green == 0.12f && drawn.blue == 0.15f &&
                              !(c.color.red == 0.12f && c.color.green == 0.12f && c.color.blue == 0.15f);
        EXPECT_EQ(replaced, c.replaced) << c.color.red << " " << c.color.green << " " << c.color.blue;
    }
}

TEST(SignaturePages, ItemOperatorsWithUnderline) {
    SignatureItem underlined = item("Helvetica", "Grüße – €");
    underlined.color = {1, 0, 0};
    underlined.underline = true;
    // With size 12 the line is 0.6 thick and lies 1.44 below the baseline, at 698.56. It runs from
    // x 70.56 over the width of 100 to 170.56. RG repeats the colour for stroking because rg sets
    // only the fill colour.
    EXPECT_EQ(item_content(underlined, "F1"),
              "1 0 0 rg\nBT\n/F1 12 Tf\n70.56 700 Td\n<4772FCDF6520962080> Tj\nET\n"
              "1 0 0 RG\n0.6 w\n70.56 698.56 m\n170.56 698.56 l\nS\n");

    // The arrow has no Windows-1252 code and becomes 3F, a question mark; white is replaced by the
    // dark colour.
    SignatureItem plain = item("Helvetica", "→");
    plain.color = {1, 1, 1};
    EXPECT_EQ(item_content(plain, "F0"), "0.12 0.12 0.15 rg\nBT\n/F0 12 Tf\n70.56 700 Td\n<3F> Tj\nET\n");

    // A no-break space is written as 20 and a soft hyphen as 2D, not as their own codes A0 and AD.
    SignatureItem pasted = item("Times New Roman", "1\u00a0000\u00a0EUR Teil\u00adzahlung");
    EXPECT_EQ(item_content(pasted, "F2"),
              "0 0 0 rg\nBT\n/F2 12 Tf\n70.56 700 Td\n<312030303020455552205465696C2D7A61686C756E67> Tj\nET\n");

    // Empty text and negative numbers are written as they are; nothing is clamped or left out.
    SignatureItem empty = item("Helvetica", "");
    empty.size = -3;
    empty.x = -10;
    EXPECT_EQ(item_content(empty, "F0"), "0 0 0 rg\nBT\n/F0 -3 Tf\n-10 700 Td\n<> Tj\nET\n");
}

TEST(SignaturePages, NumbersAreShortAndNeverInExponentForm) {
    EXPECT_EQ(number_text(595.28f), "595.28");
    EXPECT_EQ(number_text(0.12f), "0.12");
    EXPECT_EQ(number_text(-0.0f), "0");
    // PDF syntax knows no exponents, so very small and very large values are written out in full.
    EXPECT_EQ(number_text(1e-7f), "0.0000001");
    // The nearest float to 3e10 is 30000001024, and its exact value is printed.
    EXPECT_EQ(number_text(3e10f), "30000001024");
    EXPECT_EQ(number_text(std::numeric_limits<float>::infinity()), "0");
}

TEST(SignaturePages, NumbersOutOfRangeAreFound) {
    BankSignatureForm form;
    form.pages = {SignaturePage{{item("Helvetica")}}, SignaturePage{{item("Helvetica"), item("Helvetica")}}};
    EXPECT_EQ(find_number_out_of_range(form), std::nullopt);
    form.pages[1].items[1].width = std::numeric_limits<float>::infinity();
    // Pages and items count from 1 in the message, so index 1 becomes 2.
    EXPECT_EQ(find_number_out_of_range(form), "Seite 2, Eintrag 2, `width`");
    // The item's width is still infinite, but the page size is checked first and only one finding
    // is returned.
    form.page_height = -std::numeric_limits<float>::infinity();
    EXPECT_EQ(find_number_out_of_range(form), "pageHeight");

    // Finite, but beyond the 32767 that a PDF/A-1 reader takes.
    struct Case {
        float BankSignatureForm::*member;
        float value;
        std::optional<std::string> found;
    };
    // The limit is inclusive and holds for both signs: 32767 and -32767 pass, 32768 does not.
    const Case cases[] = {
        {&BankSignatureForm::page_width, 32767.0f, std::nullopt},
        {&BankSignatureForm::page_width, -32767.0f, std::nullopt},
        {&BankSignatureForm::page_width, 32768.0f, "pageWidth"},
        {&BankSignatureForm::page_width, 1e19f, "pageWidth"},
        {&BankSignatureForm::page_height, -40000.0f, "pageHeight"},
    };
    for (const auto& c : cases) {
        BankSignatureForm sized;
        // Both sides get ordinary values first, so only the member under test can be reported.
        sized.page_width = 595;
        sized.page_height = 842;
        sized.*c.member = c.value;
        EXPECT_EQ(find_number_out_of_range(sized), c.found) << c.value;
    }
    BankSignatureForm far;
    far.pages = {SignaturePage{{item("Helvetica")}}};
    far.pages[0].items[0].y = 1e19f;
    EXPECT_EQ(find_number_out_of_range(far), "Seite 1, Eintrag 1, `y`");
}
