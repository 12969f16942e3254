/*
 * Checks how authorized persons are put in order and how German phrases about them are worded. The
 * first tests cover the sorting and the split into relation groups, and the later ones cover the
 * possessive phrases, the enumerations and the list lines built on that order. Fixtures are built
 * in memory, and most expected texts are whole German phrases, so a change to one case ending,
 * comma or conjunction shows up as a failure. Results of the ordering and grouping are pointers to
 * persons, which is why the lists they come from are kept in named variables while the names are
 * read.
 */
#include <gtest/gtest.h>

#include "deed_fixtures.hpp"
#include "documents/person_order.hpp"

using namespace kavelo;
using namespace kavelo::testing;

namespace {

// Three principals of different geschlecht, because the possessive in every phrase depends on the
// principal and not on the person named. The third tells "not male" apart from "female": a check
// for "weiblich" alone would pass with the other two.
const PersonDetails her = principal_person({"weiblich", "Maria", "Muster", ""});
const PersonDetails him = principal_person({"männlich", "Karl", "Muster", ""});
const PersonDetails kim = principal_person({"divers", "Kim", "Muster", ""});

// The relation code and geschlecht are separate arguments, so a test can make them disagree. The
// default surname is given in normal case, while the expected phrases show it in capitals.
AuthorizedPerson relative(const std::string& code, const std::string& geschlecht, const std::string& vorname,
                          std::optional<std::uint8_t> priority = std::nullopt, const std::string& custom = "",
                          const std::string& nachname = "Mustermann") {
    return authorized_person(code, {geschlecht, vorname, nachname, ""}, priority, custom);
}

// Copies the names out of the pointers, so a failed comparison prints readable names instead of
// addresses.
std::vector<std::string> first_names(const PersonRefs& persons) {
    std::vector<std::string> names;
    for (const AuthorizedPerson* person : persons) names.push_back(person->vorname);
    return names;
}

using Names = std::vector<std::string>;

// Takes the person by value: the caller's object keeps its own priority, and the same fixture can
// appear ranked in one list and unranked in another.
AuthorizedPerson ranked(AuthorizedPerson person, std::uint8_t rank) {
    person.priority = rank;
    return person;
}

}  // namespace

// The keys apply in turn: a lower rank comes first, persons without a rank follow, then the
// relation group decides, and the position in the list settles what is left.
TEST(PersonOrder, RankThenRelationGroupThenListPosition) {
    const AuthorizedPerson daughter = relative("child_female", "weiblich", "Eva");
    const AuthorizedPerson husband = relative("spouse_male", "männlich", "Max");
    const AuthorizedPerson brother = relative("sibling_male", "männlich", "Paul");
    EXPECT_EQ(first_names(ordered_authorized_persons({})), Names{});
    const std::vector<AuthorizedPerson> unranked = {daughter, husband, brother};
    EXPECT_EQ(first_names(ordered_authorized_persons(unranked)), (Names{"Max", "Eva", "Paul"}));
    const std::vector<AuthorizedPerson> two_ranked = {ranked(daughter, 2), husband, ranked(brother, 1)};
    // The brother has rank 1 and the daughter rank 2, so both come before the unranked husband,
    // although his group would otherwise put him first.
    EXPECT_EQ(first_names(ordered_authorized_persons(two_ranked)), (Names{"Paul", "Eva", "Max"}));
    // Equal keys keep the list order; spouses and partners share one group;
    // rank 255 sorts like no rank.
    const std::vector<AuthorizedPerson> ties = {
        relative("child_male", "männlich", "C1"), relative("partner_female", "weiblich", "P"),
        relative("child_female", "weiblich", "C2"), relative("spouse_male", "männlich", "S"),
        relative("custom", "männlich", "X", 255, "Neffe"), relative("parent_male", "männlich", "V", 255)};
    // P stands before S only because it is earlier in the list, and C1 before C2 likewise. V comes
    // before X although X is listed first: both have rank 255, so the group decides, and parents
    // precede free relations.
    EXPECT_EQ(first_names(ordered_authorized_persons(ties)), (Names{"P", "S", "C1", "C2", "V", "X"}));
    // The numbers are list positions. The husband at 5 still precedes the daughter at 0, because
    // the group is compared before the position.
    EXPECT_TRUE(relation_order(husband, 5, daughter, 0));
    EXPECT_FALSE(relation_order(daughter, 0, husband, 5));
    EXPECT_TRUE(relation_order(ranked(brother, 3), 9, husband, 0));
    // A person never precedes itself; a comparison used for sorting must be strict, or the sort
    // has undefined behaviour.
    EXPECT_FALSE(relation_order(husband, 1, husband, 1));
}

