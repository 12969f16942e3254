/*
 * Fills small Word documents through fill_document_xml and compares the resulting XML as exact
 * text. Parts holds the pieces a test may swap, document_of joins them into a whole document, and
 * form_of supplies the matching form. Tests that expect success go through fill, those that expect
 * a refusal through error_of. Expected deed paragraphs are taken from deed_paragraphs itself, so
 * these tests check where that markup lands and that it arrives unchanged, not how it is worded.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "documents/deed_paragraphs.hpp"
#include "documents/document_filling.hpp"

namespace kavelo {
namespace {

using std::chrono::December;
using std::chrono::year;

// Fixed so that the expected dates, 17.12.2026 and its spelled-out form, do not depend on the
// clock.
const CalendarDate today{year(2026), December, std::chrono::day(17)};
constexpr std::string_view font = R"(<w:rFonts w:ascii="Times New Roman" w:hAnsi="Times New Roman"/>)";

// The text goes in unescaped, so the caller decides whether it is valid. One refusal case relies
// on this to place broken UTF-8 in the template.
std::string paragraph_of(std::string_view text) {
    return R"(<w:p><w:pPr><w:pStyle w:val="Corpus"/></w:pPr><w:r><w:t>)" + std::string(text) + "</w:t></w:r></w:p>";
}

// Holds two kinds of tab: a tab stop defined in the paragraph properties and a tab character in a
// run. Only the second makes the filler set its own tab stops, as the test without a tab run
// shows.
const std::string notary_with_tab =
    R"(<w:p w:rsidR="1"><w:pPr><w:pStyle w:val="Corpus"/><w:tabs><w:tab w:val="left" w:pos="100"/></w:tabs></w:pPr>)"
    R"(<w:r><w:t>{{PARA_NOTAR_INTRO}}</w:t></w:r><w:r><w:tab/></w:r></w:p>)";

// The defaults form a document that fills without error, so a test changes just the piece it is
// about.
struct Parts {
    std::string notary = notary_with_tab;
    // Empty by default; sits directly in front of the {{PARA_29}} paragraph, where the page break
    // tests need their own paragraphs.
    std::string before_29;
    std::string para_29 = paragraph_of("{{PARA_29}}");
    std::string para_73 = paragraph_of("{{PARA_73}}");
    // The bars keep the four names apart, so a name that comes out empty is still visible in the
    // result.
    std::string tail = paragraph_of("{{GEBER_NAME}}|{{NEHMER1_NAME}}|{{NEHMER2_NAME}}|{{NEHMER3_NAME}}");
};

// The placeholder paragraphs follow the order of deed_paragraphs, and the first test depends on
// them being adjacent. The page size and margins at the end determine the right tab stop of the
// notary paragraph.
std::string document_of(const Parts& parts = {}) {
    std::string body = parts.notary;
    for (const char* name : {"{{PARA_GEBER_INTRO}}", "{{PARA_ROLLE_EIN}}", "{{PARA_NEHMER_INTRO}}",
                             "{{PARA_ROLLE_AND}}"}) {
        body += paragraph_of(name);
    }
    body += parts.before_29 + parts.para_29 + parts.para_73;
    for (const char* name : {"{{PARA_74}}", "{{PARA_84}}", "{{PARA_SIG_LABEL1}}", "{{PARA_SIG_LABEL2}}"}) {
        body += paragraph_of(name);
    }
    return R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
           R"(<w:document xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main"><w:body>)" +
           body + parts.tail +
           R"(<w:sectPr><w:pgSz w:w="11906" w:h="16838"/><w:pgMar w:top="1417" w:right="1000" w:left="1000"/>)"
           "</w:sectPr></w:body></w:document>";
}

AuthorizedPerson attorney(std::string vorname, std::string nachname, std::string code) {
    AuthorizedPerson person;
    person.rolle = "Bevollmächtigte Person";
    person.vorname = std::move(vorname);
    person.nachname = std::move(nachname);
    person.relationCode = std::move(code);
    return person;
}

// The surname contains an ampersand, angle brackets, umlauts and ß to exercise both escaping and
// upper case. Eva is listed before Max although the filled document names Max first, so a result
// that merely copied the list order would fail.
DocumentForm form_of() {
    DocumentForm form;
    form.documentTitle = "Vorsorgevollmacht";
    form.principal.titel = "Mag.";
    form.principal.geschlecht = "weiblich";
    form.principal.vorname = "Anna";
    form.principal.nachname = "Müller & <Söhne>";
    form.authorizedPeople = {attorney("Eva", "Groß", "child_female"), attorney("Max", "Huber", "spouse_male")};
    form.notarIntro = "Vor mir & Co";
    return form;
}

// On failure it records the error and returns an empty string, so the calling test goes on. Checks
// that something is absent would then pass, but the test has already been marked as failed here.
std::string fill(const std::string& text, const DocumentForm& form = form_of()) {
    auto filled = fill_document_xml(text, form, today);
    EXPECT_TRUE(filled) << filled.error().message;
    return filled ? *filled : std::string();
}

// Success yields a marker text instead of an empty string, so an unexpected success shows up as a
// readable mismatch.
std::string error_of(const std::string& text, const DocumentForm& form = form_of()) {
    auto filled = fill_document_xml(text, form, today);
    return filled ? std::string("(kein Fehler)") : filled.error().message;
}

TEST(DocumentFilling, ReplacesEveryParagraphPlaceholderInPlace) {
    const std::string filled = fill(document_of());
    // The notary paragraph: the template's properties with the right tab at
    // the text width 11906 − 1000 − 1000, the clause, a trailing tab run.
    const std::string notary =
        R"(<w:p><w:pPr><w:pStyle w:val="Corpus"/><w:tabs><w:tab w:val="clear" w:pos="8505"/>)"
        R"(<w:tab w:val="right" w:leader="hyphen" w:pos="9906"/></w:tabs></w:pPr><w:r><w:rPr>)" + std::string(font) +
        R"(<w:noProof/><w:lang w:val="de-AT"/></w:rPr><w:t xml:space="preserve">Vor mir &amp; Co</w:t></w:r>)"
        "<w:r><w:rPr>" + std::string(font) + R"(<w:noProof/><w:lang w:val="de-AT"/></w:rPr><w:tab/></w:r></w:p>)";
    const std::string prefix =
        R"(<w:document xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main"><w:body>)";
    // Searching for prefix and paragraph together proves that the notary paragraph comes directly
    // after the body tag. Its rsidR attribute is expected to be gone.
    ASSERT_NE(filled.find(prefix + notary), std::string::npos) << filled;
    // The deed paragraphs stand where their placeholders stood, in order.
    std::size_t at = filled.find(notary) + notary.size();
    // The position moves on by the length of each generated paragraph, so anything left between
    // two of them makes the next comparison fail.
    for (const auto& generated : deed_paragraphs(form_of())) {
        EXPECT_EQ(filled.compare(at, generated.markup.size(), generated.markup), 0) << generated.placeholder;
        at += generated.markup.size();
    }
    EXPECT_EQ(filled.find("{{"), std::string::npos);
    // Names: escaped; the order puts the husband first; no third person.
    EXPECT_NE(filled.find("<w:t>Mag. Anna MÜLLER &amp; &lt;SÖHNE&gt;|Max HUBER|Eva GROSS|</w:t>"), std::string::npos)
        << filled;
}

TEST(DocumentFilling, NotaryParagraphWithoutTabKeepsItsProperties) {
    Parts parts;
    parts.notary = R"(<w:p><w:pPr><w:pStyle w:val="Corpus"/><w:tabs><w:tab w:val="left" w:pos="100"/></w:tabs>)"
                   R"(</w:pPr><w:r><w:t>{{PARA_NOTAR_INTRO}}</w:t></w:r></w:p>)";
    const std::string filled = fill(document_of(parts));
    EXPECT_NE(filled.find(R"(<w:p><w:pPr><w:pStyle w:val="Corpus"/><w:tabs><w:tab w:val="left" w:pos="100"/>)"
                          R"(</w:tabs></w:pPr><w:r><w:rPr>)" + std::string(font) +
                          R"(<w:noProof/><w:lang w:val="de-AT"/></w:rPr><w:t xml:space="preserve">Vor mir &amp; Co)"
                          "</w:t></w:r></w:p>"),
              std::string::npos)
        << filled;

    // With a tab run but no paragraph properties, the properties have to be created to hold the
    // two tab stops.
    parts.notary = "<w:p><w:r><w:t>{{PARA_NOTAR_INTRO}}</w:t></w:r><w:r><w:tab/></w:r></w:p>";
    EXPECT_NE(fill(document_of(parts)).find(R"(<w:p><w:pPr><w:tabs><w:tab w:val="clear" w:pos="8505"/>)"
                                            R"(<w:tab w:val="right" w:leader="hyphen" w:pos="9906"/></w:tabs>)"
                                            "</w:pPr><w:r>"),
              std::string::npos);
}

TEST(DocumentFilling, PlaceholdersSplitOverRunsOrWithBlanksAreFound) {
    // The first variant splits the placeholder over two runs with different formatting and
    // spelling marks between them; the second surrounds it with blanks and a tab.
    for (const std::string& para_29 : {
             std::string(R"(<w:p><w:r><w:t>{{PARA_</w:t></w:r><w:proofErr w:type="spellStart"/>)"
                         R"(<w:r><w:rPr><w:b/></w:rPr><w:t>29}}</w:t></w:r><w:proofErr w:type="spellEnd"/></w:p>)"),
             std::string("<w:p><w:r><w:t xml:space=\"preserve\"> \t{{PARA_29}}  </w:t></w:r></w:p>"),
         }) {
        Parts parts;
        parts.para_29 = para_29;
        const std::string filled = fill(document_of(parts));
        EXPECT_EQ(filled.find("PARA_"), std::string::npos) << para_29;
        // The marks stood inside the replaced paragraph, so they must disappear along with it.
        EXPECT_EQ(filled.find("proofErr"), std::string::npos) << para_29;
    }
}

TEST(DocumentFilling, RefusalsInTheirOrder) {
    auto with = [](auto change) {
        Parts parts;
        change(parts);
        return document_of(parts);
    };
    // Both people get rank 1, a duplicate that the filler refuses.
    DocumentForm bad_order = form_of();
    bad_order.authorizedPeople[0].priority = 1;
    bad_order.authorizedPeople[1].priority = 1;
    const std::string exactly_once = "In der Word-Vorlage muss die sichtbare Einfügestelle ";
    struct Case {
        std::string text;
        DocumentForm form;
        std::string error;
    };
    // Several rows contain two faults to pin down which check comes first. The first pairs broken
    // XML with a bad ranking and expects the ranking error. The row with the unclosed w:pPr is not
    // well-formed either, yet the paragraph formatting is reported. Where {{PARA_29}} is missing
    // and {{PARA_73}} doubled, {{PARA_29}} is named. The second row shows that the notary
    // placeholder, unlike {{PARA_29}}, is not found when split over runs.
    const std::vector<Case> cases = {
        {"<w:p>kaputt", bad_order, "Bitte vergeben Sie jeden Rang der Vertretungsreihenfolge genau einmal."},
        {with([](Parts& p) { p.notary = "<w:p><w:r><w:t>{{PARA_NOTAR_</w:t></w:r><w:r><w:t>INTRO}}</w:t></w:r></w:p>"; }),
         form_of(), "Die Word-Vorlage enthält keinen Platzhalter {{PARA_NOTAR_INTRO}}."},
        {R"(<w:document a="{{PARA_NOTAR_INTRO}}"><w:p/></w:document>)", form_of(),
         "Notareinleitung ist kein gültiger Absatz."},
        {"<w:document><w:p></w:p><w:x a=\"{{PARA_NOTAR_INTRO}}\"/></w:document>", form_of(),
         "Notareinleitung ist unvollständig."},
        {with([](Parts& p) { p.notary = "<w:p><w:pPr><w:r><w:t>{{PARA_NOTAR_INTRO}}</w:t></w:r></w:p>"; }), form_of(),
         "Absatzformatierung ist ungültig."},
        {with([](Parts& p) { p.para_29 = "<w:p><w:r><w:t>{{PARA_29}}</w:r></w:r></w:p>"; }), form_of(),
         "Ungültiges Word-XML: mismatched tag in Zeile 1, Spalte "},
        {with([](Parts& p) { p.before_29 = paragraph_of("Gr\xfc\xdf"); }), form_of(),
         "Ungültiger Vorlagentext: der Text ist kein gültiges UTF-8"},
        {with([](Parts& p) { p.para_29 = paragraph_of("Punkt {{PARA_29}}"); }), form_of(),
         exactly_once + "{{PARA_29}} genau einmal stehen."},
        {with([](Parts& p) { p.para_73 += paragraph_of("{{PARA_73}}"); }), form_of(),
         exactly_once + "{{PARA_73}} genau einmal stehen."},
        {with([](Parts& p) {
             p.para_73 += paragraph_of("{{PARA_73}}");
             p.para_29 = paragraph_of("{{PARA_2}}");
         }),
         form_of(), exactly_once + "{{PARA_29}} genau einmal stehen."},
        {with([](Parts& p) { p.notary += p.notary; }), form_of(),
         exactly_once + "{{PARA_NOTAR_INTRO}} genau einmal stehen."},
    };
    for (const auto& c : cases) {
        const std::string error = error_of(c.text, c.form);
        // Only the beginning is compared, because the XML error goes on with a column number. A
        // message shorter than expected still fails.
        EXPECT_EQ(error.substr(0, c.error.size()), c.error) << c.text;
    }
}

TEST(DocumentFilling, DatesNamesAndUnbrokenTextPlaceholders) {
    Parts parts;
    // A date placeholder that is the whole text of its paragraph gets the short date; one with
    // other text beside it, or in an attribute, gets the long one. The last paragraph splits a
    // name placeholder over two runs.
    parts.tail = paragraph_of("{{DATUM}}") + paragraph_of("am {{DATUM}}") + R"(<w:x a="{{DATUM}}"/>)" +
                 "<w:p><w:r><w:t>{{GEBER_</w:t></w:r><w:r><w:t>NAME}}</w:t></w:r></w:p>";
    const std::string filled = fill(document_of(parts));
    const std::string long_date = "17.12.2026 (siebzehnten Dezember zweitausendsechsundzwanzig)";
    EXPECT_NE(filled.find("<w:t>17.12.2026</w:t></w:r></w:p>" + paragraph_of("am " + long_date).substr(0) +
                          "<w:x a=\"" + long_date + "\"/>"),
              std::string::npos)
        << filled;
    // Name placeholders are replaced only when unbroken, so the split one stays as it was.
    EXPECT_NE(filled.find("<w:t>{{GEBER_</w:t></w:r><w:r><w:t>NAME}}</w:t>"), std::string::npos);
    EXPECT_EQ(fill(document_of()).find("17.12.2026"), std::string::npos) << "no date placeholder, no date";
}

// Text typed into the form is never read as a placeholder: names and the
// notary text that look like placeholders stand in the document as typed,
// in the generated paragraphs and where the template's name placeholders
// put them, and the template's own date placeholder still gets the short
// date.
TEST(DocumentFilling, TypedTextIsNeverReadAsAPlaceholder) {
    // Each typed value is itself a placeholder the filler knows. If inserted text were searched
    // again, the first name would turn into a date and the surname into another person's name.
    DocumentForm form = form_of();
    form.principal.titel = "";
    form.principal.vorname = "{{DATUM}}";
    form.principal.nachname = "{{NEHMER1_NAME}}";
    // With a single person the second and third names are empty, hence the two bars at the end of
    // the expected line.
    form.authorizedPeople = {attorney("{{GEBER_NAME}}", "{{DATUM}}", "spouse_male")};
    form.notarIntro = "{{NEHMER2_NAME}} {{DATUM}}";
    Parts parts;
    parts.tail += paragraph_of("{{DATUM}}");
    const std::string filled = fill(document_of(parts), form);
    EXPECT_NE(filled.find("<w:t>{{DATUM}} {{NEHMER1_NAME}}|{{GEBER_NAME}} {{DATUM}}||</w:t>"), std::string::npos)
        << filled;
    EXPECT_NE(filled.find(R"(<w:t xml:space="preserve">{{NEHMER2_NAME}} {{DATUM}}</w:t>)"), std::string::npos)
        << filled;
    EXPECT_NE(filled.find(paragraph_of("17.12.2026")), std::string::npos) << filled;
    // First and last occurrence coincide only if there is exactly one; the check above rules out
    // that there is none.
    EXPECT_EQ(filled.find("17.12.2026"), filled.rfind("17.12.2026")) << "one date only";
    EXPECT_EQ(filled.find("siebzehnten"), std::string::npos) << "no long date";
    // The generated paragraphs carry the typed names unchanged.
    for (const auto& generated : deed_paragraphs(form)) {
        EXPECT_NE(filled.find(generated.markup), std::string::npos) << generated.placeholder;
    }
}

TEST(DocumentFilling, StandalonePageBreakBecomesAPropertyOfTheNextParagraph) {
    Parts parts;
    parts.before_29 = R"(<w:p><w:r><w:br w:type="page"/></w:r></w:p>)"
                      R"(<w:p w:rsidR="2"><w:pPr><w:pStyle w:val="Titel"/><w:jc w:val="center"/></w:pPr>)"
                      "<w:r><w:t>VORSORGEVOLLMACHT</w:t></w:r></w:p>";
    std::string filled = fill(document_of(parts));
    EXPECT_EQ(filled.find("w:br"), std::string::npos);
    // The new property stands after the style and before the alignment, because the
    // WordprocessingML schema fixes the order of the children of w:pPr.
    EXPECT_NE(filled.find(R"(<w:p w:rsidR="2"><w:pPr><w:pStyle w:val="Titel"/><w:pageBreakBefore/>)"
                          R"(<w:jc w:val="center"/></w:pPr>)"),
              std::string::npos)
        << filled;

    // Without a style the property becomes the first child.
    parts.before_29 = R"(<w:p><w:r><w:br w:type="page"/></w:r></w:p><w:p><w:pPr><w:jc w:val="center"/></w:pPr></w:p>)";
    filled = fill(document_of(parts));
    EXPECT_NE(filled.find(R"(<w:p><w:pPr><w:pageBreakBefore/><w:jc w:val="center"/></w:pPr></w:p>)"),
              std::string::npos);

    // A break in a paragraph with text stays, and so do later breaks.
    parts.before_29 = R"(<w:p><w:r><w:t>Text</w:t><w:br w:type="page"/></w:r></w:p>)"
                      R"(<w:p><w:r><w:br w:type="page"/></w:r></w:p><w:p><w:pPr><w:jc w:val="center"/></w:pPr></w:p>)";
    filled = fill(document_of(parts));
    // The whole piece must come back unchanged. Its second paragraph holds nothing but a break and
    // would have been converted had it come first.
    EXPECT_NE(filled.find(parts.before_29), std::string::npos);
}

}  // namespace
}  // namespace kavelo
