/*
 * Pins down how JSON text becomes a DocumentForm, both from an object with named keys and from an
 * array read by position, and which exact message comes back when it does not. Small builders glue
 * the input together: person_json makes one authorised person, form_json puts a list of them
 * beside a fixed principal. The text then passes through read_form, which parses first and maps to
 * the struct second, so a failure in either step arrives as the same kind of Result. error_of
 * reduces that Result to a message for the table of failing inputs.
 */
#include <gtest/gtest.h>

#include "documents/document_form.hpp"

using namespace kavelo;

namespace {

// A complete principal shared by the object-form cases, so that a failure there comes from the
// part a case varies.
const char* const principal_json =
    R"({"titel":"","geschlecht":"weiblich","vorname":"Anna","nachname":"Muster","geburtsdatum":"01.02.1950",)"
    R"("adresse":"Hauptstraße 1","ort":"4600 Wels","staat":"Österreich","rawText":"Anna Muster, geb. 1.2.1950"})";

// The extra text lands just before the closing brace and therefore has to be empty or start with a
// comma. With an empty one the person has neither customRelation nor priority.
std::string person_json(const std::string& extra) {
    return R"({"rolle":"Bevollmächtigte Person","titel":"","geschlecht":"männlich","vorname":"Max",)"
           R"("nachname":"Muster","geburtsdatum":"","adresse":"","ort":"","staat":"Österreich",)"
           R"("relationCode":"spouse_male","rawText":"x")" +
           extra + "}";
}

// The default extra supplies the required createPdf. A caller that passes its own replaces it, and
// so has to bring createPdf along unless an earlier error or the missing field itself is what the
// case is after.
std::string form_json(const std::string& people, const std::string& extra = R"(,"createPdf":false)") {
    // Wrapped in std::string because principal_json is a plain pointer, and two character pointers
    // cannot be added.
    return std::string(R"({"documentTitle":"Vorsorgevollmacht","sourceText":"","principal":)") + principal_json +
           R"(,"authorizedPeople":)" + people + extra + "}";
}

// The parsed value and the form are different Result types, so a parse error is moved out and
// handed on; the value is dereferenced only after that check.
Result<DocumentForm> read_form(const std::string& text) {
    auto value = json::parse(text);
    if (!value) return std::move(value).take_error();
    return json::read<DocumentForm>(*value);
}

// A text that reads without error yields a marker instead of an empty string, so a case that is
// wrongly accepted shows up as a plain mismatch in the table.
std::string error_of(const std::string& text) {
    auto form = read_form(text);
    return form ? "(no error)" : form.error().message;
}

}  // namespace

// The four people differ only in priority: absent and null both give nullopt, while 0 and 255, the
// two ends of the u8 range, are kept as numbers.
TEST(DocumentForm, ReadsThePageFormWithDefaultsAndUnknownKeys) {
    auto form = read_form(form_json("[" + person_json("") + "," + person_json(R"(,"priority":null)") + "," +
                                    person_json(R"(,"priority":0)") + "," + person_json(R"(,"priority":255)") + "]"));
    ASSERT_TRUE(form) << form.error().message;
    EXPECT_EQ(form->documentTitle, "Vorsorgevollmacht");
    EXPECT_EQ(form->notar, "");
    EXPECT_EQ(form->notarId, "");
    EXPECT_EQ(form->representedNotarId, "");
    // Unlike the notar texts above, which become empty when their key is absent, this one stays
    // without a value.
    EXPECT_FALSE(form->notarIntro.has_value());
    EXPECT_EQ(form->principal.nachname, "Muster");
    EXPECT_EQ(form->principal.adresse, "Hauptstraße 1");
    ASSERT_EQ(form->authorizedPeople.size(), 4u);
    EXPECT_EQ(form->authorizedPeople[0].relationCode, "spouse_male");
    EXPECT_EQ(form->authorizedPeople[0].customRelation, "");
    EXPECT_EQ(form->authorizedPeople[0].priority, std::nullopt);
    EXPECT_EQ(form->authorizedPeople[1].priority, std::nullopt);
    EXPECT_EQ(form->authorizedPeople[2].priority, std::optional<std::uint8_t>(0));
    EXPECT_EQ(form->authorizedPeople[3].priority, std::optional<std::uint8_t>(255));
}

// By position the form is title, source text, notar, two notar ids, principal, people and
// createPdf. An authorised person starts with rolle, followed by the eight elements of a
// principal.
TEST(DocumentForm, ArrayFormsAndTextsAsSent) {
    // An authorised person of nine texts takes the defaults of the last three.
    auto form = read_form(
        R"(["  Vorsorgevollmacht ","Text","Notar","id-1","id-2",["Mag.","divers"," Kim","Muster","","","",""],)"
        R"([["Ersatzbevollmächtigte Person","","weiblich","Eva","Muster","","","",""]],true])");
    ASSERT_TRUE(form) << form.error().message;
    // Blanks at both ends survive, so any trimming is left to whoever uses the title.
    EXPECT_EQ(form->documentTitle, "  Vorsorgevollmacht ");
    EXPECT_EQ(form->notarId, "id-1");
    EXPECT_EQ(form->representedNotarId, "id-2");
    EXPECT_EQ(form->principal.geschlecht, "divers");
    EXPECT_EQ(form->principal.vorname, " Kim");
    ASSERT_EQ(form->authorizedPeople.size(), 1u);
    EXPECT_EQ(form->authorizedPeople[0].rolle, "Ersatzbevollmächtigte Person");
    EXPECT_EQ(form->authorizedPeople[0].relationCode, "");
    EXPECT_EQ(form->authorizedPeople[0].customRelation, "");
    EXPECT_FALSE(form->authorizedPeople[0].priority.has_value());
    EXPECT_TRUE(form->createPdf);

    // A form without authorised people is still readable; the reader sets no minimum.
    auto empty_people = read_form(form_json("[]"));
    ASSERT_TRUE(empty_people);
    EXPECT_TRUE(empty_people->authorizedPeople.empty());
}

