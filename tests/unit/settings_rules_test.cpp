/*
 * Pins the rules for settings data: cleaning names and genders, tidying lists of relations and
 * notaries, seeding the core notaries, checking substitutes, and reading records from JSON.
 * Validation answers bad input with an error, while normalisation drops, fills in or corrects
 * entries and returns a usable list. Expected texts are compared in full, so a changed wording
 * fails just as a changed rule does.
 */
#include <gtest/gtest.h>

#include "settings/core_notaries.hpp"
#include "settings/notary_commands.hpp"
#include "settings/relations.hpp"
#include "settings/settings_records.hpp"
#include "settings/settings_store.hpp"

using namespace kavelo;

namespace {

// Folds success and failure into one string so that a single EXPECT_EQ covers both; the prefix
// tells an error text from a value.
std::string outcome(const Result<std::string>& result) { return result ? result.value() : "ERROR " + result.error().message; }

std::vector<std::string> names(const std::vector<RelationEntry>& relations) {
    std::vector<std::string> out;
    for (const auto& entry : relations) out.push_back(entry.name);
    return out;
}

// The braces fill Notar by position. titel and zusatz stay empty, and a test that needs them sets
// them afterwards.
Notar notary(std::string id, std::string first, std::string last, bool substitute = false,
             std::vector<std::string> represented = {}) {
    return Notar{std::move(id), "", std::move(first), std::move(last), "", substitute, std::move(represented)};
}

}  // namespace

TEST(Relations, NameAndGenderChecks) {
    // The newline inside is removed without a blank in its place, so the two words join.
    EXPECT_EQ(outcome(validate_relation_name("  Nichte\nzweiten Grades ")), "Nichtezweiten Grades");
    EXPECT_EQ(outcome(validate_relation_name("Cousine \x01")), "Cousine ");  // trimmed first, then cleaned
    EXPECT_EQ(outcome(validate_relation_name(" \t ")), "ERROR Relation ist erforderlich.");
    // Nothing is left of these control characters, so the check for an empty name has to come
    // after the cleaning and not just after the trimming.
    EXPECT_EQ(outcome(validate_relation_name("\x01\x7f\u0085")), "ERROR Relation ist erforderlich.");
    EXPECT_EQ(outcome(validate_relation_name("\u0090Tante")), "Tante");

    EXPECT_EQ(outcome(validate_gender("  weiblich\u00A0")), "weiblich");
    EXPECT_EQ(outcome(validate_gender("männlich")), "männlich");
    // After trimming the match is exact: a capital letter is refused, and so is ae in place of the
    // umlaut.
    for (const char* bad : {"Weiblich", "", "divers", "maennlich"}) {
        EXPECT_EQ(outcome(validate_gender(bad)), "ERROR Grammatikalisches Geschlecht ist ungültig.") << bad;
    }
}

TEST(Relations, NormalisationKeepsFirstOfAsciiCaseDuplicates) {
    // ONKEL falls to the earlier Onkel, as they differ only in ASCII case, while Ärztin and ärztin
    // both stay because Ä is not folded. The last entry goes since its name is blank after
    // trimming.
    const auto normalized = normalize_relations({
        {"a", "Onkel", "männlich"},
        {"b", "ONKEL", "weiblich"},
        {"c", "Ärztin", "weiblich"},
        {"d", "ärztin", "weiblich"},
        {"  ", "Neffe", "irgendwas"},
        {"a", " Tante ", "weiblich"},
        {"e", " \n", "weiblich"},
    });
    EXPECT_EQ(names(normalized), (std::vector<std::string>{"Onkel", "Ärztin", "ärztin", "Neffe", "Tante"}));
    // The unknown gender "irgendwas" becomes weiblich, and the blank id is replaced by a new one
    // of 36 characters, the length of a UUID as text.
    EXPECT_EQ(normalized[3].gender, "weiblich");
    EXPECT_EQ(normalized[3].id.size(), 36u);
    EXPECT_EQ(normalized[4].id, "a");  // duplicate ids stay

    // An empty list and a list whose entries all fall away are treated alike: both give the ten
    // built-in relations.
    for (const auto& fallback : {std::vector<RelationEntry>{}, std::vector<RelationEntry>{{"x", "  ", "weiblich"}}}) {
        const auto defaults = normalize_relations(fallback);
        ASSERT_EQ(defaults.size(), 10u);
        EXPECT_EQ(defaults[0].id, "spouse_male");
        EXPECT_EQ(defaults[9].id, "partner_female");
        EXPECT_EQ(defaults[9].name, "Lebenspartnerin");
    }
}

TEST(CoreNotaries, ExampleNotariesAndSeeding) {
    // The last name is compared as a whole, without outer blanks and without regard to case, so
    // MUSTERFRAU counts and Musterfrauhuber does not.
    EXPECT_TRUE(is_example_notary(notary("1", "Erika", "  MUSTERFRAU ")));
    EXPECT_TRUE(is_example_notary(notary("1", "Max", "Beispiel")));
    EXPECT_FALSE(is_example_notary(notary("1", "Erika", "Musterfrauhuber")));

    std::vector<Notar> empty;
    seed_core_notaries(empty);
    ASSERT_EQ(empty.size(), 3u);
    // The substitute refers to the other two by id, so their ids must be settled before this list
    // is filled.
    EXPECT_EQ(empty[2].substitutesFor, (std::vector<std::string>{empty[0].id, empty[1].id}));
    EXPECT_TRUE(empty[2].isSubstitute);
    EXPECT_EQ(empty[2].zusatz, "Master of Laws");
    EXPECT_EQ(empty[0].titel, "Magister");
    EXPECT_NE(empty[0].id, empty[1].id);

    // An existing first core notary keeps id, names and position.
    std::vector<Notar> existing = {notary("keep", "X", "Other"), empty[0]};
    // Different blanks and capitals must not prevent the match. Two entries plus the two missing
    // core notaries make four; without the match there would be five.
    existing[1].id = "core-1";
    existing[1].vorname = " ANDREAS ";
    existing[1].zusatz = "MBA";
    seed_core_notaries(existing);
    ASSERT_EQ(existing.size(), 4u);
    EXPECT_EQ(existing[1].id, "core-1");
    EXPECT_EQ(existing[1].vorname, " ANDREAS ");
    // Unlike the names, zusatz is not kept: MBA is overwritten.
    EXPECT_EQ(existing[1].zusatz, "");
    // The new substitute points at core-1, the id already in the list, and not at a fresh one.
    EXPECT_EQ(existing[3].substitutesFor, (std::vector<std::string>{"core-1", existing[2].id}));
}

