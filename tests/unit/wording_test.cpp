/*
 * Checks the German wording that goes into deeds: names, salutations, descriptions of persons, the
 * notary's opening clause, lists and role phrases. Persons and notaries are built by helpers,
 * passed to the wording functions and compared with the full expected text, down to blanks and
 * commas. Blanks around stored names are trimmed and empty parts vanish together with their
 * separators, while codes for gender, case and notary ids have to match exactly. The clause is the
 * only wording here that can be refused, because a substitute needs one clearly chosen notary to
 * stand for.
 */
#include <gtest/gtest.h>

#include "deed_fixtures.hpp"
#include "documents/notary_office.hpp"
#include "documents/wording.hpp"

using namespace kavelo;
using namespace kavelo::testing;

namespace {

// The defaults describe a full notary without a suffix; a substitute sets the flag and lists the
// ids of the notaries it may stand for.
Notar notary(const std::string& id, const std::string& titel, const std::string& vorname,
             const std::string& nachname, const std::string& zusatz = "", bool substitute = false,
             std::vector<std::string> substitutes_for = {}) {
    return Notar{id, titel, vorname, nachname, zusatz, substitute, std::move(substitutes_for)};
}

// The clause's fixed words around the notary part and the possessive.
std::string clause_with(const std::string& notary_part, const std::string& possessive) {
    // Seat, postcode and street come from the installation's own office, so the expected clause
    // holds for whatever office is configured. Only the notary part and the possessive vary
    // between the cases.
    const NotaryOffice& office = notary_office();
    return "Vor mir, " + notary_part + " mit dem Amtssitz in " + std::string(office.seat) + " sind heute in " +
           possessive + " Amtskanzlei in " + std::string(office.postcode) + " " + std::string(office.seat) + ", " +
           std::string(office.street) +
           ", erschienen die nachgenannten Parteien, deren Identität und Geburtsdaten mir durch amtliche, mit "
           "eigenhändiger Unterschrift versehene Lichtbildausweise nachgewiesen wird, und zwar:";
}

}  // namespace

TEST(Wording, RelationKindsAndLabels) {
    struct Case {
        const char* code;
        const char* custom;
        RelationKind kind;
        const char* label;
    };
    const Case cases[] = {
        {"spouse_male", "", RelationKind::SpouseMale, "Ehemann"},
        {" spouse_male\t", "", RelationKind::SpouseMale, "Ehemann"},
        {"spouse_female", "", RelationKind::SpouseFemale, "Ehegattin"},
        {"child_male", "", RelationKind::ChildMale, "Sohn"},
        {"child_female", "", RelationKind::ChildFemale, "Tochter"},
        {"parent_male", "", RelationKind::ParentMale, "Vater"},
        {"parent_female", "Stiefmutter", RelationKind::ParentFemale, "Mutter"},
        {"sibling_male", "", RelationKind::SiblingMale, "Bruder"},
        {"sibling_female", "", RelationKind::SiblingFemale, "Schwester"},
        {"partner_male", "", RelationKind::PartnerMale, "Lebenspartner"},
        {"partner_female", "", RelationKind::PartnerFemale, "Lebenspartnerin"},
        {"custom", " Neffe ", RelationKind::Other, "Neffe"},
        {"custom", "   ", RelationKind::Other, ""},
        {"Spouse_male", "Gatte", RelationKind::Other, "Gatte"},
        {"", "", RelationKind::Other, ""},
        {"cousin", "Cousine", RelationKind::Other, "Cousine"},
    };
    // A code is trimmed but compared with its letter case, so "Spouse_male" falls to Other like an
    // unknown code. The custom label counts only for Other: "Stiefmutter" is ignored next to
    // "parent_female", whereas "cousin" shows its "Cousine".
    for (const auto& c : cases) {
        EXPECT_EQ(relation_kind(c.code), c.kind) << c.code;
        EXPECT_EQ(relation_label(authorized_person(c.code, {"weiblich", "A", "B", ""}, std::nullopt, c.custom)),
                  c.label)
            << c.code;
    }
}