// There is room for one spouse only. Two persons qualify here, and the one with rank 1 wins over
// the partner listed first; the partner moves to the others instead of being dropped. An unknown
// relation code ends up there too.
TEST(PersonOrder, GroupsBySpouseChildrenParentsSiblingsOthers) {
    const std::vector<AuthorizedPerson> persons = {
        relative("partner_male", "männlich", "Partner"), relative("sibling_female", "weiblich", "Schwester"),
        relative("spouse_male", "männlich", "Ehemann", 1), relative("custom", "männlich", "Neffe", std::nullopt, "Neffe"),
        relative("parent_female", "weiblich", "Mutter"), relative("child_male", "männlich", "Sohn"),
        relative("unknown", "weiblich", "Fremd")};
    const RelationGroups groups = group_authorized_persons(persons);
    // Stops the test on a null spouse, since the next line dereferences the pointer.
    ASSERT_NE(groups.spouse, nullptr);
    EXPECT_EQ(groups.spouse->vorname, "Ehemann");
    EXPECT_EQ(first_names(groups.children), Names{"Sohn"});
    EXPECT_EQ(first_names(groups.parents), Names{"Mutter"});
    EXPECT_EQ(first_names(groups.siblings), Names{"Schwester"});
    EXPECT_EQ(first_names(groups.others), (Names{"Partner", "Neffe", "Fremd"}));
    EXPECT_EQ(group_authorized_persons({}).spouse, nullptr);
}

