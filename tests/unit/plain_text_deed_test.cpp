/*
 * Checks the lines that plain_text_deed makes from a DocumentForm. Two tests compare a whole deed
 * with a list built by deed(), which joins a head, the fixed clauses and a tail. They pass
 * fourth_of_march as the source of the date, so the expected text does not depend on the day of
 * the run. The test of empty fields looks at single lines by zero-based index, which relies on a
 * head of ten lines before the clauses. The last test leaves the date source out and expects
 * today's local date, then counts how often a given source is called.
 */
#include <gtest/gtest.h>

#include <ctime>

#include "deed_fixtures.hpp"
#include "documents/notary_office.hpp"
#include "documents/plain_text_deed.hpp"

using namespace kavelo;
using namespace kavelo::testing;

namespace {

// Day and month have one digit each, so the deed must pad them: 4 and 3 are expected as
// "04.03.2025".
CalendarDate fourth_of_march() {
    return CalendarDate{std::chrono::year{2025}, std::chrono::month{3}, std::chrono::day{4}};
}

// The lines from the heading clause to the end of the seventh clause, which
// carry no values of the form apart from the principal's name in line 13.
std::vector<std::string> clause_lines(const std::string& principal_intro) {
    // Twenty-three entries, blank lines included. After a head of ten lines the third entry, the
    // one with the principal's name, gets index 12. The list ends with a blank line and both tails
    // start with one, so two blank lines are expected before the closing text.
    return {
        "",
        "Erstens VOLLMACHT",
        principal_intro +
            " erteilt hiermit den genannten Vollmachtnehmern für den Vorsorgefall eine allgemeine und unbeschränkte "
            "Vollmacht.",
        "Die Vollmacht umfasst persönliche und vermögensrechtliche Angelegenheiten, Vertretung vor Behörden, Gerichten "
        "und Dritten sowie die in der Vorlage vorgesehenen Sonderbereiche.",
        "",
        "Zweitens VORSORGEFALL",
        "Die Vollmacht wird für den Fall erteilt, dass die Vollmachtgeberin oder der Vollmachtgeber die zur Besorgung "
        "der Angelegenheiten erforderliche Entscheidungsfähigkeit verliert.",
        "",
        "Drittens AUFTRAG",
        "Die Vollmachtnehmer übernehmen den Geschäftsbesorgungsauftrag nach österreichischem Recht.",
        "",
        "Viertens WIDERRUF, KÜNDIGUNG",
        "Die Vollmacht und der Auftrag können nach Maßgabe der gesetzlichen Bestimmungen widerrufen oder gekündigt "
        "werden.",
        "",
        "Fünftens ERWACHSENENVERTRETER-VERFÜGUNG",
        "Für den Fall einer erforderlichen Erwachsenenvertretung werden die genannten Vertrauenspersonen berücksichtigt.",
        "",
        "Sechstens KOSTEN UND GEBÜHREN",
        "Die mit der Errichtung dieser Erklärung verbundenen Kosten und Abgaben werden von der Vollmachtgeberin oder dem "
        "Vollmachtgeber getragen.",
        "",
        "Siebtens DATENSCHUTZERKLÄRUNG",
        "Die Vertragsparteien nehmen zustimmend zur Kenntnis, dass die zur Errichtung erforderlichen Daten verarbeitet "
        "und an zuständige Stellen weitergegeben werden können.",
        "",
    };
}

// The parts come in by value, so their strings can be moved instead of copied. principal_intro is
// the start of the first clause up to the name, such as "Frau Mag. Maria HUBER".
std::vector<std::string> deed(std::vector<std::string> head, const std::string& principal_intro,
                              std::vector<std::string> tail) {
    // The loop keeps the returned vector alive until it ends, so moving out of its strings is
    // allowed.
    for (std::string& line : clause_lines(principal_intro)) head.push_back(std::move(line));
    for (std::string& line : tail) head.push_back(std::move(line));
    return head;
}

// The date is written out here and in the heads of both full deeds; a change to fourth_of_march
// needs the same change in all three places.
const std::string place_line = std::string(notary_office().seat) + ", am 04.03.2025";

}  // namespace

