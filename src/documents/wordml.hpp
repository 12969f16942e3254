// WordprocessingML building blocks of generated paragraphs: escaping, runs,
// paragraphs, the fixed run and paragraph property sets, and small edits of
// the template's markup (tab stops, page break before). All markup uses the
// prefix `w` of the template's main document part.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kavelo {

// The first child of every generated run's properties.
inline constexpr std::string_view font_element = R"(<w:rFonts w:ascii="Times New Roman" w:hAnsi="Times New Roman"/>)";

// Run property sets, placed after the font element.
inline constexpr std::string_view rpr_plain = "";
inline constexpr std::string_view rpr_noproof = "<w:noProof/>";
inline constexpr std::string_view rpr_german = R"(<w:noProof/><w:lang w:val="de-AT"/>)";
inline constexpr std::string_view rpr_german_bold = R"(<w:b/><w:noProof/><w:lang w:val="de-AT"/>)";
inline constexpr std::string_view rpr_underlined = R"(<w:noProof/><w:u w:val="single"/><w:lang w:val="de-AT"/>)";
inline constexpr std::string_view rpr_underlined_bcs =
    R"(<w:bCs/><w:noProof/><w:u w:val="single"/><w:lang w:val="de-AT"/>)";
inline constexpr std::string_view rpr_german_bcs = R"(<w:bCs/><w:noProof/><w:lang w:val="de-AT"/>)";
inline constexpr std::string_view rpr_label = "<w:b/><w:noProof/>";
inline constexpr std::string_view rpr_label_black = R"(<w:b/><w:color w:val="000000"/>)";

// Paragraph property sets (whole w:pPr elements). They refer to the style
// "Corpus" and numbering instance 6 of the template.
inline constexpr std::string_view ppr_principal =
    R"(<w:pPr><w:pStyle w:val="Corpus"/><w:numPr><w:ilvl w:val="0"/><w:numId w:val="6"/></w:numPr><w:tabs><w:tab w:val="clear" w:pos="8505"/><w:tab w:val="right" w:leader="hyphen" w:pos="9120"/></w:tabs><w:rPr><w:rFonts w:ascii="Times New Roman" w:hAnsi="Times New Roman"/><w:noProof/><w:lang w:val="de-AT"/></w:rPr></w:pPr>)";
inline constexpr std::string_view ppr_attorney =
    R"(<w:pPr><w:pStyle w:val="Corpus"/><w:numPr><w:ilvl w:val="0"/><w:numId w:val="6"/></w:numPr><w:tabs><w:tab w:val="clear" w:pos="8505"/><w:tab w:val="right" w:leader="hyphen" w:pos="9120"/></w:tabs><w:rPr><w:rFonts w:ascii="Times New Roman" w:hAnsi="Times New Roman"/><w:lang w:val="de-AT"/></w:rPr></w:pPr>)";
inline constexpr std::string_view ppr_role =
    R"(<w:pPr><w:pStyle w:val="Corpus"/><w:tabs><w:tab w:val="clear" w:pos="8505"/><w:tab w:val="right" w:leader="hyphen" w:pos="9120"/></w:tabs><w:ind w:left="360"/><w:rPr><w:rFonts w:ascii="Times New Roman" w:hAnsi="Times New Roman"/><w:noProof/><w:lang w:val="de-AT"/></w:rPr></w:pPr>)";
inline constexpr std::string_view ppr_role_bold =
    R"(<w:pPr><w:pStyle w:val="Corpus"/><w:tabs><w:tab w:val="clear" w:pos="8505"/><w:tab w:val="right" w:leader="hyphen" w:pos="9120"/></w:tabs><w:ind w:left="360"/><w:rPr><w:rFonts w:ascii="Times New Roman" w:hAnsi="Times New Roman"/><w:b/><w:noProof/><w:lang w:val="de-AT"/></w:rPr></w:pPr>)";