TEST(PersonOrder, PossessivesByPrincipalPersonAndCase) {
    struct Case {
        const PersonDetails* principal;
        AuthorizedPerson person;
        GrammaticalCase grammatical_case;
        const char* reference;
    };
    // Each phrase has two parts that change independently. The possessive takes its stem from the
    // principal (sein or ihr) and its ending from the case and the gender of the relation word:
    // sein, seinen, seinem Sohn. The salutation follows the person's own geschlecht, with Herr
    // becoming Herrn in the accusative and dative, and "divers" getting none. A free relation's
    // label is trimmed, so one of blanks only counts as missing.
    const Case cases[] = {
        {&him, relative("child_male", "männlich", "Max"), GrammaticalCase::Nominative, "sein Sohn, Herr Max MUSTERMANN"},
        {&him, relative("child_male", "männlich", "Max"), GrammaticalCase::Accusative, "seinen Sohn, Herrn Max MUSTERMANN"},
        {&him, relative("child_male", "männlich", "Max"), GrammaticalCase::Dative, "seinem Sohn, Herrn Max MUSTERMANN"},
        {&him, relative("child_female", "weiblich", "Anna"), GrammaticalCase::Nominative, "seine Tochter, Frau Anna MUSTERMANN"},
        {&him, relative("child_female", "weiblich", "Anna"), GrammaticalCase::Accusative, "seine Tochter, Frau Anna MUSTERMANN"},
        {&him, relative("child_female", "weiblich", "Anna"), GrammaticalCase::Dative, "seiner Tochter, Frau Anna MUSTERMANN"},
        {&her, relative("spouse_male", "männlich", "Max"), GrammaticalCase::Nominative, "ihr Ehemann, Herr Max MUSTERMANN"},
        {&her, relative("spouse_male", "männlich", "Max"), GrammaticalCase::Accusative, "ihren Ehemann, Herrn Max MUSTERMANN"},
        {&her, relative("spouse_male", "männlich", "Max"), GrammaticalCase::Dative, "ihrem Ehemann, Herrn Max MUSTERMANN"},
        {&her, relative("sibling_female", "weiblich", "Lea"), GrammaticalCase::Nominative, "ihre Schwester, Frau Lea MUSTERMANN"},
        {&her, relative("sibling_female", "weiblich", "Lea"), GrammaticalCase::Accusative, "ihre Schwester, Frau Lea MUSTERMANN"},
        {&her, relative("sibling_female", "weiblich", "Lea"), GrammaticalCase::Dative, "ihrer Schwester, Frau Lea MUSTERMANN"},
        // The relation code fixes the word gender, whatever geschlecht says.
        {&her, relative("parent_male", "weiblich", "Jo"), GrammaticalCase::Dative, "ihrem Vater, Frau Jo MUSTERMANN"},
        // A principal who is not exactly "männlich" takes the "ihr" forms.
        {&kim, relative("partner_female", "weiblich", "Lea"), GrammaticalCase::Dative, "ihrer Lebenspartnerin, Frau Lea MUSTERMANN"},
        // Free relations: male only for "männlich"; no label, name alone.
        {&her, relative("custom", "divers", "Lea", std::nullopt, "Nichte", "Beispiel"), GrammaticalCase::Dative, "ihrer Nichte, Lea BEISPIEL"},
        {&him, relative("custom", "männlich", "Tim", std::nullopt, " Neffe "), GrammaticalCase::Accusative, "seinen Neffe, Herrn Tim MUSTERMANN"},
        {&him, relative("custom", "männlich", "Tim", std::nullopt, "  "), GrammaticalCase::Dative, "Herrn Tim MUSTERMANN"},
    };
    // The expected phrase is also the failure message, which identifies the row.
    for (const auto& c : cases) {
        EXPECT_EQ(person_reference(*c.principal, c.person, c.grammatical_case), c.reference) << c.reference;
    }
}