TEST(Wording, NamesAndSalutations) {
    const PersonDetails anna = principal_person({"weiblich", " Anna ", " Müller ", "", " Mag. "});
    const PersonDetails max = principal_person({"männlich", "Max", "Mustermann", "", "Mag."});
    const PersonDetails kim = principal_person({"divers", "Kim", "Groß", ""});
    // The blank after the gender is deliberate: unlike names, the gender is not trimmed, so this
    // person gets no "Herr".
    const PersonDetails trailing_blank = principal_person({"männlich ", "Max", "Muster", ""});
    EXPECT_EQ(person_full_name(anna), "Mag. Anna MÜLLER");
    // Capitals follow German spelling, where "ß" becomes "SS". The surname therefore can grow
    // longer, and a conversion letter by letter in place would not do.
    EXPECT_EQ(person_full_name(kim), "Kim GROSS");
    EXPECT_EQ(person_full_name(principal_person({"", "", " straße ", ""})), "STRASSE");
    EXPECT_EQ(person_full_name(principal_person({"", "", "", ""})), "");

    struct Case {
        // The cases point to the persons above, which have to outlive the table.
        const PersonDetails* person;
        GrammaticalCase grammatical_case;
        const char* text;
    };
    const Case cases[] = {
        {&max, GrammaticalCase::Nominative, "Herr Mag. Max MUSTERMANN"},
        {&max, GrammaticalCase::Dative, "Herrn Mag. Max MUSTERMANN"},
        {&max, GrammaticalCase::Accusative, "Herrn Mag. Max MUSTERMANN"},
        {&anna, GrammaticalCase::Nominative, "Frau Mag. Anna MÜLLER"},
        {&anna, GrammaticalCase::Dative, "Frau Mag. Anna MÜLLER"},
        {&kim, GrammaticalCase::Nominative, "Kim GROSS"},
        {&kim, GrammaticalCase::Dative, "Kim GROSS"},
        {&trailing_blank, GrammaticalCase::Nominative, "Max MUSTER"},
    };
    // Only the masculine form changes with the case: "Herr" becomes "Herrn" in dative and
    // accusative. For "divers", or a gender that is not recognised, the name stands without a
    // salutation.
    for (const auto& c : cases) EXPECT_EQ(salutation_and_name(*c.person, c.grammatical_case), c.text);
    EXPECT_EQ(grammatical_case("nom"), GrammaticalCase::Nominative);
    EXPECT_EQ(grammatical_case("akk"), GrammaticalCase::Accusative);
    EXPECT_EQ(grammatical_case("dat"), GrammaticalCase::Dative);
    // An unknown code falls back to the nominative instead of failing; so does "Dat", as letter
    // case matters.
    EXPECT_EQ(grammatical_case("gen"), GrammaticalCase::Nominative);
    EXPECT_EQ(grammatical_case("Dat"), GrammaticalCase::Nominative);
}

TEST(Wording, PersonDescriptions) {
    struct Case {
        PersonSpec spec;
        const char* description;
    };
    const Case cases[] = {
        {{"weiblich", "Anna", "Müller", "01.02.1950", "Mag.", "Hauptstraße 1", "1010 Wien", "Österreich"},
         "Mag. Anna MÜLLER, geboren am 01.02.1950 (ersten Februar neunzehnhundertfünfzig), Hauptstraße 1, 1010 Wien, "
         "Österreich"},
        {{"männlich", "Max", "Muster", "", "", " Ring 2 ", "", " Österreich"},
         "Max MUSTER, geboren am Geburtsdatum nicht angegeben, Ring 2, Österreich"},
        {{"männlich", "Max", "Muster", " Frühjahr 1950 "}, "Max MUSTER, geboren am Frühjahr 1950"},
        {{"divers", "Kim", "Groß", "1979-12-24", "", "", "4020 Linz", ""},
         "Kim GROSS, geboren am 24.12.1979 (vierundzwanzigsten Dezember neunzehnhundertneunundsiebzig), 4020 Linz"},
    };
    // Dates are read with dots or as year-month-day and written in one form, so "1979-12-24" gives
    // "24.12.1979" followed by the words. Text that is no date, such as "Frühjahr 1950", is kept
    // as it is but trimmed, without words. A missing date has its own phrase. Empty address parts
    // drop out with their comma.
    for (const auto& c : cases) EXPECT_EQ(person_description(principal_person(c.spec)), c.description);

    const AuthorizedPerson ranked = authorized_person("custom", {"weiblich", "Eva", "Muster", "1.1.2000", "Dr."}, 2,
                                                      "Nichte", "Ersatzbevollmächtigte Person");
    const PersonDetails details = person_details_of(ranked);
    EXPECT_EQ(details.titel, "Dr.");
    EXPECT_EQ(details.geschlecht, "weiblich");
    // The birth date is passed on as stored, "1.1.2000" without added zeros; bringing it into its
    // written form is left to the description.
    EXPECT_EQ(details.geburtsdatum, "1.1.2000");
}