// The full form: a title and a notary with blanks around them, which must be trimmed, and a source
// text that is not blank, which must add the note about the office text and a blank line to the
// tail.
TEST(PlainTextDeed, WifeWithHusbandAndTwoChildrenAndOfficeText) {
    DocumentForm form;
    form.documentTitle = " Vorsorgevollmacht ";
    form.sourceText = "Vollmachtgeberin: Mag. Maria Huber …";
    form.notar = " Mag. Franz HUBER, LL.M. ";
    form.principal =
        principal_person({"weiblich", "Maria", "Huber", "12.03.1958", "Mag.", "Ringstraße 5", "4600 Wels", "Österreich"});
    // The birth dates come in three notations, with dots, hyphens and slashes, and must all leave
    // as day.month.year: "1955-11-30" becomes 30.11.1955 and "21/09/1988" becomes 21.09.1988. The
    // relation key gives the last word in brackets, so child_male ends as "Sohn".
    form.authorizedPeople = {
        authorized_person("child_male",
                          {"männlich", "Jonas", "Huber", "04.07.1985", "", "Bahnhofstraße 3", "4020 Linz", "Österreich"}),
        authorized_person("spouse_male",
                          {"männlich", "Franz", "Huber", "1955-11-30", "", "Ringstraße 5", "4600 Wels", "Österreich"}),
        authorized_person("child_female",
                          {"weiblich", "Eva", "Huber", "21/09/1988", "Dr.", "Hauptplatz 7", "8010 Graz", "Österreich"},
                          std::nullopt, "", "Ersatzbevollmächtigte Person")};
    const auto lines = plain_text_deed(form, fourth_of_march);
    const auto expected = deed(
        {"NOTARIATSAKT", "vom 04.03.2025", "", "VORSORGEVOLLMACHT", "---SAMT BEACHTLICHER PATIENTENVERFÜGUNG---", "",
         "Parteien", "Beurkundender Notar: Mag. Franz HUBER, LL.M.",
         "Vollmachtgeberin/Vollmachtgeber: Mag. Maria HUBER, geboren am 12.03.1958 (zwölften März "
         "neunzehnhundertachtundfünfzig), Ringstraße 5, 4600 Wels, Österreich",
         "Vollmacht- und Auftragnehmer: Jonas HUBER, geboren am 04.07.1985 (vierten Juli neunzehnhundertfünfundachtzig), "
         "Bahnhofstraße 3, 4020 Linz, Österreich (Bevollmächtigte Person, Sohn); Franz HUBER, geboren am 30.11.1955 "
         "(dreißigsten November neunzehnhundertfünfundfünfzig), Ringstraße 5, 4600 Wels, Österreich (Bevollmächtigte "
         "Person, Ehemann); Dr. Eva HUBER, geboren am 21.09.1988 (einundzwanzigsten September "
         "neunzehnhundertachtundachtzig), Hauptplatz 7, 8010 Graz, Österreich (Ersatzbevollmächtigte Person, Tochter)"},
        "Frau Mag. Maria HUBER",
        {"", "Hinweis: Der Kanzleitext wurde zur Datenerfassung herangezogen.", "",
         "Hierüber wurde dieser Notariatsakt errichtet und von den Parteien anerkannt.", place_line});
    // Ten lines of head, 23 of clauses and 5 of tail. The check guards the expected list itself,
    // so an entry lost while editing the clauses shows up here and not as a difference in the
    // deed.
    ASSERT_EQ(expected.size(), 38u);
    EXPECT_EQ(lines, expected);
}

// A source text of nothing but white space counts as empty, so the note and its blank line are
// missing and 36 lines remain of 38. The title shows that upper case may lengthen the text: "Groß"
// becomes "GROSS".
TEST(PlainTextDeed, HusbandWithRankedPersonsInFormOrderWithoutOfficeText) {
    DocumentForm form;
    form.documentTitle = "Vorsorgevollmacht Groß";
    form.sourceText = " \n\t ";
    form.notar = "Lea GRAF";
    form.principal = principal_person({"männlich", "Karl", "Gruber", "03.10.1949", "Dipl.-Ing.", "Linzer Straße 12",
                                       "4600 Wels", "Österreich"});
    // The numbers 2, 1, 3 must not sort the people: Anna stays before Lisa. Address parts that are
    // empty leave no comma behind, so Anna's entry has no address at all and Peter's has only the
    // postcode and town.
    form.authorizedPeople = {
        authorized_person("spouse_female", {"weiblich", "Anna", "Gruber", "15.05.1952"}, 2),
        authorized_person("child_female", {"weiblich", "Lisa", "Gruber", "1980-01-09", "Mag."}, 1),
        authorized_person("sibling_male", {"männlich", "Peter", "Gruber", "27.08.1945", "", "", "4710 Grieskirchen"}, 3)};
    const auto expected = deed(
        {"NOTARIATSAKT", "vom 04.03.2025", "", "VORSORGEVOLLMACHT GROSS", "---SAMT BEACHTLICHER PATIENTENVERFÜGUNG---",
         "", "Parteien", "Beurkundender Notar: Lea GRAF",
         "Vollmachtgeberin/Vollmachtgeber: Dipl.-Ing. Karl GRUBER, geboren am 03.10.1949 (dritten Oktober "
         "neunzehnhundertneunundvierzig), Linzer Straße 12, 4600 Wels, Österreich",
         "Vollmacht- und Auftragnehmer: Anna GRUBER, geboren am 15.05.1952 (fünfzehnten Mai "
         "neunzehnhundertzweiundfünfzig) (Bevollmächtigte Person, Ehegattin); Mag. Lisa GRUBER, geboren am 09.01.1980 "
         "(neunten Jänner neunzehnhundertachtzig) (Bevollmächtigte Person, Tochter); Peter GRUBER, geboren am "
         "27.08.1945 (siebenundzwanzigsten August neunzehnhundertfünfundvierzig), 4710 Grieskirchen (Bevollmächtigte "
         "Person, Bruder)"},
        "Herr Dipl.-Ing. Karl GRUBER",
        {"", "Hierüber wurde dieser Notariatsakt errichtet und von den Parteien anerkannt.", place_line});
    ASSERT_EQ(expected.size(), 36u);
    EXPECT_EQ(plain_text_deed(form, fourth_of_march), expected);
}