TEST(PersonOrder, EnumerationsOfGroups) {
    const std::vector<AuthorizedPerson> family = {
        relative("sibling_female", "weiblich", "Lea", std::nullopt, "", "Beispiel"),
        relative("child_female", "weiblich", "Eva"), relative("spouse_male", "männlich", "Max"),
        relative("child_male", "männlich", "Jonas")};
    // The spouse, the children and the sister make three entries: a comma separates the first two
    // and the given conjunction precedes the last. Two children share one possessive and a plural
    // word, while the only sibling keeps her own relation word.
    EXPECT_EQ(enumerate_authorized_persons(her, family, GrammaticalCase::Nominative, "und"),
              "ihr Ehemann, Herr Max MUSTERMANN, ihre Kinder, Frau Eva MUSTERMANN und Herr Jonas MUSTERMANN und ihre "
              "Schwester, Frau Lea BEISPIEL");
    // "sowie" replaces the conjunction between entries only; the two names inside the children's
    // entry are still joined by "und".
    EXPECT_EQ(enumerate_authorized_persons(him, family, GrammaticalCase::Dative, "sowie"),
              "seinem Ehemann, Herrn Max MUSTERMANN, seinen Kindern, Frau Eva MUSTERMANN und Herrn Jonas MUSTERMANN "
              "sowie seiner Schwester, Frau Lea BEISPIEL");

    // Mother and father form one entry; a father alone or two fathers do not.
    const std::vector<AuthorizedPerson> parents = {relative("parent_male", "männlich", "Georg"),
                                                   relative("parent_female", "weiblich", "Hanna")};
    EXPECT_EQ(enumerate_authorized_persons(her, parents, GrammaticalCase::Nominative, "und"),
              "ihre Eltern, Herr Georg MUSTERMANN und Frau Hanna MUSTERMANN");
    // Two parents of the same gender stay separate entries, each with its own possessive, so the
    // given conjunction "oder" stands between them.
    const std::vector<AuthorizedPerson> fathers = {relative("parent_male", "männlich", "Georg"),
                                                   relative("parent_male", "männlich", "Franz")};
    EXPECT_EQ(enumerate_authorized_persons(him, fathers, GrammaticalCase::Accusative, "oder"),
              "seinen Vater, Herrn Georg MUSTERMANN oder seinen Vater, Herrn Franz MUSTERMANN");

    // Siblings in the dative; a second spouse-like person comes after them.
    const std::vector<AuthorizedPerson> siblings = {
        relative("partner_female", "weiblich", "Ida"), relative("sibling_male", "männlich", "Paul"),
        relative("spouse_female", "weiblich", "Rosa"), relative("sibling_female", "weiblich", "Lea")};
    // Calls the group wording directly with the principal's geschlecht as a string. The dative
    // changes the plural word as well: Geschwister becomes Geschwistern.
    EXPECT_EQ(group_reference("männlich", {&siblings[1], &siblings[3]}, GrammaticalCase::Dative, RelationGroup::Siblings),
              "seinen Geschwistern, Herrn Paul MUSTERMANN und Frau Lea MUSTERMANN");
    // Neither spouse-like person has a rank, so the first in the list takes the spouse's place.
    // The other goes to the remaining persons at the end but keeps her own relation word.
    EXPECT_EQ(enumerate_authorized_persons(him, siblings, GrammaticalCase::Nominative, "und"),
              "seine Lebenspartnerin, Frau Ida MUSTERMANN, seine Geschwister, Herr Paul MUSTERMANN und Frau Lea "
              "MUSTERMANN und seine Ehegattin, Frau Rosa MUSTERMANN");
    // An empty list gives an empty text, without a stray conjunction.
    EXPECT_EQ(enumerate_authorized_persons(her, {}, GrammaticalCase::Nominative, "und"), "");
}