TEST(Wording, PersonLineRuns) {
    const std::string font = R"(<w:rFonts w:ascii="Times New Roman" w:hAnsi="Times New Roman"/>)";
    // Builds the expected run of a Word document. The attribute xml:space="preserve" is needed
    // because the runs carry their separating blank at the front, and Word would otherwise drop
    // it.
    const auto run = [&](const std::string& text, bool bold) {
        return "<w:r><w:rPr>" + font + (bold ? "<w:b/>" : "") + R"(<w:noProof/><w:lang w:val="de-AT"/></w:rPr>)" +
               R"(<w:t xml:space="preserve">)" + text + "</w:t></w:r>";
    };
    const PersonDetails anna =
        principal_person({"weiblich", "A&B", "Müller", "", " Dr. ", "Hauptstraße 1", "4600 Wels", "Österreich"});
    // Only the surname is bold, so the line has to be split into several runs. The salutation and
    // title are trimmed before the separating blanks are set, and "&" is escaped because the text
    // goes into XML.
    EXPECT_EQ(person_line_runs(anna, " Frau "),
              run("Frau", false) + run(" Dr.", false) + run(" A&amp;B", false) + run(" MÜLLER", true) +
                  run(", geboren am Geburtsdatum nicht angegeben, Hauptstraße 1, 4600 Wels, Österreich", false));
    const PersonDetails kim = principal_person({"divers", "Kim", "Groß", "01.02.1950"});
    // Without salutation and title, the first name opens the line and thus has no blank in front.
    EXPECT_EQ(person_line_runs(kim, ""),
              run("Kim", false) + run(" GROSS", true) +
                  run(", geboren am 01.02.1950 (ersten Februar neunzehnhundertfünfzig)", false));
}

TEST(Wording, NotaryNames) {
    const Notar full = notary("n1", " Mag. ", "Max", " Mustermann ", " LL.M. ");
    // The display name keeps the surname as stored and leaves out the suffix; the name line writes
    // the surname in capitals and adds the suffix after a comma.
    EXPECT_EQ(notary_display_name(full), "Mag. Max Mustermann");
    EXPECT_EQ(notary_name_line(full), "Mag. Max MUSTERMANN, LL.M.");
    const Notar surname_only = notary("n2", "", "", "Weiß", "Notar");
    EXPECT_EQ(notary_display_name(surname_only), "Weiß");
    EXPECT_EQ(notary_name_line(surname_only), "WEISS, Notar");
    // A suffix of blanks only counts as empty, so no comma is left at the end.
    EXPECT_EQ(notary_name_line(notary("n3", "Dr.", "Eva", "Lang", "  ")), "Dr. Eva LANG");
}