TEST(PlainTextDeed, EmptyFieldsAndPrincipalsWhoAreNotMale) {
    DocumentForm form;
    form.principal = principal_person({"divers", "Kim", "Muster", ""});
    form.authorizedPeople = {authorized_person("custom", {"weiblich", "Eva", "Muster", "2.3.1970"}, std::nullopt, "", "")};
    auto lines = plain_text_deed(form, fourth_of_march);
    // The indexes below are read without a range check, so a deed of another length must stop the
    // test here.
    ASSERT_EQ(lines.size(), 36u);
    // An empty title keeps its line. Were it dropped, the lines after it would move up by one.
    EXPECT_EQ(lines[3], "");
    EXPECT_EQ(lines[7], "Beurkundender Notar: ");
    EXPECT_EQ(lines[8], "Vollmachtgeberin/Vollmachtgeber: Kim MUSTER, geboren am Geburtsdatum nicht angegeben");
    EXPECT_EQ(lines[9],
              "Vollmacht- und Auftragnehmer: Eva MUSTER, geboren am 02.03.1970 (zweiten März "
              "neunzehnhundertsiebzig) (Bevollmächtigte Person, Relation nicht angegeben)");
    EXPECT_EQ(lines[12],
              "Frau Kim MUSTER erteilt hiermit den genannten Vollmachtnehmern für den Vorsorgefall eine allgemeine und "
              "unbeschränkte Vollmacht.");
    // Only the exact word "männlich" gives "Herr". With a blank after it the form still reads
    // "Frau", as it does for "divers" above.
    form.principal.geschlecht = "männlich ";
    // Searching backwards from position 0 can match only at the very start, so 0 means that the
    // line begins with this text.
    EXPECT_EQ(plain_text_deed(form, fourth_of_march)[12].rfind("Frau Kim MUSTER erteilt", 0), 0u);
    form.principal.geschlecht = "männlich";
    EXPECT_EQ(plain_text_deed(form, fourth_of_march)[12].rfind("Herr Kim MUSTER erteilt", 0), 0u);
    form.authorizedPeople.clear();
    EXPECT_EQ(plain_text_deed(form, fourth_of_march)[9], "Vollmacht- und Auftragnehmer: ");
}

TEST(PlainTextDeed, DatedWithTheLocalDate) {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char today[16];
    std::strftime(today, sizeof today, "%d.%m.%Y", &local);
    DocumentForm form;
    form.principal = principal_person({"weiblich", "Anna", "Muster", ""});
    // Without a second argument the deed must take the date from the system clock in local time,
    // the same way as the expected text above.
    const auto lines = plain_text_deed(form);
    ASSERT_EQ(lines.size(), 36u);
    EXPECT_EQ(lines[1], std::string("vom ") + today);
    EXPECT_EQ(lines.back(), std::string(notary_office().seat) + ", am " + today);

    int calls = 0;
    plain_text_deed(form, [&] {
        ++calls;
        return fourth_of_march();
    });
    // The date stands in the second line and in the last one, and the source is asked twice for a
    // deed. A source whose answer may change between two calls would put this agreement at risk.
    EXPECT_EQ(calls, 2);
}
