// Generated Word markup must stay well-formed XML whatever the user typed or
// pasted: reserved characters, quotes, and characters that XML 1.0 does not
// allow at all (Word's line break U+000B from pasted office text, other C0
// controls, U+FFFE, U+FFFF). xmllint judges the markup.
#include <gtest/gtest.h>

#include "deed_fixtures.hpp"
#include "documents/deed_paragraphs.hpp"
#include "documents/wording.hpp"
#include "documents/wordml.hpp"
#include "pdf_tools.hpp"
#include "test_folder.hpp"

using namespace kavelo;
using namespace kavelo::testing;

namespace {

// The w prefix has to be bound here, because xmllint also complains about undeclared namespace
// prefixes.
std::string word_document(const std::string& body) {
    return R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
           "\n"
           R"(<w:document xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main"><w:body>)" +
           body + "</w:body></w:document>";
}

// Empty when xmllint finds the document well-formed.
std::string xmllint_complaint(const std::string& document) {
    TestFolder folder;
    const auto file = folder.write("document.xml", document);
    // --noout stops xmllint from printing the parsed document, so a good file produces no output.
    return tool_complaint("xmllint", {"--noout", file.string()});
}

}  // namespace

// An empty complaint only means something if xmllint does object to bad input, so one good and
// three broken documents are tried here.
TEST(DeedMarkupXml, CheckerRejectsBrokenMarkup) {
    EXPECT_EQ(xmllint_complaint(word_document("<w:p><w:r><w:t>ok</w:t></w:r></w:p>")), "");
    EXPECT_NE(xmllint_complaint(word_document("<w:p><w:r><w:t>A & B</w:t></w:r></w:p>")), "");
    // The literal is split because B is a hex digit: without the gap, \x0bB would be read as one
    // escape.
    EXPECT_NE(xmllint_complaint(word_document("<w:p><w:r><w:t>A\x0b" "B</w:t></w:r></w:p>")), "");
    EXPECT_NE(xmllint_complaint(word_document("<w:p><w:r><w:t>A\xEF\xBF\xBF</w:t></w:r></w:p>")), "");
}

TEST(DeedMarkupXml, HostileNamesGiveWellFormedParagraphs) {
    // Mixes the five reserved characters, five forbidden ones and the permitted tab and CR LF. The
    // letters are upper case, so the text looks the same after a surname has been capitalised.
    const std::string hostile = "A&B <C> \"D\" 'E' F\x0bG\x01H\x1fI\xEF\xBF\xBEJ\xEF\xBF\xBF" "K\tL\r\nM";
    DocumentForm form;
    form.principal = principal_person(
        {"divers", "Kim\x0b", "Mü<ller> & \"Söhne\"", "01.02.1950\x0b", "Dr. \"h.c.\" & Co", "Gasse 1\x0b" "Stiege 2",
         "4600 Wels & <Umgebung>", "Österreich'"});
    // The first person carries the hostile text in each free field, relation and role included.
    // The title &amp; of the third is typed text and has to be escaped again.
    form.authorizedPeople = {
        authorized_person("custom", {"weiblich", hostile, hostile, hostile, hostile, hostile, hostile, hostile}, 1,
                          hostile, hostile),
        authorized_person("child_male", {"männlich", "Jo<n>as", "O'Brien", "", "", "", "", ""}, 2),
        authorized_person("spouse_female", {"weiblich", "Eva", "\"Quote\"", "", "&amp;", "", "", ""}, 3),
        authorized_person("custom", {"männlich\x0b", "Tom", "T\x02om", "", "", "", "", ""}, std::nullopt, "Ne<ffe>")};

    std::string body;
    for (const DeedParagraph& paragraph : deed_paragraphs(form)) body += paragraph.markup;

    const Notar notar{"n1", "Mag. <i>", "Max & Moritz", "O'Neill\x0b", "\"LL.M.\"", false, {}};
    auto clause = notary_clause(notar, {notar}, "");
    // The clause is dereferenced in the next line, so an empty result has to end the test here.
    ASSERT_TRUE(clause);
    body += paragraph(ppr_clause, {text_run(rpr_german, *clause), tab_run(rpr_german)});
    body += paragraph(ppr_role, {person_line_runs(form.principal, "Frau\x0b"), tab_text_run(rpr_label, hostile)});

    EXPECT_EQ(xmllint_complaint(word_document(body)), "");
    EXPECT_EQ(body.find('\x0b'), std::string::npos);
    EXPECT_EQ(body.find("\xEF\xBF\xBE"), std::string::npos);
    EXPECT_EQ(body.find("\xEF\xBF\xBF"), std::string::npos);

    // The reader sees the characters as typed, minus the forbidden ones.
    const auto paragraphs = visible_paragraphs(body);
    ASSERT_FALSE(paragraphs.empty());
    // Forbidden characters vanish without a blank in their place, hence Gasse 1Stiege 2. The date
    // with U+000B behind it is still recognised and spelled out.
    EXPECT_EQ(paragraphs.front(),
              "Dr. \"h.c.\" & Co Kim MÜ<LLER> & \"SÖHNE\", geboren am 01.02.1950 (ersten Februar "
              "neunzehnhundertfünfzig), Gasse 1Stiege 2, 4600 Wels & <Umgebung>, Österreich',\t");
    EXPECT_NE(body.find("Vor mir, Mag. &lt;i&gt; Max &amp; Moritz O&apos;NEILL, &quot;LL.M.&quot;, öffentlicher Notar"),
              std::string::npos);
    // Tab and CR LF stay raw characters inside the text; they do not become w:tab elements.
    EXPECT_NE(body.find("A&amp;B &lt;C&gt; &quot;D&quot; &apos;E&apos; FGHIJK\tL\r\nM"), std::string::npos);
}
