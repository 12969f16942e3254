/*
 * Runs the scanner over small XML inputs and compares the events it reports, together with the
 * input slice that each event's offsets cover. A helper copies the events into plain strings, so
 * the tests can compare them after the scan has ended. Malformed input must give a message with
 * line and column.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "documents/xml_scanner.hpp"

namespace kavelo::xml {
namespace {

struct Seen {
    EventKind kind;
    std::string name;
    std::string text;
    std::string raw;  // the input between the event's offsets
};

// Events reported before an error are still returned, so a caller that expects failure or must
// rule it out passes a status pointer. The end offset is exclusive: begin 0 and end 5 give the
// five bytes of "<w:p>".
std::vector<Seen> events_of(const std::string& input, Status* status = nullptr) {
    std::vector<Seen> seen;
    Status result = scan(input, [&](const Event& event) {
        seen.push_back({event.kind, std::string(event.name), std::string(event.text),
                        input.substr(event.begin, event.end - event.begin)});
    });
    if (status != nullptr) *status = result;
    return seen;
}

TEST(XmlScanner, ReportsEventsWithQualifiedNamesAndExactOffsets) {
    const std::string input =
        "<?xml version=\"1.0\"?><w:p a=\"1\"><!--c--><w:t xml:space=\"preserve\">A&amp;B&#67;</w:t>"
        "<w:br/><![CDATA[<x>]]><?pi data?></w:p>";
    Status status;
    const auto seen = events_of(input, &status);
    ASSERT_TRUE(status) << status.error().message;
    // References split the text around them: "A&amp;B&#67;" arrives as four events, with the
    // decoded character in the text and the original spelling in the raw slice. An empty element
    // is one event without a matching end tag. The offsets of a CDATA section cover its content
    // only, not its delimiters.
    const std::vector<Seen> expected = {
        {EventKind::Declaration, "", "", "<?xml version=\"1.0\"?>"},
        {EventKind::StartTag, "w:p", "", "<w:p a=\"1\">"},
        {EventKind::Comment, "", "", "<!--c-->"},
        {EventKind::StartTag, "w:t", "", "<w:t xml:space=\"preserve\">"},
        {EventKind::Text, "", "A", "A"},
        {EventKind::Reference, "", "&", "&amp;"},
        {EventKind::Text, "", "B", "B"},
        {EventKind::Reference, "", "C", "&#67;"},
        {EventKind::EndTag, "w:t", "", "</w:t>"},
        {EventKind::EmptyTag, "w:br", "", "<w:br/>"},
        {EventKind::CData, "", "<x>", "<x>"},
        {EventKind::ProcessingInstruction, "pi", "", "<?pi data?>"},
        {EventKind::EndTag, "w:p", "", "</w:p>"},
    };
    // Stops the test on a different count, because the loop uses the same index for both lists.
    ASSERT_EQ(seen.size(), expected.size());
    for (std::size_t i = 0; i < seen.size(); ++i) {
        EXPECT_EQ(seen[i].kind, expected[i].kind) << i;
        EXPECT_EQ(seen[i].name, expected[i].name) << i;
        EXPECT_EQ(seen[i].text, expected[i].text) << i;
        EXPECT_EQ(seen[i].raw, expected[i].raw) << i;
    }
}

TEST(XmlScanner, TextKeepsItsWhiteSpaceAndUtf8) {
    const auto seen = events_of("<w:t>  Grüß Gott\t</w:t>");
    std::string text;
    for (const auto& event : seen) {
        if (event.kind == EventKind::Text) text += event.text;
    }
    EXPECT_EQ(text, "  Grüß Gott\t");
}

TEST(XmlScanner, MalformedMarkupIsAnError) {
    struct Case {
        const char* input;
        const char* message;
    };
    // Columns count from 1. For the mismatched tag, 16 characters precede the end tag, so its name
    // starts at column 19, after the two characters "</". Input that ends too early is reported
    // one column past its 17 characters, at 18.
    const std::vector<Case> cases = {
        {"<w:p><w:r><w:t>x</w:r></w:t></w:p>", "mismatched tag in Zeile 1, Spalte 19"},
        {"<w:p><w:t>x</w:t>", "no element found in Zeile 1, Spalte 18"},
        {"<w:p>&nbsp;</w:p>", "undefined entity in Zeile 1, Spalte 6"},
        {"</w:p>", "not well-formed (invalid token) in Zeile 1, Spalte 2"},
    };
    for (const auto& c : cases) {
        Status status;
        events_of(c.input, &status);
        ASSERT_FALSE(status) << c.input;
        EXPECT_EQ(status.error().message, c.message) << c.input;
    }
}

}  // namespace
}  // namespace kavelo::xml
