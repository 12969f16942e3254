/*
 * Checks the way from JSON text to nested records and back. The sample records get their layouts
 * from RecordLayout specialisations, which name each record and list its members as required or
 * defaulted. Inputs pass through read_book, which parses the text first and then fills a Book, so
 * one Result carries either kind of failure. The tests pin exact error texts, defaults, the array
 * form of records, repeated keys and the written output, where the order of the layout's members
 * matters.
 */
#include <gtest/gtest.h>

#include "lib/json_record.hpp"

using namespace kavelo;

namespace {

// Records shaped like the program's own: required members first, then
// members with defaults, a nested record and a list.
struct Person {
    std::string id;
    std::string name;
    std::string note = "";
    bool active = false;
    std::vector<std::string> tags;
};

// Both members have defaults other than the empty string, so a test can tell a default that was
// kept from a value that was lost.
struct Options {
    std::string mode = "standard";
    std::string profile = "office";
};

struct Book {
    std::string title;
    std::vector<Person> people;
    Options options;
    bool locked = false;
};

}  // namespace

// The tuple's order is a rule, not a matter of style: it assigns the elements of the array form,
// so ["2","Bert"] means id, then name, and it sets the order of written keys. The specialisations
// stand outside the unnamed namespace because a template can be specialised only in a namespace
// that encloses it.
template <>
struct kavelo::json::RecordLayout<Person> {
    // This is the name that error texts show, as in "expected struct Person".
    static constexpr std::string_view name = "Person";
    static constexpr auto members =
        std::make_tuple(required("id", &Person::id), required("name", &Person::name), defaulted("note", &Person::note),
                        defaulted("active", &Person::active), defaulted("tags", &Person::tags));
};

template <>
struct kavelo::json::RecordLayout<Options> {
    static constexpr std::string_view name = "Options";
    static constexpr auto members =
        std::make_tuple(defaulted("mode", &Options::mode), defaulted("profile", &Options::profile));
};

// Each member has a default, so "{}" is a complete Book.
template <>
struct kavelo::json::RecordLayout<Book> {
    static constexpr std::string_view name = "Book";
    static constexpr auto members =
        std::make_tuple(defaulted("title", &Book::title), defaulted("people", &Book::people),
                        defaulted("options", &Book::options), defaulted("locked", &Book::locked));
};

namespace {

// A syntax error comes from parse and a wrong type or missing member from read; both leave through
// the same Result, so callers need not tell the stages apart.
Result<Book> read_book(std::string_view text) {
    auto value = json::parse(text);
    if (!value) return std::move(value).take_error();
    return json::read<Book>(*value);
}

// The marker for success lets accepted inputs stand in the same table as refused ones.
std::string error_of(std::string_view text) {
    auto book = read_book(text);
    return book ? "(no error)" : book.error().message;
}

}  // namespace

TEST(JsonRecord, ReaderErrorTexts) {
    struct Case {
        const char* json;
        const char* error;
    };
    // Keys match by case, so "Name" leaves `name` missing, and unknown keys raise no error of
    // their own. In the array form ["1"] stops short of the required name and is reported as
    // length 1 against all 5 members, while six elements are too many. The entries that give "(no
    // error)" hold escaped quotes, backslashes and control characters.
    const Case cases[] = {
        {R"({"people":[{"id":"1","vorname":"x"}]})", "missing field `name`"},
        {R"({"people":[{"name":"x"}]})", "missing field `id`"},
        {R"({"people":[{"id":"1","Name":"x"}]})", "missing field `name`"},
        {R"({"people":null})", "invalid type: null, expected a sequence"},
        {R"({"people":[{"id":"1","name":"x","note":null}]})", "invalid type: null, expected a string"},
        {R"({"people":[{"id":5,"name":"x"}]})", "invalid type: integer `5`, expected a string"},
        {R"({"people":[{"id":-5,"name":"x"}]})", "invalid type: integer `-5`, expected a string"},
        {R"({"people":[{"id":1.5,"name":"x"}]})", "invalid type: floating point `1.5`, expected a string"},
        {R"({"people":[{"id":"1","name":"x","active":"ja"}]})", "invalid type: string \"ja\", expected a boolean"},
        {R"({"people":[{"id":"1","name":"x","tags":"a"}]})", "invalid type: string \"a\", expected a sequence"},
        {R"({"people":[{"id":"1","name":"x","tags":[true]}]})", "invalid type: boolean `true`, expected a string"},
        {R"({"people":[{"id":"1","name":{}}]})", "invalid type: map, expected a string"},
        {R"({"people":[{"id":"1","name":[]}]})", "invalid type: sequence, expected a string"},
        {R"({"people":["x"]})", "invalid type: string \"x\", expected struct Person"},
        {R"({"people":[["1"]]})", "invalid length 1, expected struct Person with 5 elements"},
        {R"({"people":[["1","x","n",true,[],"extra"]]})", "invalid length 6, expected fewer elements in array"},
        {R"({"options":5})", "invalid type: integer `5`, expected struct Options"},
        {R"({"options":["a","b","c"]})", "invalid length 3, expected fewer elements in array"},
        {R"("text")", "invalid type: string \"text\", expected struct Book"},
        {R"({"title":"a\"b\\c\nd"} )", "(no error)"},
        {R"({"title":5})", "invalid type: integer `5`, expected a string"},
        {R"({"title":"q\"\t"} )", "(no error)"},
        {R"({"people":[{"id":"1","name":"x"}],"title":true})", "invalid type: boolean `true`, expected a string"},
    };
    for (const auto& c : cases) EXPECT_EQ(error_of(c.json), c.error) << c.json;
    EXPECT_EQ(json::invalid_type(json::Value("a\"\\\x01"), "x"), R"(invalid type: string "a\"\\\u{1}", expected x)");
}