inline constexpr std::string_view ppr_clause =
    R"(<w:pPr><w:pStyle w:val="Corpus"/><w:tabs><w:tab w:val="clear" w:pos="8505"/><w:tab w:val="right" w:leader="hyphen" w:pos="9072"/></w:tabs><w:rPr><w:rFonts w:ascii="Times New Roman" w:hAnsi="Times New Roman"/></w:rPr></w:pPr>)";
inline constexpr std::string_view ppr_clause_noproof =
    R"(<w:pPr><w:pStyle w:val="Corpus"/><w:tabs><w:tab w:val="clear" w:pos="8505"/><w:tab w:val="right" w:leader="hyphen" w:pos="9120"/></w:tabs><w:rPr><w:rFonts w:ascii="Times New Roman" w:hAnsi="Times New Roman"/><w:noProof/></w:rPr></w:pPr>)";
inline constexpr std::string_view ppr_labels =
    R"(<w:pPr><w:pStyle w:val="Corpus"/><w:keepNext/><w:tabs><w:tab w:val="clear" w:pos="8505"/><w:tab w:val="left" w:pos="4962"/></w:tabs><w:spacing w:line="240" w:lineRule="auto"/><w:rPr><w:rFonts w:ascii="Times New Roman" w:hAnsi="Times New Roman"/><w:b/><w:noProof/></w:rPr></w:pPr>)";
inline constexpr std::string_view ppr_labels_black =
    R"(<w:pPr><w:pStyle w:val="Corpus"/><w:tabs><w:tab w:val="clear" w:pos="8505"/><w:tab w:val="left" w:pos="4962"/></w:tabs><w:spacing w:line="240" w:lineRule="auto"/><w:rPr><w:rFonts w:ascii="Times New Roman" w:hAnsi="Times New Roman"/><w:b/><w:color w:val="000000"/></w:rPr></w:pPr>)";

// The page-break-before property (20 bytes).
inline constexpr std::string_view page_break_before = "<w:pageBreakBefore/>";

// The right tab position when the page geometry cannot be read.
inline constexpr std::uint32_t default_right_tab_position = 9072;

// The five reserved characters as their predefined entities (the ampersand
// first); characters that XML 1.0 does not allow at all (C0 controls other
// than tab, line feed and carriage return, U+FFFE, U+FFFF) are dropped.
std::string escape_xml(std::string_view text);

// <w:r><w:rPr>{font}{rpr}</w:rPr><w:t xml:space="preserve">{escaped text}</w:t></w:r>
std::string text_run(std::string_view rpr, std::string_view text);

// <w:r><w:rPr>{font}{rpr}</w:rPr><w:tab/></w:r>
std::string tab_run(std::string_view rpr);

// A tab followed by the text in one run.
std::string tab_text_run(std::string_view rpr, std::string_view text);

// <w:p>{ppr}{parts…}</w:p>
std::string paragraph(std::string_view ppr, std::initializer_list<std::string_view> parts);

struct TextSegment {
    std::string text;
    bool bold = false;
};

// One run per segment (rpr_german, or rpr_german_bold for bold segments);
// every segment after the first starts with one blank inside its run.
std::string append_text_runs(const std::vector<TextSegment>& segments);

// The tag that begins with `prefix`, up to and including the first ">"
// after it; none when either is missing.
std::optional<std::string> find_start_tag(std::string_view xml, std::string_view prefix);

// The decimal value of name="…" in a tag (optional "+", digits only, at most
// 4294967295); none otherwise.
std::optional<std::uint32_t> attribute_number(std::string_view tag, std::string_view name);

// The text width of the first page: w:w − w:left − w:right of the first
// <w:pgSz and <w:pgMar tags; 9072 when they cannot be read or the result is
// negative.
std::uint32_t right_tab_position(std::string_view xml);

// The paragraph properties with their tab stops replaced by a cleared stop
// at 8505 and a right stop with hyphen leader at `position`.
std::string set_right_tab(std::string_view ppr, std::uint32_t position);

// Inserts <w:pageBreakBefore/> so that it begins at byte `position`.
void insert_page_break_before(std::string& text, std::size_t position);

}  // namespace kavelo