TEST(DocumentForm, ReaderErrorTexts) {
    // Nine elements without brackets, so that a case can append the optional tenth to twelfth, or
    // one too many.
    const std::string nine = R"("r","","weiblich","Eva","Muster","","","","")";
    // Exactly the eight elements a principal needs, brackets included.
    const std::string person8 = R"(["","","","","","","",""])";
    struct Case {
        std::string json;
        std::string error;
    };
    // A length error names the first position that has no default. ["V",""] reports 5, not 2,
    // because positions 2 to 4 fall back to empty texts and the principal at 5 is required. Too
    // many elements report the full count: nine texts plus four more give 13 where a person holds
    // 12. Null is accepted for priority but refused for notar and customRelation, which may only
    // be left out.
    const Case cases[] = {
        {form_json("[" + person_json(R"(,"priority":256)") + "]"), "invalid value: integer `256`, expected u8"},
        {form_json("[" + person_json(R"(,"priority":-1)") + "]"), "invalid value: integer `-1`, expected u8"},
        {form_json("[" + person_json(R"(,"priority":1.5)") + "]"), "invalid type: floating point `1.5`, expected u8"},
        {form_json("[" + person_json(R"(,"priority":"1")") + "]"), "invalid type: string \"1\", expected u8"},
        {form_json("[]", R"(,"createPdf":false,"notar":null)"), "invalid type: null, expected a string"},
        {form_json("[" + person_json(R"(,"customRelation":null)") + "]"), "invalid type: null, expected a string"},
        {form_json("[]", ""), "missing field `createPdf`"},
        {R"({"documentTitle":"V","principal":)" + std::string(principal_json) + R"(,"authorizedPeople":[]})",
         "missing field `sourceText`"},
        {R"({"createPdf":true})", "missing field `documentTitle`"},
        {form_json("[]", R"(,"createPdf":"nein")"), "invalid type: string \"nein\", expected a boolean"},
        {form_json("{}"), "invalid type: map, expected a sequence"},
        {form_json("[5]"), "invalid type: integer `5`, expected struct AuthorizedPerson"},
        {R"({"documentTitle":"V","sourceText":"","principal":"Anna","authorizedPeople":[],"createPdf":false})",
         "invalid type: string \"Anna\", expected struct PersonDetails"},
        {R"({"documentTitle":"V","sourceText":"","principal":{"titel":""},"authorizedPeople":[],"createPdf":false})",
         "missing field `geschlecht`"},
        {"null", "invalid type: null, expected struct DocumentForm"},
        // Array forms: the position of the first missing required element.
        {"[]", "invalid length 0, expected struct DocumentForm with 8 elements"},
        {R"(["V"])", "invalid length 1, expected struct DocumentForm with 8 elements"},
        {R"(["V",""])", "invalid length 5, expected struct DocumentForm with 8 elements"},
        {R"(["V","","n","i"])", "invalid length 5, expected struct DocumentForm with 8 elements"},
        {R"(["V","","n","i","r",)" + person8 + "]", "invalid length 6, expected struct DocumentForm with 8 elements"},
        {R"(["V","","n","i","r",)" + person8 + ",[]]",
         "invalid length 7, expected struct DocumentForm with 8 elements"},
        {R"(["V","","n","i","r",)" + person8 + ",[],false,1]", "invalid length 9, expected fewer elements in array"},
        {R"(["V","","n","i","r",["","",""],[],false])",
         "invalid length 3, expected struct PersonDetails with 8 elements"},
        {R"(["V","","n","i","r",["","","","","","","","",""],[],false])",
         "invalid length 9, expected fewer elements in array"},
        {form_json(R"([["r","","weiblich","Eva","Muster","","",""]])"),
         "invalid length 8, expected struct AuthorizedPerson with 12 elements"},
        {form_json("[[" + nine + R"(,"child_female","",1,"x"]])"), "invalid length 13, expected fewer elements in array"},
        {form_json("[[" + nine + R"(,"child_female","",300]])"), "invalid value: integer `300`, expected u8"},
    };
    // The input is printed with a mismatch, since the loop gives no other hint which case failed.
    for (const auto& c : cases) EXPECT_EQ(error_of(c.json), c.error) << c.json;

    // The full twelve elements, the counterpart to the cases above with 8 and 13.
    auto ranked = read_form(form_json("[[" + nine + R"(,"child_female","Enkelin",2]])"));
    ASSERT_TRUE(ranked) << ranked.error().message;
    EXPECT_EQ(ranked->authorizedPeople[0].customRelation, "Enkelin");
    EXPECT_EQ(ranked->authorizedPeople[0].priority, std::optional<std::uint8_t>(2));
}