TEST(JsonRecord, ObjectAndArrayFormsWithDefaults) {
    // Mixes the forms in one list: an object with an unknown key, an array that ends after the
    // required members, and an array that fills all five. The unknown "extra" at the top is
    // skipped as well.
    auto book = read_book(R"({"people":[{"id":"1","name":"Anna","unknown":[1,2]}, ["2","Bert"],
                                         ["3","Clara","n",true,["a"]]],
                               "options":{"profile":"kanzlei"}, "extra":null})");
    ASSERT_TRUE(book) << book.error().message;
    // Has to be an ASSERT, since the lines below index the list and would run past its end if
    // elements were missing.
    ASSERT_EQ(book->people.size(), 3u);
    EXPECT_EQ(book->people[0].name, "Anna");
    EXPECT_EQ(book->people[0].note, "");
    EXPECT_FALSE(book->people[0].active);
    EXPECT_EQ(book->people[1].id, "2");
    EXPECT_TRUE(book->people[1].tags.empty());
    EXPECT_TRUE(book->people[2].active);
    EXPECT_EQ(book->people[2].tags, std::vector<std::string>{"a"});
    // The object gives only the profile, so mode keeps the initialiser from Options.
    EXPECT_EQ(book->options.mode, "standard");
    EXPECT_EQ(book->options.profile, "kanzlei");

    auto empty = read_book("{}");
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->options.mode, "standard");
    EXPECT_TRUE(empty->people.empty());

    // A Book can be an array too: the elements go to title, people and options, and locked keeps
    // its default. The inner ["m"] fills mode, the first member of Options, and leaves profile as
    // it was.
    auto as_array = read_book(R"([ "T", [], ["m"] ])");
    ASSERT_TRUE(as_array);
    EXPECT_EQ(as_array->title, "T");
    EXPECT_EQ(as_array->options.mode, "m");
    EXPECT_EQ(as_array->options.profile, "office");
}

TEST(JsonRecord, RepeatedKeyTakesTheLastValueAtEveryLevel) {
    // The first title is a number, which alone would give a type error. Success therefore shows
    // that an overwritten value is not checked against the member's type.
    auto book = read_book(R"({"title":5,"title":"zwei","options":{"mode":"a","mode":"b"}})");
    ASSERT_TRUE(book) << book.error().message;
    EXPECT_EQ(book->title, "zwei");
    EXPECT_EQ(book->options.mode, "b");
}

TEST(JsonRecord, ParseAcceptsOneValueWithTrailingWhitespaceOnly) {
    EXPECT_TRUE(json::parse(" {} \n\t\r"));
    EXPECT_FALSE(json::parse("{} x"));
    EXPECT_FALSE(json::parse(""));
    EXPECT_FALSE(json::parse("   "));
    // The byte 0xFF cannot occur in UTF-8, so the text is refused although its JSON structure is
    // complete.
    EXPECT_FALSE(json::parse("{\"a\":\"\xFF\"}"));
    const auto error = json::parse("");
    ASSERT_FALSE(error);
    // The message must not carry the JSON library's own exception prefix.
    EXPECT_EQ(error.error().message.find("[json.exception"), std::string::npos);
}

TEST(JsonRecord, WritersKeepMemberOrderInBothForms) {
    Book book;
    book.title = "Müller \"Q\"\n\x01";
    book.people.push_back(Person{"z", "Ärger", "", true, {}});
    const json::Value value = json::write(book);
    // Members that still hold their defaults are written too, such as the empty note and locked.
    // The keys follow the layout, not the alphabet: title comes before people, and locked comes
    // last.
    EXPECT_EQ(json::to_compact_text(value),
              "{\"title\":\"Müller \\\"Q\\\"\\n\\u0001\",\"people\":[{\"id\":\"z\",\"name\":\"Ärger\",\"note\":\"\","
              "\"active\":true,\"tags\":[]}],\"options\":{\"mode\":\"standard\",\"profile\":\"office\"},"
              "\"locked\":false}");
    // The indented form uses two spaces for each level, and an empty list stays on one line as [].
    EXPECT_EQ(json::to_indented_text(value),
              "{\n"
              "  \"title\": \"Müller \\\"Q\\\"\\n\\u0001\",\n"
              "  \"people\": [\n"
              "    {\n"
              "      \"id\": \"z\",\n"
              "      \"name\": \"Ärger\",\n"
              "      \"note\": \"\",\n"
              "      \"active\": true,\n"
              "      \"tags\": []\n"
              "    }\n"
              "  ],\n"
              "  \"options\": {\n"
              "    \"mode\": \"standard\",\n"
              "    \"profile\": \"office\"\n"
              "  },\n"
              "  \"locked\": false\n"
              "}");
    // What was written reads back as the same record.
    auto again = read_book(json::to_indented_text(value));
    ASSERT_TRUE(again);
    EXPECT_EQ(again->title, book.title);
    EXPECT_EQ(again->people[0].name, "Ärger");
}
