/*
 * Pins down the small text helpers: trimming, UTF-8 repair and cutting, letter case, Windows-1252,
 * UUIDs and local time. Most tests feed literal input to one function and compare the exact bytes
 * that come back. The time tests depend on the TZ variable of the whole process, so their fixture
 * sets a fixed zone and puts the old state back afterwards.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <regex>
#include <set>

#include "lib/letter_case.hpp"
#include "lib/local_time.hpp"
#include "lib/utf8.hpp"
#include "lib/uuid.hpp"
#include "lib/whitespace.hpp"
#include "lib/windows_1252.hpp"

using namespace kavelo;

namespace {

std::string utf8(char32_t c) {
    std::string out;
    append_code_point(out, c);
    return out;
}

}  // namespace

TEST(Whitespace, TrimsExactlyTheTwentyFiveWhiteSpaceCodePoints) {
    const char32_t white_space[] = {0x09,   0x0A,   0x0B,   0x0C,   0x0D,   0x20,   0x85,   0xA0,   0x1680,
                                    0x2000, 0x2001, 0x2002, 0x2003, 0x2004, 0x2005, 0x2006, 0x2007, 0x2008,
                                    0x2009, 0x200A, 0x2028, 0x2029, 0x202F, 0x205F, 0x3000};
    static_assert(std::size(white_space) == 25);
    for (char32_t c : white_space) {
        // The blank inside "Ä b" has to survive, since only the two ends are trimmed.
        EXPECT_EQ(trim(utf8(c) + "Ä b" + utf8(c)), "Ä b") << std::hex << static_cast<unsigned>(c);
    }
    // Characters that look blank but lack the property stay.
    for (char32_t c : {0x200B, 0xFEFF, 0x180E, 0x1C}) {
        const std::string text = utf8(c) + "x" + utf8(c);
        EXPECT_EQ(trim(text), text) << std::hex << static_cast<unsigned>(c);
    }
    EXPECT_EQ(trim(" \t\n "), "");
    EXPECT_TRUE(is_blank("\u3000 "));
    EXPECT_FALSE(is_blank(" a "));
}

TEST(Utf8, LossyDecodingReplacesEachMaximalInvalidSubsequence) {
    struct Case {
        std::string bytes;
        std::string expected;
    };
    // A cut-off but so far valid sequence counts as one error. In the surrogate case ED must not
    // be followed by A0, so ED stands alone and the two stray bytes add one replacement each. The
    // literals are split before "b" because it would be read as another hex digit.
    const Case cases[] = {
        {"Grüße", "Grüße"},
        {"a\xFF" "b", "a\uFFFD" "b"},
        {"\xE2\x82", "\uFFFD"},                       // truncated sequence: one replacement
        {"\xC0\xAF", "\uFFFD\uFFFD"},                 // overlong form: each byte
        {"\xED\xA0\x80", "\uFFFD\uFFFD\uFFFD"},       // surrogate
        {"x\xF0\x9F\x98", "x\uFFFD"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(decode_utf8_lossy(c.bytes), c.expected);
        // Text is valid exactly if decoding leaves it unchanged, which works here because no input
        // contains U+FFFD itself.
        EXPECT_EQ(is_valid_utf8(c.bytes), c.bytes == c.expected);
    }
}

TEST(Utf8, PrefixEndsAtACharacterBoundary) {
    EXPECT_EQ(utf8_prefix("abc", 5), "abc");
    EXPECT_EQ(utf8_prefix("abc", 2), "ab");
    EXPECT_EQ(utf8_prefix("aü", 2), "a");  // ü takes two bytes
    EXPECT_EQ(utf8_prefix("aü", 3), "aü");
    // The limit is in bytes: "a" takes one and "€" three, so with 3 the euro sign no longer fits
    // and is dropped whole.
    EXPECT_EQ(utf8_prefix("a€b", 3), "a");
    EXPECT_EQ(utf8_prefix("€", 0), "");
}

TEST(LetterCase, AsciiComparisonFoldsOnlyAToZ) {
    EXPECT_TRUE(ascii_equal_ignore_case("Ehemann", "eHEMANN"));
    EXPECT_FALSE(ascii_equal_ignore_case("Äpfel", "äpfel"));
    EXPECT_FALSE(ascii_equal_ignore_case("abc", "abcd"));
    EXPECT_TRUE(ascii_equal_ignore_case("", ""));
}

TEST(LetterCase, FullUnicodeUpperAndLowerCase) {
    // One character may become two, as ß to SS and the ligature to FI, so the result can have more
    // characters than the input.
    EXPECT_EQ(unicode_upper("Groß-Müller"), "GROSS-MÜLLER");
    EXPECT_EQ(unicode_upper("ǆemal"), "ǄEMAL");
    EXPECT_EQ(unicode_upper("ﬁscher"), "FISCHER");
    EXPECT_EQ(unicode_lower(" MUSTERFRAU "), " musterfrau ");
    EXPECT_EQ(unicode_lower("ÄÖÜ"), "äöü");
}

TEST(Windows1252, EncodesOneBytePerCharacter) {
    EXPECT_EQ(encode_windows_1252("Grüße – €"), "\x47\x72\xFC\xDF\x65\x20\x96\x20\x80");
    EXPECT_EQ(encode_windows_1252("→"), "?");
    EXPECT_EQ(encode_windows_1252("„Œ“‰ƒ"), "\x84\x8C\x93\x89\x83");
    // C1 controls are not Windows-1252 characters, and neither are the
    // code points the code page leaves unassigned.
    EXPECT_EQ(encode_windows_1252("\u0080\u0081\u008D\u009F"), "????");
    EXPECT_EQ(encode_windows_1252("\u00A0\u00FF"), "\xA0\xFF");
    // One question mark stands for the whole character, not for each of its four UTF-8 bytes.
    EXPECT_EQ(encode_windows_1252("😀"), "?");
}

TEST(Uuid, RandomVersionFourInLowercaseText) {
    // The fixed 4 is the version digit, and 8, 9, a or b at the start of the fourth group is the
    // variant.
    const std::regex form("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}");
    std::set<std::string> seen;
    for (int i = 0; i < 100; ++i) {
        const std::string id = new_uuid_v4();
        EXPECT_TRUE(std::regex_match(id, form)) << id;
        seen.insert(id);
    }
    EXPECT_EQ(seen.size(), 100u);
}

class LocalTime : public ::testing::Test {
protected:
    void SetUp() override {
        const char* tz = std::getenv("TZ");
        // The value is copied because the pointer from getenv may no longer be valid after setenv.
        saved_ = tz ? std::optional<std::string>(tz) : std::nullopt;
        setenv("TZ", "Europe/Vienna", 1);
        // The C library takes over a changed TZ reliably only after tzset.
        tzset();
    }
    void TearDown() override {
        if (saved_) {
            setenv("TZ", saved_->c_str(), 1);
        } else {
            // An unset TZ means the system's zone but an empty one means UTC, so a missing
            // variable is removed again and not set to "".
            unsetenv("TZ");
        }
        tzset();
    }
    std::optional<std::string> saved_;
};

TEST_F(LocalTime, Rfc3339WithOffsetAndNeededFractionDigits) {
    using namespace std::chrono;
    // 2025-03-14T08:26:53Z is 09:26:53 in Vienna (winter time).
    const auto base = system_clock::time_point(seconds(1741940813));
    struct Case {
        nanoseconds extra;
        const char* expected;
    };
    // The fraction has 0, 3, 6 or 9 digits, whichever is the first to hold the value: 123456700
    // nanoseconds need seven and are therefore written with nine, zeros included.
    const Case cases[] = {
        {nanoseconds(0), "2025-03-14T09:26:53+01:00"},
        {milliseconds(120), "2025-03-14T09:26:53.120+01:00"},
        {microseconds(123456), "2025-03-14T09:26:53.123456+01:00"},
        {nanoseconds(123456700), "2025-03-14T09:26:53.123456700+01:00"},
        {nanoseconds(1), "2025-03-14T09:26:53.000000001+01:00"},
    };
    for (const auto& c : cases) {
        // The cast is needed because the system clock may tick more coarsely than nanoseconds, and
        // such a conversion is not implicit.
        EXPECT_EQ(rfc3339_local(base + duration_cast<system_clock::duration>(c.extra)), c.expected);
    }
    // Summer time.
    EXPECT_EQ(rfc3339_local(system_clock::time_point(seconds(1751364000))), "2025-07-01T12:00:00+02:00");
    // A negative offset with half an hour: daylight time already applies there in mid-March, so
    // 08:26:53 UTC minus 2:30 is 05:56:53.
    setenv("TZ", "America/St_Johns", 1);
    tzset();
    EXPECT_EQ(rfc3339_local(base), "2025-03-14T05:56:53-02:30");
}

TEST_F(LocalTime, StrftimeFormsUseLocalTime) {
    using namespace std::chrono;
    // The instant is 08:26:53 UTC, so the hour 09 shows that local time is used.
    const auto when = system_clock::time_point(seconds(1741940813));
    EXPECT_EQ(format_local_time("%Y%m%d-%H%M%S", when), "20250314-092653");
    EXPECT_EQ(format_local_time("%d.%m.%Y", when), "14.03.2025");
}