TEST(Wording, NotaryClauseForNotariesAndSubstitutes) {
    const Notar lang = notary("n-lang", "Dr.", "Helga", "Lang", "LL.M.");
    const Notar huber = notary("n-huber", "Mag.", "Franz", "Huber");
    const Notar other_substitute = notary("s-2", "", "Ida", "Ried", "", true, {"n-lang"});
    // Of the three ids only "n-lang" belongs to a full notary; the others are a substitute and the
    // person itself, and neither can be represented. One candidate remains.
    const Notar for_one = notary("s-1", "Mag.", "Paul", "Berger", "", true, {"n-lang", "s-2", "s-1"});
    const Notar for_two = notary("s-3", "", "Lea", "Graf", "", true, {"n-huber", "n-lang", "gone"});
    const std::vector<Notar> notaries = {huber, lang, other_substitute, for_one, for_two};

    // A full notary speaks for himself, so the id of another notary passed here has no effect on
    // the clause.
    auto own = notary_clause(huber, notaries, "n-lang");
    ASSERT_TRUE(own);
    EXPECT_EQ(*own, clause_with("Mag. Franz HUBER, öffentlicher Notar", "meiner"));

    const std::string for_lang = clause_with(
        "Mag. Paul BERGER, als Substitut des öffentlichen Notars Dr. Helga LANG, LL.M.", "dessen");
    // With a single candidate the choice may be left empty; naming that notary gives the same
    // clause.
    for (const char* id : {"", "n-lang"}) {
        auto clause = notary_clause(for_one, notaries, id);
        ASSERT_TRUE(clause) << id;
        EXPECT_EQ(*clause, for_lang);
    }

    // Two represented notaries, in stored order.
    const auto represented = represented_notaries(notaries, for_two);
    ASSERT_EQ(represented.size(), 2u);
    // The result points into the list passed in and holds no copies, so it is valid only as long
    // as that list lives and is not changed. The id "gone" has no stored notary and is passed
    // over.
    EXPECT_EQ(represented[0], &notaries[0]);
    EXPECT_EQ(represented[1], &notaries[1]);
    auto for_huber = notary_clause(for_two, notaries, "n-huber");
    ASSERT_TRUE(for_huber);
    EXPECT_EQ(*for_huber,
              clause_with("Lea GRAF, als Substitut des öffentlichen Notars Mag. Franz HUBER", "dessen"));

    struct Refused {
        const Notar* substitute;
        const char* id;
    };
    const Refused refused[] = {
        {&for_two, ""},        // two candidates, none chosen
        {&for_two, "gone"},    // not stored
        {&for_one, "n-huber"}, // stored, but not one it stands for
        {&for_one, "s-2"},     // a substitute is never represented
        {&for_one, "s-1"},     // nor the substitute itself
        {&for_one, " n-lang"}, // ids are compared exactly
    };
    // The refusals share one message, since the remedy is the same for the user: choose a notary
    // stored for this substitute.
    for (const auto& r : refused) {
        auto clause = notary_clause(*r.substitute, notaries, r.id);
        ASSERT_FALSE(clause) << r.id;
        EXPECT_EQ(clause.error().message, "Bitte wählen Sie einen für diesen Substituten hinterlegten Notar aus.");
    }
    const Notar alone = notary("s-9", "", "Ida", "Ried", "", true, {});
    // A substitute that stands for no one has no candidate, so an empty choice cannot be filled in
    // and the clause is refused.
    EXPECT_FALSE(notary_clause(alone, {alone}, ""));
}

TEST(Wording, OfficeOfTheInstallation) {
    const NotaryOffice& office = notary_office();
    EXPECT_FALSE(office.seat.empty());
    // Austrian postcodes have four digits. The other values are only required to be present, as
    // they depend on the installation.
    EXPECT_EQ(office.postcode.size(), 4u);
    EXPECT_FALSE(office.street.empty());
}

TEST(Wording, JoinListAndRolePhrase) {
    // The conjunction stands only between the last two entries and without a comma before it; a
    // single entry has none, and an empty list gives an empty text.
    EXPECT_EQ(join_list({}, "und"), "");
    EXPECT_EQ(join_list({"A"}, "und"), "A");
    EXPECT_EQ(join_list({"A", "B"}, "oder"), "A oder B");
    EXPECT_EQ(join_list({"A", "B", "C"}, "sowie"), "A, B sowie C");
    EXPECT_EQ(join_list({"A", "B", "C", "D"}, "und"), "A, B, C und D");

    // No value and an empty one differ: without a value there is no phrase at all, while an empty
    // gender gets the basic form. Only "weiblich" adds the ending "in"; "divers" is worded like
    // "männlich".
    EXPECT_EQ(role_phrase(std::nullopt, "geber"), "");
    EXPECT_EQ(role_phrase("weiblich", "geber"), "als Vollmachts- und Auftragsgeberin");
    EXPECT_EQ(role_phrase("männlich", "nehmer"), "als Vollmachts- und Auftragsnehmer");
    EXPECT_EQ(role_phrase("divers", "nehmer"), "als Vollmachts- und Auftragsnehmer");
    EXPECT_EQ(role_phrase("", "geber"), "als Vollmachts- und Auftragsgeber");
}