TEST(Notaries, SubstituteRulesAndNormalisation) {
    const std::vector<Notar> sound = {notary("n1", "A", "Eins"), notary("s", "B", "Zwei", true, {"n1"})};
    EXPECT_TRUE(check_substitute_assignments(sound));
    // In turn: nobody represented, the substitute itself beside a valid id, an unknown id, and
    // another substitute. The second case shows that one bad id is enough, even next to a good
    // one.
    const std::vector<std::vector<Notar>> broken = {
        {notary("n1", "A", "Eins"), notary("s", "B", "Zwei", true, {})},
        {notary("n1", "A", "Eins"), notary("s", "B", "Zwei", true, {"n1", "s"})},
        {notary("n1", "A", "Eins"), notary("s", "B", "Zwei", true, {"gone"})},
        {notary("n1", "A", "Eins"), notary("s2", "C", "Drei", true, {"n1"}), notary("s", "B", "Zwei", true, {"s2"})},
    };
    for (const auto& list : broken) {
        auto checked = check_substitute_assignments(list);
        ASSERT_FALSE(checked);
        EXPECT_EQ(checked.error().message,
                  "Bitte ordnen Sie dem Substituten mindestens einen vorhandenen normalen Notar zu.");
    }
    // Both s2 and s are substitutes, which leaves n1; the optional second argument excludes an id,
    // and without n1 nothing remains.
    EXPECT_EQ(normal_notary_ids(broken[3]), std::vector<std::string>{"n1"});
    EXPECT_TRUE(normal_notary_ids(broken[3], std::string_view("n1")).empty());

    // This entry is dropped for its blank last name. The blank id is not the reason, as the third
    // entry has an empty one and stays.
    Notar blank_id = notary(" ", " Eva ", "  ");
    Notar kept = notary("k", " Eva\u2003", " Huber ", true, {"gone"});
    kept.titel = "   ";
    const auto normalized = normalize_notaries({blank_id, kept, notary("", "x", "Neu")});
    ASSERT_EQ(normalized.size(), 2u);
    EXPECT_EQ(normalized[0].vorname, "Eva");
    EXPECT_EQ(normalized[0].nachname, "Huber");
    EXPECT_EQ(normalized[0].titel, "");
    // The unknown id survives normalisation; finding it is the task of
    // check_substitute_assignments.
    EXPECT_EQ(normalized[0].substitutesFor, std::vector<std::string>{"gone"});
    EXPECT_EQ(normalized[1].id.size(), 36u);
}

TEST(SettingsRecords, ArgumentRecordTexts) {
    struct Case {
        const char* json;
        const char* error;
    };
    // The parsed value is used without a check, so each case must be well-formed JSON; only the
    // step from JSON to the record may fail.
    const auto read_input = [](const char* text) {
        auto value = json::parse(text);
        auto input = json::read<NotarInput>(*value);
        return input ? std::string("ok") : input.error().message;
    };
    // A record can be an array read by position or an object read by name. Three of the six
    // elements are enough, so the others have defaults, yet an explicit null is not taken as
    // absent.
    const Case notar_cases[] = {
        {R"(["Mag.","Eva","Huber"])", "ok"},
        {R"(["Mag.","Eva"])", "invalid length 2, expected struct NotarInput with 6 elements"},
        {R"(["","Eva","Huber","",false,[],1])", "invalid length 7, expected fewer elements in array"},
        {R"({"id":"x","vorname":"Eva","nachname":"Huber"})", "missing field `titel`"},
        {R"({"titel":"","vorname":"Eva","nachname":"Huber","isSubstitute":null})", "invalid type: null, expected a boolean"},
    };
    for (const auto& c : notar_cases) EXPECT_EQ(read_input(c.json), c.error) << c.json;

    auto relation = json::read<RelationInput>(*json::parse(R"(["Onkel"])"));
    ASSERT_FALSE(relation);
    EXPECT_EQ(relation.error().message, "invalid length 1, expected struct RelationInput with 2 elements");
    auto entry = json::read<RelationEntry>(*json::parse(R"(["a","Onkel"])"));
    ASSERT_FALSE(entry);
    EXPECT_EQ(entry.error().message, "invalid length 2, expected struct RelationEntry with 3 elements");

    auto defaults = json::read<Settings>(*json::parse(R"({"integrations":{"pdfTextSignatureApp":"x"}})"));
    ASSERT_TRUE(defaults);
    // Fields that are absent take their defaults even inside a nested object that is present, and
    // the given field keeps its value.
    EXPECT_EQ(defaults->integrations.documentTextProfile, "kanzleiRoles");
    EXPECT_EQ(defaults->integrations.pdfTextSignatureApp, "x");
}
