/*
 * Pins down the exact output of the WordprocessingML string helpers, from escaping characters up
 * to whole runs and paragraphs, then checks the functions that look up and edit existing markup.
 * Runs are compared with complete literals, so a change in the order of run properties or in
 * spacing fails here. The lookup functions take markup as plain strings, even broken ones, and
 * answer with nullopt or a default width instead of a wrong number. The position computed from the
 * page geometry, such as 9906, is the kind of value that set_right_tab writes.
 */
#include <gtest/gtest.h>

#include "documents/wordml.hpp"

using namespace kavelo;

TEST(WordMl, EscapesTheFiveReservedCharactersOnce) {
    EXPECT_EQ(escape_xml(R"(a&b<c>d"e'f)"), "a&amp;b&lt;c&gt;d&quot;e&apos;f");
    // Input is treated as plain text, never as markup already escaped: the ampersand of an
    // existing entity is escaped again. Callers must therefore escape exactly once, or the reader
    // sees the entity's letters in the document.
    EXPECT_EQ(escape_xml("&amp;"), "&amp;amp;");
    EXPECT_EQ(escape_xml("&lt;"), "&amp;lt;");
    EXPECT_EQ(escape_xml("Müller & Söhne"), "Müller &amp; Söhne");
    EXPECT_EQ(escape_xml(""), "");
}

TEST(WordMl, DropsCharactersThatXmlForbids) {
    struct Case {
        std::string text;
        std::string escaped;
    };
    // The length 3 is needed for the embedded NUL, because building a string from a bare literal
    // would stop after "a". Literals are split after a hex escape because such an escape takes in
    // all hex digits that follow: "\x1fb" would be one escape, not U+001F and the letter b.
    const Case cases[] = {
        // Word's line break in pasted office text (U+000B) and other C0 controls.
        {"Zeile\x0b" "zwei", "Zeilezwei"},
        {std::string("a\0b", 3), "ab"},
        {"a\x01\x08\x0c\x1b\x1f" "b", "ab"},
        // Tab, line feed and carriage return are allowed.
        {"a\tb\nc\rd", "a\tb\nc\rd"},
        // U+FFFE and U+FFFF are dropped; their neighbours U+FFFD and U+FFFC stay.
        {"x\uFFFD\uFFFC" "y", "x\uFFFD\uFFFC" "y"},
        {"x\xEF\xBF\xBE" "y\xEF\xBF\xBF" "z", "xyz"},
        // C1 controls and DEL are allowed characters in XML 1.0.
        {"\x7f\u0085", "\x7f\u0085"},
        {"<\x0b&", "&lt;&amp;"},
    };
    for (const auto& c : cases) EXPECT_EQ(escape_xml(c.text), c.escaped);
    // The run builder escapes its text itself, so a forbidden control character is gone from the
    // finished run too.
    EXPECT_EQ(text_run(rpr_plain, "A\x0b" "B"),
              R"(<w:r><w:rPr><w:rFonts w:ascii="Times New Roman" w:hAnsi="Times New Roman"/></w:rPr><w:t xml:space="preserve">AB</w:t></w:r>)");
}

TEST(WordMl, RunsAndParagraphs) {
    EXPECT_EQ(text_run(rpr_german, "Tom & Jerry"),
              R"(<w:r><w:rPr><w:rFonts w:ascii="Times New Roman" w:hAnsi="Times New Roman"/><w:noProof/><w:lang w:val="de-AT"/></w:rPr><w:t xml:space="preserve">Tom &amp; Jerry</w:t></w:r>)");
    EXPECT_EQ(tab_run(rpr_noproof),
              R"(<w:r><w:rPr><w:rFonts w:ascii="Times New Roman" w:hAnsi="Times New Roman"/><w:noProof/></w:rPr><w:tab/></w:r>)");
    EXPECT_EQ(tab_text_run(rpr_label, "x<y"),
              R"(<w:r><w:rPr><w:rFonts w:ascii="Times New Roman" w:hAnsi="Times New Roman"/><w:b/><w:noProof/></w:rPr><w:tab/><w:t xml:space="preserve">x&lt;y</w:t></w:r>)");
    // The properties string and the runs are inserted as they are, without escaping, so they must
    // already be valid markup. An empty run list still gives a paragraph.
    EXPECT_EQ(paragraph("<w:pPr></w:pPr>", {"A", "B", "C"}), "<w:p><w:pPr></w:pPr>ABC</w:p>");
    EXPECT_EQ(paragraph("P", {}), "<w:p>P</w:p>");
}

TEST(WordMl, TextRunsOfSegments) {
    EXPECT_EQ(append_text_runs({}), "");
    // The flag selects the bold run properties. Each segment becomes its own run, and the second
    // one gets a leading blank, " B", so that the words don't join up; the first gets none.
    EXPECT_EQ(append_text_runs({{"A", false}, {"B", true}}),
              R"(<w:r><w:rPr><w:rFonts w:ascii="Times New Roman" w:hAnsi="Times New Roman"/><w:noProof/><w:lang w:val="de-AT"/></w:rPr><w:t xml:space="preserve">A</w:t></w:r>)"
              R"(<w:r><w:rPr><w:rFonts w:ascii="Times New Roman" w:hAnsi="Times New Roman"/><w:b/><w:noProof/><w:lang w:val="de-AT"/></w:rPr><w:t xml:space="preserve"> B</w:t></w:r>)");
    EXPECT_EQ(append_text_runs({{"A&B", true}}), text_run(rpr_german_bold, "A&B"));
}

TEST(WordMl, StartTagsAndAttributeNumbers) {
    const std::string xml = R"(<w:body><w:p/><w:sectPr><w:pgSz w:w="11906" w:h="16838"/><w:pgMar w:top="1417"/></w:sectPr>)";
    EXPECT_EQ(find_start_tag(xml, "<w:pgSz"), R"(<w:pgSz w:w="11906" w:h="16838"/>)");
    EXPECT_EQ(find_start_tag(xml, "<w:pgMar"), R"(<w:pgMar w:top="1417"/>)");
    EXPECT_EQ(find_start_tag(xml, "<w:cols"), std::nullopt);
    // A tag without its closing bracket counts as not found, so no half tag is handed on.
    EXPECT_EQ(find_start_tag("<w:pgSz w:w=\"1\"", "<w:pgSz"), std::nullopt);

    struct Case {
        const char* value;
        std::optional<std::uint32_t> number;
    };
    // Values must be whole unsigned 32-bit numbers: 4294967295 is the largest accepted and
    // 4294967296 already fails instead of wrapping to 0. One leading plus sign is allowed, but
    // blanks, fractions and trailing letters are not.
    const Case cases[] = {
        {"11906", 11906u}, {"+11906", 11906u}, {"0", 0u},          {"4294967295", 4294967295u},
        {"-1", std::nullopt}, {"12.5", std::nullopt}, {"", std::nullopt}, {"4294967296", std::nullopt},
        {"+", std::nullopt},  {" 1", std::nullopt},   {"1x", std::nullopt}, {"99999999999999999999", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(attribute_number(std::string("<w:pgSz w:w=\"") + c.value + "\" w:h=\"16838\"/>", "w:w"), c.number)
            << c.value;
    }
    EXPECT_EQ(attribute_number(R"(<w:pgSz w:h="16838"/>)", "w:w"), std::nullopt);
    EXPECT_EQ(attribute_number(R"(<w:pgSz w:w="11906)", "w:w"), std::nullopt);
}

TEST(WordMl, RightTabPositionFromThePageGeometry) {
    // The page width stays at 11906 in all cases, so the margins alone decide the result.
    const auto document = [](const std::string& margins) {
        return R"(<w:document><w:body><w:sectPr><w:pgSz w:w="11906" w:h="16838"/>)" + margins +
               R"(</w:sectPr></w:body></w:document>)";
    };
    // The position is page width minus left and right margin: 11906 - 1417 - 1417 = 9072.
    EXPECT_EQ(right_tab_position(document(R"(<w:pgMar w:top="1417" w:right="1417" w:left="1417"/>)")), 9072u);
    EXPECT_EQ(right_tab_position(document(R"(<w:pgMar w:left="1000" w:right="1000"/>)")), 9906u);
    // Margins wider than the page (6000 + 6000 = 12000) would make the unsigned difference wrap,
    // so the default 9072 is returned. A margin that is missing leads to the same default.
    EXPECT_EQ(right_tab_position(document(R"(<w:pgMar w:left="6000" w:right="6000"/>)")), 9072u);
    EXPECT_EQ(right_tab_position(document(R"(<w:pgMar w:left="12000" w:right="0"/>)")), 9072u);
    // Margins that use up the page exactly (5953 + 5953 = 11906) are still valid and give 0, not
    // the default.
    EXPECT_EQ(right_tab_position(document(R"(<w:pgMar w:left="5953" w:right="5953"/>)")), 0u);
    EXPECT_EQ(right_tab_position(document("")), 9072u);
    EXPECT_EQ(right_tab_position(document(R"(<w:pgMar w:left="1000"/>)")), 9072u);
    // Only the first section's geometry counts.
    EXPECT_EQ(right_tab_position(document(R"(<w:pgMar w:left="1000" w:right="1000"/>)") +
                                 R"(<w:pgSz w:w="20000"/><w:pgMar w:left="0" w:right="0"/>)"),
              9906u);
}

TEST(WordMl, RightTabReplacesTheTabStops) {
    const std::string tabs =
        R"(<w:tabs><w:tab w:val="clear" w:pos="8505"/><w:tab w:val="right" w:leader="hyphen" w:pos="9906"/></w:tabs>)";
    struct Case {
        std::string ppr;
        std::string expected;
    };
    // An existing tabs element is replaced where it stands; otherwise the new one goes before an
    // opening rPr tag, or failing that before the closing pPr tag. The self-closing rPr doesn't
    // count as an opening tag, so the tabs land behind it. A tabs element that is never closed is
    // left alone and the new one is added.
    const Case cases[] = {
        {R"(<w:pPr><w:pStyle w:val="Corpus"/><w:tabs><w:tab w:val="left" w:pos="100"/><w:tab w:val="right" w:pos="9000"/></w:tabs><w:rPr><w:b/></w:rPr></w:pPr>)",
         R"(<w:pPr><w:pStyle w:val="Corpus"/>)" + tabs + R"(<w:rPr><w:b/></w:rPr></w:pPr>)"},
        {R"(<w:pPr><w:jc w:val="both"/><w:rPr><w:b/></w:rPr></w:pPr>)",
         R"(<w:pPr><w:jc w:val="both"/>)" + tabs + R"(<w:rPr><w:b/></w:rPr></w:pPr>)"},
        {"<w:pPr></w:pPr>", "<w:pPr>" + tabs + "</w:pPr>"},
        {R"(<w:pPr><w:rPr/></w:pPr>)", R"(<w:pPr><w:rPr/>)" + tabs + "</w:pPr>"},
        {R"(<w:pPr><w:tabs><w:rPr></w:rPr></w:pPr>)", R"(<w:pPr><w:tabs>)" + tabs + "<w:rPr></w:rPr></w:pPr>"},
    };
    for (const auto& c : cases) EXPECT_EQ(set_right_tab(c.ppr, 9906), c.expected) << c.ppr;
}

TEST(WordMl, PageBreakBeforeIsInsertedAtTheGivenByte) {
    std::string text = R"(<w:p><w:pPr><w:pStyle w:val="Corpus"/></w:pPr></w:p>)";
    // The position is a byte count, here the length of everything up to the end of the style
    // element, so the break lands behind the style and inside the paragraph properties.
    insert_page_break_before(text, std::string(R"(<w:p><w:pPr><w:pStyle w:val="Corpus"/>)").size());
    EXPECT_EQ(text, R"(<w:p><w:pPr><w:pStyle w:val="Corpus"/><w:pageBreakBefore/></w:pPr></w:p>)");
    EXPECT_EQ(page_break_before.size(), 20u);
}