TEST(PersonOrder, EnumerationWithRepresentationOrder) {
    const AuthorizedPerson husband = relative("spouse_male", "männlich", "Max");
    const AuthorizedPerson son = relative("child_male", "männlich", "Jonas");
    const AuthorizedPerson daughter = relative("child_female", "weiblich", "Eva");
    const AuthorizedPerson sister = relative("sibling_female", "weiblich", "Lea");
    struct Case {
        std::vector<AuthorizedPerson> persons;
        GrammaticalCase grammatical_case;
        const char* text;
    };
    // In the ranked wording every person is an entry of their own, and in the dative each gets its
    // own "von" and the second of two reads "erst hilfsweise". In the plain enumeration a single
    // "von" stands before the whole text, and children are grouped again.
    const Case cases[] = {
        {{ranked(son, 2), ranked(husband, 1)}, GrammaticalCase::Dative,
         "primär von ihrem Ehemann, Herrn Max MUSTERMANN und erst hilfsweise von ihrem Sohn, Herrn Jonas MUSTERMANN"},
        {{ranked(son, 2), ranked(husband, 1)}, GrammaticalCase::Accusative,
         "primär ihren Ehemann, Herrn Max MUSTERMANN und hilfsweise ihren Sohn, Herrn Jonas MUSTERMANN"},
        // One rank among three: all three are named, the ranked one first.
        {{husband, son, ranked(sister, 1)}, GrammaticalCase::Dative,
         "primär von ihrer Schwester, Frau Lea MUSTERMANN, sekundär von ihrem Ehemann, Herrn Max MUSTERMANN und "
         "tertiär von ihrem Sohn, Herrn Jonas MUSTERMANN"},
        {{husband, son, ranked(sister, 1)}, GrammaticalCase::Accusative,
         "primär ihre Schwester, Frau Lea MUSTERMANN, sekundär ihren Ehemann, Herrn Max MUSTERMANN und tertiär ihren "
         "Sohn, Herrn Jonas MUSTERMANN"},
        // Four ranked persons: only the first two in the order appear.
        {{ranked(husband, 4), ranked(son, 3), ranked(daughter, 2), ranked(sister, 1)}, GrammaticalCase::Dative,
         "primär von ihrer Schwester, Frau Lea MUSTERMANN und erst hilfsweise von ihrer Tochter, Frau Eva MUSTERMANN"},
        {{ranked(husband, 4), ranked(son, 3), ranked(daughter, 2), ranked(sister, 1)}, GrammaticalCase::Nominative,
         "primär ihre Schwester, Frau Lea MUSTERMANN und hilfsweise ihre Tochter, Frau Eva MUSTERMANN"},
        // A single ranked person, and persons without ranks: the plain enumeration with "oder".
        {{ranked(husband, 1)}, GrammaticalCase::Dative, "von ihrem Ehemann, Herrn Max MUSTERMANN"},
        {{son, husband, daughter}, GrammaticalCase::Dative,
         "von ihrem Ehemann, Herrn Max MUSTERMANN oder ihren Kindern, Herrn Jonas MUSTERMANN und Frau Eva MUSTERMANN"},
        {{son, sister}, GrammaticalCase::Accusative,
         "ihren Sohn, Herrn Jonas MUSTERMANN oder ihre Schwester, Frau Lea MUSTERMANN"},
    };
    for (const auto& c : cases) EXPECT_EQ(enumerate_with_order(her, c.persons, c.grammatical_case), c.text);
}

TEST(PersonOrder, PersonListLinesAndAssignedRanks) {
    // With a complete record the line repeats the birth date in words and appends the address
    // parts, separated by commas.
    const AuthorizedPerson son = authorized_person(
        "child_male", {"männlich", "Max", "Mustermann", "01.02.1950", "", "Hauptstraße 1", "1010 Wien", "Österreich"});
    EXPECT_EQ(person_list_line(son),
              "Max MUSTERMANN, geboren am 01.02.1950 (ersten Februar neunzehnhundertfünfzig), Hauptstraße 1, 1010 Wien, "
              "Österreich (Bevollmächtigte Person, Sohn)");
    const AuthorizedPerson unnamed =
        authorized_person("custom", {"weiblich", "Eva", "Muster", "31.02.1980"}, std::nullopt, " ", "  ");
    // 31 February does not exist, so the date stays as entered and the version in words is left
    // out. Missing address parts leave no empty commas, and blank relation and role texts fall
    // back to the default wording.
    EXPECT_EQ(person_list_line(unnamed),
              "Eva MUSTER, geboren am 31.02.1980 (Bevollmächtigte Person, Relation nicht angegeben)");
    const AuthorizedPerson substitute = authorized_person("custom", {"weiblich", "Eva", "Muster", ""}, 2, " Nichte ",
                                                          " Ersatzbevollmächtigte Person ");
    // Relation and role are trimmed, and a missing birth date is replaced by a placeholder after
    // "geboren am".
    EXPECT_EQ(person_list_line(substitute),
              "Eva MUSTER, geboren am Geburtsdatum nicht angegeben (Ersatzbevollmächtigte Person, Nichte)");

    EXPECT_EQ(assigned_priorities({}), std::vector<std::uint8_t>{});
    // Persons without a rank are skipped and the rest keep the list order, hence 2 before 0. A
    // rank of 0 is a value that was set, not a missing one.
    EXPECT_EQ(assigned_priorities({son, substitute, unnamed, relative("child_female", "weiblich", "A", 0)}),
              (std::vector<std::uint8_t>{2, 0}));
}
