/*
 * Checks the ten paragraphs that deed_paragraphs builds from a DocumentForm, both as text and as
 * exact markup. Most tests assemble a form with form_of, generate the deed and compare it through
 * expect_deed, which reads the markup back with visible_paragraphs and walks the paragraphs in
 * their fixed order. One test compares the raw markup instead, since reading back drops fonts, tab
 * stops and numbering. The last one leaves the wording aside and checks which rankings
 * check_representation_order accepts. The cases vary gender, number, relation, rank and missing
 * data, because these decide the German wording.
 */
#include <gtest/gtest.h>

#include "deed_fixtures.hpp"
#include "documents/deed_paragraphs.hpp"

using namespace kavelo;
using namespace kavelo::testing;

namespace {

// What a reader sees in the ten generated paragraphs; each paragraph ends
// with its trailing tab ("\t"), the principal's after a comma.
struct ExpectedDeed {
    // Written without the closing comma and tab, which expect_deed adds.
    std::string principal;
    std::string giver_role;
    // One entry per person in the order of the deed, which may differ from the order of entry in
    // the form.
    std::vector<std::string> attorneys;
    std::string taker_role;
    std::string clause_29;
    std::string clause_73;
    std::string clause_74;
    std::string clause_84;
    // Principal and first attorney. The tab between them belongs to the expected text, as
    // expect_deed adds nothing to this row.
    std::string labels_1;
    // Second and third attorney. A missing person leaves that half empty but the tab remains, so a
    // deed with one attorney expects just a tab here.
    std::string labels_2;
};

// The people keep the order in which the test lists them; that the deed may sort them differently
// is part of what is tested. The list is taken by value so that it can be moved into the form.
DocumentForm form_of(const PersonDetails& principal, std::vector<AuthorizedPerson> people) {
    DocumentForm form;
    form.documentTitle = "Vorsorgevollmacht";
    form.principal = principal;
    form.authorizedPeople = std::move(people);
    return form;
}

// Uses EXPECT throughout, so one run reports each paragraph that deviates and does not stop at the
// first. A failure points to a line of this helper; the name of the running test tells which deed
// it was.
void expect_deed(const DocumentForm& form, const ExpectedDeed& expected) {
    const auto paragraphs = deed_paragraphs(form);
    // This list fixes the order in which the paragraphs come back. The indices 0 to 9 below and in
    // the later tests rest on it, so moving a paragraph means changing them together.
    const char* const placeholders[] = {"{{PARA_GEBER_INTRO}}", "{{PARA_ROLLE_EIN}}", "{{PARA_NEHMER_INTRO}}",
                                        "{{PARA_ROLLE_AND}}",   "{{PARA_29}}",        "{{PARA_73}}",
                                        "{{PARA_74}}",          "{{PARA_84}}",        "{{PARA_SIG_LABEL1}}",
                                        "{{PARA_SIG_LABEL2}}"};
    for (std::size_t i = 0; i < paragraphs.size(); ++i) EXPECT_EQ(paragraphs[i].placeholder, placeholders[i]);
    using Lines = std::vector<std::string>;
    // Comparing with a list of one element also proves that the markup holds exactly one w:p.
    EXPECT_EQ(visible_paragraphs(paragraphs[0].markup), Lines{expected.principal + ",\t"});
    EXPECT_EQ(visible_paragraphs(paragraphs[1].markup), Lines{expected.giver_role + "\t"});
    // The attorneys share one placeholder whose markup holds a w:p per person. Each line gets its
    // tab, but not the comma that closes the principal's line.
    Lines attorneys;
    for (const std::string& line : expected.attorneys) attorneys.push_back(line + "\t");
    EXPECT_EQ(visible_paragraphs(paragraphs[2].markup), attorneys);
    EXPECT_EQ(visible_paragraphs(paragraphs[3].markup), Lines{expected.taker_role + "\t"});
    EXPECT_EQ(visible_paragraphs(paragraphs[4].markup), Lines{expected.clause_29 + "\t"});
    EXPECT_EQ(visible_paragraphs(paragraphs[5].markup), Lines{expected.clause_73 + "\t"});
    EXPECT_EQ(visible_paragraphs(paragraphs[6].markup), Lines{expected.clause_74 + "\t"});
    EXPECT_EQ(visible_paragraphs(paragraphs[7].markup), Lines{expected.clause_84 + "\t"});
    // The label rows have no trailing tab; the only one is the tab between the two halves.
    EXPECT_EQ(visible_paragraphs(paragraphs[8].markup), Lines{expected.labels_1});
    EXPECT_EQ(visible_paragraphs(paragraphs[9].markup), Lines{expected.labels_2});
}

}  // namespace

// No ranks are given, so the persons are sorted by relation: the form lists son, husband,
// daughter, the deed names husband, son, daughter. The two children are drawn together as Kinder
// and keep their order of entry.
TEST(DeedParagraphs, WifeWithHusbandAndTwoChildren) {
    // The three date spellings 04.07.1985, 1955-11-30 and 21/09/1988 are read alike and come out
    // as day.month.year with the words behind, for example 30.11.1955 (dreißigsten November
    // neunzehnhundertfünfundfünfzig).
    const DocumentForm form = form_of(
        principal_person({"weiblich", "Maria", "Huber", "12.03.1958", "Mag.", "Ringstraße 5", "4600 Wels", "Österreich"}),
        {authorized_person("child_male",
                           {"männlich", "Jonas", "Huber", "04.07.1985", "", "Bahnhofstraße 3", "4020 Linz", "Österreich"}),
         authorized_person("spouse_male",
                           {"männlich", "Franz", "Huber", "1955-11-30", "", "Ringstraße 5", "4600 Wels", "Österreich"}),
         authorized_person("child_female",
                           {"weiblich", "Eva", "Huber", "21/09/1988", "Dr.", "Hauptplatz 7", "8010 Graz", "Österreich"})});
    // The same relation appears in three cases: ihrem Ehemann, Herrn in clause 29, ihr Ehemann,
    // Herr in clause 73 and ihren Ehemann, Herrn in clause 84. The joining word before the last
    // group changes too: sowie in the role line and clause 29, und in 73, oder in 74 and 84. Names
    // inside a group are joined with und throughout. As men and women are mixed, the attorneys
    // together are the masculine Vollmachtnehmer, while each signature label follows its own
    // person.
    expect_deed(
        form,
        {"Frau Mag. Maria HUBER, geboren am 12.03.1958 (zwölften März neunzehnhundertachtundfünfzig), Ringstraße 5, "
         "4600 Wels, Österreich",
         "als Vollmacht- und Auftraggeberin einerseits und deren Ehegatte sowie deren Kinder,",
         {"Herr Franz HUBER, geboren am 30.11.1955 (dreißigsten November neunzehnhundertfünfundfünfzig), Ringstraße 5, "
          "4600 Wels, Österreich",
          "Herr Jonas HUBER, geboren am 04.07.1985 (vierten Juli neunzehnhundertfünfundachtzig), Bahnhofstraße 3, 4020 "
          "Linz, Österreich",
          "Frau Dr. Eva HUBER, geboren am 21.09.1988 (einundzwanzigsten September neunzehnhundertachtundachtzig), "
          "Hauptplatz 7, 8010 Graz, Österreich"},
         "als gemeinsame Vollmacht- und Auftragnehmer andererseits,",
         "Frau Mag. Maria HUBER erteilt hiermit ihrem Ehemann, Herrn Franz HUBER sowie ihren Kindern, Herrn Jonas HUBER "
         "und Frau Dr. Eva HUBER, und zwar jedem von ihnen selbständig, für den Vorsorgefall im Sinn des Punktes "
         "Zweitens dieses Vertrages eine allgemeine und unbeschränkte Vollmacht, sodass jeder der Vollmachtnehmer "
         "berechtigt ist, die Vollmachtgeberin in allen persönlichen und vermögensrechtlichen Angelegenheiten vor "
         "Behörden aller Art wie auch gegenüber allen Dritten nach bestem Wissen und Gewissen jeweils selbständig zu "
         "vertreten.",
         "Die Vollmachtgeberin erteilt hiermit den Vollmachtnehmern bei Eintritt des Vorsorgefalls den Auftrag zur "
         "Besorgung der im Punkt Erstens angeführten Geschäfte und ihr Ehemann, Herr Franz HUBER und ihre Kinder, Herr "
         "Jonas HUBER und Frau Dr. Eva HUBER übernehmen hiermit den entsprechenden Geschäftsbesorgungsauftrag. Für das "
         "Auftragsverhältnis gilt österreichisches Recht.",
         "Ohne dadurch die jeweils selbstständige Vertretungsbefugnis ihrer Vollmachtnehmer im Außenverhältnis abändern "
         "zu wollen, ist es der ausdrückliche Wunsch der Vollmachtgeberin, dass ihre Vertretung von ihrem Ehemann, "
         "Herrn Franz HUBER oder ihren Kindern, Herrn Jonas HUBER und Frau Dr. Eva HUBER ausgeübt wird.",
         "Für den Fall jedoch, dass die in diesem Notariatsakt erteilte Vollmacht (der erteilte Auftrag) zugunsten der "
         "Vollmachtnehmer nicht mehr ausreicht, um für die Vollmachtgeberin alle oder einzelne ihrer Angelegenheiten im "
         "erforderlichen Ausmaß zu besorgen und der Vollmachtgeberin ein Erwachsenenvertreter zu bestellen ist, ersucht "
         "diese das zuständige Gericht, als ihren Erwachsenenvertreter ihren Ehemann, Herrn Franz HUBER oder ihre "
         "Kinder, Herrn Jonas HUBER und Frau Dr. Eva HUBER zu bestellen.",
         "als Vollmachts- und Auftragsgeberin\tals Vollmachts- und Auftragsnehmer",
         "als Vollmachts- und Auftragsnehmer\tals Vollmachts- und Auftragsnehmerin"});
}

// Ranks steer only part of the deed. The attorney paragraphs and clauses 74 and 84 follow the
// ranks 1, 2, 3, here daughter, wife, brother. The role line and clauses 29 and 73 keep the
// relation order wife, daughter, brother.
TEST(DeedParagraphs, HusbandWithThreeRankedPersons) {
    // Rank 2 is entered before rank 1, so a result left in the order of entry would be noticed.
    const DocumentForm form = form_of(
        principal_person({"männlich", "Karl", "Gruber", "03.10.1949", "Dipl.-Ing.", "Linzer Straße 12", "4600 Wels",
                          "Österreich"}),
        {authorized_person("spouse_female",
                           {"weiblich", "Anna", "Gruber", "15.05.1952", "", "Linzer Straße 12", "4600 Wels",
                            "Österreich"},
                           2),
         authorized_person("child_female",
                           {"weiblich", "Lisa", "Gruber", "1980-01-09", "Mag.", "Gartenweg 4", "4020 Linz", "Österreich"},
                           1),
         authorized_person("sibling_male",
                           {"männlich", "Peter", "Gruber", "27.08.1945", "", "Dorfstraße 8", "4710 Grieskirchen",
                            "Österreich"},
                           3)});
    // Confirms that 2, 1, 3 is a valid ranking and ends the test before the wording of an invalid
    // one would be compared.
    ASSERT_TRUE(check_representation_order(form.authorizedPeople));
    // Three ranks are worded primär, sekundär, tertiär with und before the last, where the
    // unranked wording has oder. A male principal brings dessen and seiner in place of deren and
    // ihrer. The month of 1980-01-09 is the Austrian Jänner. The wife is Ehegattin in the role
    // line and the clauses alike, whereas the husband of the first test is Ehegatte in the role
    // line and Ehemann in the clauses.
    expect_deed(
        form,
        {"Herr Dipl.-Ing. Karl GRUBER, geboren am 03.10.1949 (dritten Oktober neunzehnhundertneunundvierzig), Linzer "
         "Straße 12, 4600 Wels, Österreich",
         "als Vollmacht- und Auftraggeber einerseits und dessen Ehegattin, dessen Tochter sowie dessen Bruder,",
         {"Frau Mag. Lisa GRUBER, geboren am 09.01.1980 (neunten Jänner neunzehnhundertachtzig), Gartenweg 4, 4020 Linz, "
          "Österreich",
          "Frau Anna GRUBER, geboren am 15.05.1952 (fünfzehnten Mai neunzehnhundertzweiundfünfzig), Linzer Straße 12, "
          "4600 Wels, Österreich",
          "Herr Peter GRUBER, geboren am 27.08.1945 (siebenundzwanzigsten August neunzehnhundertfünfundvierzig), "
          "Dorfstraße 8, 4710 Grieskirchen, Österreich"},
         "als gemeinsame Vollmacht- und Auftragnehmer andererseits,",
         "Herr Dipl.-Ing. Karl GRUBER erteilt hiermit seiner Ehegattin, Frau Anna GRUBER, seiner Tochter, Frau Mag. Lisa "
         "GRUBER sowie seinem Bruder, Herrn Peter GRUBER, und zwar jedem von ihnen selbständig, für den Vorsorgefall im "
         "Sinn des Punktes Zweitens dieses Vertrages eine allgemeine und unbeschränkte Vollmacht, sodass jeder der "
         "Vollmachtnehmer berechtigt ist, den Vollmachtgeber in allen persönlichen und vermögensrechtlichen "
         "Angelegenheiten vor Behörden aller Art wie auch gegenüber allen Dritten nach bestem Wissen und Gewissen "
         "jeweils selbständig zu vertreten.",
         "Der Vollmachtgeber erteilt hiermit den Vollmachtnehmern bei Eintritt des Vorsorgefalls den Auftrag zur "
         "Besorgung der im Punkt Erstens angeführten Geschäfte und seine Ehegattin, Frau Anna GRUBER, seine Tochter, "
         "Frau Mag. Lisa GRUBER und sein Bruder, Herr Peter GRUBER übernehmen hiermit den entsprechenden "
         "Geschäftsbesorgungsauftrag. Für das Auftragsverhältnis gilt österreichisches Recht.",
         "Ohne dadurch die jeweils selbstständige Vertretungsbefugnis seiner Vollmachtnehmer im Außenverhältnis abändern "
         "zu wollen, ist es der ausdrückliche Wunsch des Vollmachtgebers, dass seine Vertretung primär von seiner "
         "Tochter, Frau Mag. Lisa GRUBER, sekundär von seiner Ehegattin, Frau Anna GRUBER und tertiär von seinem "
         "Bruder, Herrn Peter GRUBER ausgeübt wird.",
         "Für den Fall jedoch, dass die in diesem Notariatsakt erteilte Vollmacht (der erteilte Auftrag) zugunsten der "
         "Vollmachtnehmer nicht mehr ausreicht, um für den Vollmachtgeber alle oder einzelne seiner Angelegenheiten im "
         "erforderlichen Ausmaß zu besorgen und dem Vollmachtgeber ein Erwachsenenvertreter zu bestellen ist, ersucht "
         "dieser das zuständige Gericht, als seinen Erwachsenenvertreter primär seine Tochter, Frau Mag. Lisa GRUBER, "
         "sekundär seine Ehegattin, Frau Anna GRUBER und tertiär seinen Bruder, Herrn Peter GRUBER zu bestellen.",
         "als Vollmachts- und Auftragsgeber\tals Vollmachts- und Auftragsnehmerin",
         "als Vollmachts- und Auftragsnehmerin\tals Vollmachts- und Auftragsnehmer"});
}

// Two ranks have a wording of their own: clause 74 says primär and erst hilfsweise, clause 84 says
// primär and hilfsweise, and sekundär does not occur. The attorney paragraphs again go by rank,
// son before partner, while clauses 29 and 73 name the partner first.
TEST(DeedParagraphs, TwoRankedPersons) {
    // The son has no address, so his paragraph ends after the spelled-out date with no comma left
    // hanging.
    const DocumentForm form = form_of(
        principal_person({"weiblich", "Elisabeth", "Wagner", "08.08.1960", "", "Pollheimerstraße 2", "4600 Wels",
                          "Österreich"}),
        {authorized_person("partner_male",
                           {"männlich", "Thomas", "Berger", "1958-06-16", "", "Pollheimerstraße 2", "4600 Wels",
                            "Österreich"},
                           2),
         authorized_person("child_male", {"männlich", "Lukas", "Wagner", "19.12.1990"}, 1)});
    // Partner 2 and son 1 together form the complete ranking 1, 2.
    ASSERT_TRUE(check_representation_order(form.authorizedPeople));
    // A partner takes the place of a spouse, ahead of the children. With only two attorneys the
    // right half of the second label row stays empty, hence the closing tab in the last string.
    expect_deed(
        form,
        {"Frau Elisabeth WAGNER, geboren am 08.08.1960 (achten August neunzehnhundertsechzig), Pollheimerstraße 2, 4600 "
         "Wels, Österreich",
         "als Vollmacht- und Auftraggeberin einerseits und deren Lebenspartner sowie deren Sohn,",
         {"Herr Lukas WAGNER, geboren am 19.12.1990 (neunzehnten Dezember neunzehnhundertneunzig)",
          "Herr Thomas BERGER, geboren am 16.06.1958 (sechzehnten Juni neunzehnhundertachtundfünfzig), "
          "Pollheimerstraße 2, 4600 Wels, Österreich"},
         "als gemeinsame Vollmacht- und Auftragnehmer andererseits,",
         "Frau Elisabeth WAGNER erteilt hiermit ihrem Lebenspartner, Herrn Thomas BERGER sowie ihrem Sohn, Herrn Lukas "
         "WAGNER, und zwar jedem von ihnen selbständig, für den Vorsorgefall im Sinn des Punktes Zweitens dieses "
         "Vertrages eine allgemeine und unbeschränkte Vollmacht, sodass jeder der Vollmachtnehmer berechtigt ist, die "
         "Vollmachtgeberin in allen persönlichen und vermögensrechtlichen Angelegenheiten vor Behörden aller Art wie "
         "auch gegenüber allen Dritten nach bestem Wissen und Gewissen jeweils selbständig zu vertreten.",
         "Die Vollmachtgeberin erteilt hiermit den Vollmachtnehmern bei Eintritt des Vorsorgefalls den Auftrag zur "
         "Besorgung der im Punkt Erstens angeführten Geschäfte und ihr Lebenspartner, Herr Thomas BERGER und ihr Sohn, "
         "Herr Lukas WAGNER übernehmen hiermit den entsprechenden Geschäftsbesorgungsauftrag. Für das "
         "Auftragsverhältnis gilt österreichisches Recht.",
         "Ohne dadurch die jeweils selbstständige Vertretungsbefugnis ihrer Vollmachtnehmer im Außenverhältnis abändern "
         "zu wollen, ist es der ausdrückliche Wunsch der Vollmachtgeberin, dass ihre Vertretung primär von ihrem Sohn, "
         "Herrn Lukas WAGNER und erst hilfsweise von ihrem Lebenspartner, Herrn Thomas BERGER ausgeübt wird.",
         "Für den Fall jedoch, dass die in diesem Notariatsakt erteilte Vollmacht (der erteilte Auftrag) zugunsten der "
         "Vollmachtnehmer nicht mehr ausreicht, um für die Vollmachtgeberin alle oder einzelne ihrer Angelegenheiten im "
         "erforderlichen Ausmaß zu besorgen und der Vollmachtgeberin ein Erwachsenenvertreter zu bestellen ist, ersucht "
         "diese das zuständige Gericht, als ihren Erwachsenenvertreter primär ihren Sohn, Herrn Lukas WAGNER und "
         "hilfsweise ihren Lebenspartner, Herrn Thomas BERGER zu bestellen.",
         "als Vollmachts- und Auftragsgeberin\tals Vollmachts- und Auftragsnehmer",
         "als Vollmachts- und Auftragsnehmer\t"});
}

// Four persons without ranks bring in further groups. The form lists nephew, sister, mother,
// brother; the deed gives parent, siblings, named relation, with the sister before the brother as
// entered. A single parent is named as Mutter, while sister and brother merge into Geschwister.
TEST(DeedParagraphs, FourUnrankedPersonsWithSiblingsOneParentAndANamedRelation) {
    // Two of the dates cannot be read. Frühjahr 1920 is printed as typed with no words behind it,
    // and an empty date gives the fixed text Geburtsdatum nicht angegeben. Neither keeps the deed
    // from being built.
    const DocumentForm form = form_of(
        principal_person({"männlich", "Johann", "Steiner", "02.01.1940", "", "Kirchengasse 3", "4650 Lambach",
                          "Österreich"}),
        {authorized_person("custom", {"männlich", "Florian", "Steiner", "11.11.1975"}, std::nullopt, "Neffe"),
         authorized_person("sibling_female", {"weiblich", "Maria", "Steiner", "05.06.1942"}),
         authorized_person("parent_female", {"weiblich", "Theresia", "Steiner", "Frühjahr 1920"}),
         authorized_person("sibling_male", {"männlich", "Josef", "Steiner", ""})});
    // A complete ranking of four would be rejected, but four persons without any rank are
    // accepted.
    ASSERT_TRUE(check_representation_order(form.authorizedPeople));
    // Commas stand between the groups and only the last one gets sowie, und or oder. The typed
    // relation Neffe is taken over unchanged in each case, whereas the built-in Geschwister
    // becomes Geschwistern in the dative. The labels cover mother, sister and brother; the nephew
    // comes fourth and has a paragraph but no label.
    expect_deed(
        form,
        {"Herr Johann STEINER, geboren am 02.01.1940 (zweiten Jänner neunzehnhundertvierzig), Kirchengasse 3, 4650 "
         "Lambach, Österreich",
         "als Vollmacht- und Auftraggeber einerseits und dessen Mutter, dessen Geschwister sowie dessen Neffe,",
         {"Frau Theresia STEINER, geboren am Frühjahr 1920",
          "Frau Maria STEINER, geboren am 05.06.1942 (fünften Juni neunzehnhundertzweiundvierzig)",
          "Herr Josef STEINER, geboren am Geburtsdatum nicht angegeben",
          "Herr Florian STEINER, geboren am 11.11.1975 (elften November neunzehnhundertfünfundsiebzig)"},
         "als gemeinsame Vollmacht- und Auftragnehmer andererseits,",
         "Herr Johann STEINER erteilt hiermit seiner Mutter, Frau Theresia STEINER, seinen Geschwistern, Frau Maria "
         "STEINER und Herrn Josef STEINER sowie seinem Neffe, Herrn Florian STEINER, und zwar jedem von ihnen "
         "selbständig, für den Vorsorgefall im Sinn des Punktes Zweitens dieses Vertrages eine allgemeine und "
         "unbeschränkte Vollmacht, sodass jeder der Vollmachtnehmer berechtigt ist, den Vollmachtgeber in allen "
         "persönlichen und vermögensrechtlichen Angelegenheiten vor Behörden aller Art wie auch gegenüber allen Dritten "
         "nach bestem Wissen und Gewissen jeweils selbständig zu vertreten.",
         "Der Vollmachtgeber erteilt hiermit den Vollmachtnehmern bei Eintritt des Vorsorgefalls den Auftrag zur "
         "Besorgung der im Punkt Erstens angeführten Geschäfte und seine Mutter, Frau Theresia STEINER, seine "
         "Geschwister, Frau Maria STEINER und Herr Josef STEINER und sein Neffe, Herr Florian STEINER übernehmen hiermit "
         "den entsprechenden Geschäftsbesorgungsauftrag. Für das Auftragsverhältnis gilt österreichisches Recht.",
         "Ohne dadurch die jeweils selbstständige Vertretungsbefugnis seiner Vollmachtnehmer im Außenverhältnis abändern "
         "zu wollen, ist es der ausdrückliche Wunsch des Vollmachtgebers, dass seine Vertretung von seiner Mutter, Frau "
         "Theresia STEINER, seinen Geschwistern, Frau Maria STEINER und Herrn Josef STEINER oder seinem Neffe, Herrn "
         "Florian STEINER ausgeübt wird.",
         "Für den Fall jedoch, dass die in diesem Notariatsakt erteilte Vollmacht (der erteilte Auftrag) zugunsten der "
         "Vollmachtnehmer nicht mehr ausreicht, um für den Vollmachtgeber alle oder einzelne seiner Angelegenheiten im "
         "erforderlichen Ausmaß zu besorgen und dem Vollmachtgeber ein Erwachsenenvertreter zu bestellen ist, ersucht "
         "dieser das zuständige Gericht, als seinen Erwachsenenvertreter seine Mutter, Frau Theresia STEINER, seine "
         "Geschwister, Frau Maria STEINER und Herrn Josef STEINER oder seinen Neffe, Herrn Florian STEINER zu bestellen.",
         "als Vollmachts- und Auftragsgeber\tals Vollmachts- und Auftragsnehmerin",
         "als Vollmachts- und Auftragsnehmerin\tals Vollmachts- und Auftragsnehmer"});
}

// A divers person gets neither Herr nor Frau, so the line starts with the first name. The running
// text uses feminine forms for the principal, Vollmachtgeberin, deren and ihrer, and the masculine
// Vollmachtnehmer for the attorney. The signature labels are masculine for both.
TEST(DeedParagraphs, DiversPrincipalAndDiversNiece) {
    // The relation is the typed word Nichte; it takes the feminine ihrer and ihre although the
    // geschlecht of the person is divers.
    const DocumentForm form = form_of(
        principal_person({"divers", "Kim", "Muster", "24.12.1979", "", "Südtiroler Straße 9", "4020 Linz", "Österreich"}),
        {authorized_person("custom",
                           {"divers", "Lea", "Beispiel", "2001-03-15", "", "Landstraße 1", "4020 Linz", "Österreich"},
                           std::nullopt, "Nichte")});
    // A single attorney puts the deed into the singular: the role line loses gemeinsame, und zwar
    // selbständig stands without jedem von ihnen, übernimmt replaces übernehmen, and clause 84
    // says zugunsten des Vollmachtnehmers. The second label row has nobody to name and shrinks to
    // its tab. The year 2001 is spelled zweitausendeins, not by hundreds as the years from 1900 on
    // are.
    expect_deed(
        form,
        {"Kim MUSTER, geboren am 24.12.1979 (vierundzwanzigsten Dezember neunzehnhundertneunundsiebzig), Südtiroler "
         "Straße 9, 4020 Linz, Österreich",
         "als Vollmacht- und Auftraggeberin einerseits und deren Nichte,",
         {"Lea BEISPIEL, geboren am 15.03.2001 (fünfzehnten März zweitausendeins), Landstraße 1, 4020 Linz, Österreich"},
         "als Vollmacht- und Auftragnehmer andererseits,",
         "Kim MUSTER erteilt hiermit ihrer Nichte, Lea BEISPIEL, und zwar selbständig, für den Vorsorgefall im Sinn des "
         "Punktes Zweitens dieses Vertrages eine allgemeine und unbeschränkte Vollmacht, sodass der Vollmachtnehmer "
         "berechtigt ist, die Vollmachtgeberin in allen persönlichen und vermögensrechtlichen Angelegenheiten vor "
         "Behörden aller Art wie auch gegenüber allen Dritten nach bestem Wissen und Gewissen jeweils selbständig zu "
         "vertreten.",
         "Die Vollmachtgeberin erteilt hiermit dem Vollmachtnehmer bei Eintritt des Vorsorgefalls den Auftrag zur "
         "Besorgung der im Punkt Erstens angeführten Geschäfte und ihre Nichte, Lea BEISPIEL übernimmt hiermit den "
         "entsprechenden Geschäftsbesorgungsauftrag. Für das Auftragsverhältnis gilt österreichisches Recht.",
         "Ohne dadurch die jeweils selbstständige Vertretungsbefugnis ihres Vollmachtnehmers im Außenverhältnis abändern "
         "zu wollen, ist es der ausdrückliche Wunsch der Vollmachtgeberin, dass ihre Vertretung von ihrer Nichte, Lea "
         "BEISPIEL ausgeübt wird.",
         "Für den Fall jedoch, dass die in diesem Notariatsakt erteilte Vollmacht (der erteilte Auftrag) zugunsten des "
         "Vollmachtnehmers nicht mehr ausreicht, um für die Vollmachtgeberin alle oder einzelne ihrer Angelegenheiten "
         "im erforderlichen Ausmaß zu besorgen und der Vollmachtgeberin ein Erwachsenenvertreter zu bestellen ist, "
         "ersucht diese das zuständige Gericht, als ihren Erwachsenenvertreter ihre Nichte, Lea BEISPIEL zu bestellen.",
         "als Vollmachts- und Auftragsgeber\tals Vollmachts- und Auftragsnehmer", "\t"});
}

// Father and mother together become Eltern, a word that stays the same in each case used here,
// unlike Kinder and Geschwister. There is only one relation group, so sowie and oder do not occur;
// the und between the two names belongs inside the group.
TEST(DeedParagraphs, BothParents) {
    // 02/03/1967 could be read two ways and has to come out as the second of March: with slashes,
    // too, the day comes first. The mother has a title but no address, so the title stands before
    // her first name and her paragraph ends after the date.
    const DocumentForm form = form_of(
        principal_person({"weiblich", "Sophie", "Klein", "30.04.1995", "", "Maria-Theresia-Straße 20", "4600 Wels",
                          "Österreich"}),
        {authorized_person("parent_male", {"männlich", "Georg", "Klein", "1965-07-01"}),
         authorized_person("parent_female", {"weiblich", "Hannah", "Klein", "02/03/1967", "Dr."})});
    // Nobody has a rank, so clause 74 asks for the parents together, without primär or hilfsweise.
    // The labels go by person: the father is masculine in the first row, the mother feminine in
    // the second, whose right half is empty.
    expect_deed(
        form,
        {"Frau Sophie KLEIN, geboren am 30.04.1995 (dreißigsten April neunzehnhundertfünfundneunzig), "
         "Maria-Theresia-Straße 20, 4600 Wels, Österreich",
         "als Vollmacht- und Auftraggeberin einerseits und deren Eltern,",
         {"Herr Georg KLEIN, geboren am 01.07.1965 (ersten Juli neunzehnhundertfünfundsechzig)",
          "Frau Dr. Hannah KLEIN, geboren am 02.03.1967 (zweiten März neunzehnhundertsiebenundsechzig)"},
         "als gemeinsame Vollmacht- und Auftragnehmer andererseits,",
         "Frau Sophie KLEIN erteilt hiermit ihren Eltern, Herrn Georg KLEIN und Frau Dr. Hannah KLEIN, und zwar jedem "
         "von ihnen selbständig, für den Vorsorgefall im Sinn des Punktes Zweitens dieses Vertrages eine allgemeine und "
         "unbeschränkte Vollmacht, sodass jeder der Vollmachtnehmer berechtigt ist, die Vollmachtgeberin in allen "
         "persönlichen und vermögensrechtlichen Angelegenheiten vor Behörden aller Art wie auch gegenüber allen Dritten "
         "nach bestem Wissen und Gewissen jeweils selbständig zu vertreten.",
         "Die Vollmachtgeberin erteilt hiermit den Vollmachtnehmern bei Eintritt des Vorsorgefalls den Auftrag zur "
         "Besorgung der im Punkt Erstens angeführten Geschäfte und ihre Eltern, Herr Georg KLEIN und Frau Dr. Hannah "
         "KLEIN übernehmen hiermit den entsprechenden Geschäftsbesorgungsauftrag. Für das Auftragsverhältnis gilt "
         "österreichisches Recht.",
         "Ohne dadurch die jeweils selbstständige Vertretungsbefugnis ihrer Vollmachtnehmer im Außenverhältnis abändern "
         "zu wollen, ist es der ausdrückliche Wunsch der Vollmachtgeberin, dass ihre Vertretung von ihren Eltern, Herrn "
         "Georg KLEIN und Frau Dr. Hannah KLEIN ausgeübt wird.",
         "Für den Fall jedoch, dass die in diesem Notariatsakt erteilte Vollmacht (der erteilte Auftrag) zugunsten der "
         "Vollmachtnehmer nicht mehr ausreicht, um für die Vollmachtgeberin alle oder einzelne ihrer Angelegenheiten im "
         "erforderlichen Ausmaß zu besorgen und der Vollmachtgeberin ein Erwachsenenvertreter zu bestellen ist, ersucht "
         "diese das zuständige Gericht, als ihren Erwachsenenvertreter ihre Eltern, Herrn Georg KLEIN und Frau Dr. "
         "Hannah KLEIN zu bestellen.",
         "als Vollmachts- und Auftragsgeberin\tals Vollmachts- und Auftragsnehmer",
         "als Vollmachts- und Auftragsnehmerin\t"});
}

// Compares the markup character by character, since visible_paragraphs reads only text and tabs
// and would not notice a lost tab stop, font or list number. A wife as the only attorney also
// covers the feminine singular in the role line, the clauses and the label.
TEST(DeedParagraphs, MarkupOfEachParagraphForOneFemaleAttorney) {
    // Neither person has a title, and the wife has no date and no address. The runs expected below
    // show that a missing title gets no run at all, not an empty one.
    const DocumentForm form = form_of(
        principal_person({"männlich", "Karl", "Gruber", "1950-02-01", "", "Stadtplatz 1", "4600 Wels", "Österreich"}),
        {authorized_person("spouse_female", {"weiblich", "Anna", "Gruber", ""})});
    const auto paragraphs = deed_paragraphs(form);
    // Comes first in the properties of each run, ahead of bold, underline and language, and is
    // repeated in the properties of each paragraph mark.
    const std::string font = R"(<w:rFonts w:ascii="Times New Roman" w:hAnsi="Times New Roman"/>)";
    // The schema prescribes the order of the children of w:rPr: bold goes before noProof,
    // underline between noProof and lang. Bold can therefore be put in front of this string, but
    // the underlined runs below have to write it out in full.
    const std::string german = R"(<w:noProof/><w:lang w:val="de-AT"/>)";
    // xml:space keeps the leading blank of the first name and surname runs, which is all that
    // separates them from the run before.
    const auto run = [&](const std::string& rpr, const std::string& text) {
        return "<w:r><w:rPr>" + font + rpr + R"(</w:rPr><w:t xml:space="preserve">)" + text + "</w:t></w:r>";
    };
    // The tab that closes a paragraph stands in a run of its own, without a w:t.
    const auto tab = [&](const std::string& rpr) { return "<w:r><w:rPr>" + font + rpr + "</w:rPr><w:tab/></w:r>"; };
    // Tab and text share one run here; in this test only the label rows are built this way.
    const auto tab_text = [&](const std::string& rpr, const std::string& text) {
        return "<w:r><w:rPr>" + font + rpr + R"(</w:rPr><w:tab/><w:t xml:space="preserve">)" + text + "</w:t></w:r>";
    };
    // Positions are twentieths of a point, so 9120 is 456 pt. The stop at 8505 is cleared and a
    // right-aligned one with a hyphen leader set, so the tab at the end of the paragraph fills the
    // rest of the line with hyphens.
    const std::string stops_9120 =
        R"(<w:tabs><w:tab w:val="clear" w:pos="8505"/><w:tab w:val="right" w:leader="hyphen" w:pos="9120"/></w:tabs>)";
    // Principal and attorneys carry the same list number, so Word counts them in one list. The
    // role lines between them have no number.
    const std::string numbered = R"(<w:pStyle w:val="Corpus"/><w:numPr><w:ilvl w:val="0"/><w:numId w:val="6"/></w:numPr>)";

    // The name is split into runs because only the surname is bold. Each later part brings its own
    // leading blank, so a missing title leaves no double blank. The comma after the address is a
    // separate run in front of the tab.
    EXPECT_EQ(paragraphs[0].markup,
              "<w:p><w:pPr>" + numbered + stops_9120 + "<w:rPr>" + font + german + "</w:rPr></w:pPr>" +
                  run(german, "Herr") + run(german, " Karl") + run("<w:b/>" + german, " GRUBER") +
                  run(german, ", geboren am 01.02.1950 (ersten Februar neunzehnhundertfünfzig), Stadtplatz 1, 4600 Wels, "
                              "Österreich") +
                  run(german, ",") + tab(german) + "</w:p>");
    // The role line is indented by 360, that is 18 pt, in place of a number. Its text is
    // underlined, while the run with the tab carries no underline.
    EXPECT_EQ(paragraphs[1].markup,
              R"(<w:p><w:pPr><w:pStyle w:val="Corpus"/>)" + stops_9120 + R"(<w:ind w:left="360"/><w:rPr>)" + font +
                  german + "</w:rPr></w:pPr>" +
                  run(R"(<w:noProof/><w:u w:val="single"/><w:lang w:val="de-AT"/>)",
                      "als Vollmacht- und Auftraggeber einerseits und dessen Ehegattin,") +
                  tab(german) + "</w:p>");
    // Differs from the principal's paragraph in two ways: the paragraph mark has the language
    // without noProof, and no comma run stands before the tab.
    EXPECT_EQ(paragraphs[2].markup,
              "<w:p><w:pPr>" + numbered + stops_9120 + "<w:rPr>" + font + R"(<w:lang w:val="de-AT"/></w:rPr></w:pPr>)" +
                  run(german, "Frau") + run(german, " Anna") + run("<w:b/>" + german, " GRUBER") +
                  run(german, ", geboren am Geburtsdatum nicht angegeben") + tab(german) + "</w:p>");
    // The paragraph mark is bold, but the runs have only bCs, which applies to complex scripts, so
    // they do not ask for bold German text.
    EXPECT_EQ(paragraphs[3].markup,
              R"(<w:p><w:pPr><w:pStyle w:val="Corpus"/>)" + stops_9120 + R"(<w:ind w:left="360"/><w:rPr>)" + font +
                  "<w:b/>" + german + "</w:rPr></w:pPr>" +
                  run(R"(<w:bCs/><w:noProof/><w:u w:val="single"/><w:lang w:val="de-AT"/>)",
                      "als Vollmacht- und Auftragnehmerin andererseits,") +
                  tab("<w:bCs/>" + german) + "</w:p>");
    // Shared by clauses 29, 74 and 84, which carry neither noProof nor a language. Their right
    // stop lies at 9072, not 9120. Clause 73 has other properties and is written out in its own
    // check.
    const std::string clause_properties =
        R"(<w:pPr><w:pStyle w:val="Corpus"/><w:tabs><w:tab w:val="clear" w:pos="8505"/><w:tab w:val="right" w:leader="hyphen" w:pos="9072"/></w:tabs><w:rPr>)" +
        font + "</w:rPr></w:pPr>";
    // The empty first argument leaves just the font in the run properties. A single woman gives
    // die Vollmachtnehmerin and und zwar selbständig, without jede von ihnen.
    EXPECT_EQ(paragraphs[4].markup,
              "<w:p>" + clause_properties +
                  run("",
                      "Herr Karl GRUBER erteilt hiermit seiner Ehegattin, Frau Anna GRUBER, und zwar selbständig, für den "
                      "Vorsorgefall im Sinn des Punktes Zweitens dieses Vertrages eine allgemeine und unbeschränkte "
                      "Vollmacht, sodass die Vollmachtnehmerin berechtigt ist, den Vollmachtgeber in allen persönlichen "
                      "und vermögensrechtlichen Angelegenheiten vor Behörden aller Art wie auch gegenüber allen Dritten "
                      "nach bestem Wissen und Gewissen jeweils selbständig zu vertreten.") +
                  tab("") + "</w:p>");
    // Clause 73 uses the 9120 stop, with noProof on paragraph mark, text and tab alike. The verb
    // is the singular übernimmt, and the attorney stands in the dative, der Vollmachtnehmerin.
    EXPECT_EQ(paragraphs[5].markup,
              R"(<w:p><w:pPr><w:pStyle w:val="Corpus"/>)" + stops_9120 + "<w:rPr>" + font +
                  "<w:noProof/></w:rPr></w:pPr>" +
                  run("<w:noProof/>",
                      "Der Vollmachtgeber erteilt hiermit der Vollmachtnehmerin bei Eintritt des Vorsorgefalls den "
                      "Auftrag zur Besorgung der im Punkt Erstens angeführten Geschäfte und seine Ehegattin, Frau Anna "
                      "GRUBER übernimmt hiermit den entsprechenden Geschäftsbesorgungsauftrag. Für das "
                      "Auftragsverhältnis gilt österreichisches Recht.") +
                  tab("<w:noProof/>") + "</w:p>");
    // A single attorney without a rank leaves clause 74 with no primär and no joining word; the
    // relation follows von directly.
    EXPECT_EQ(paragraphs[6].markup,
              "<w:p>" + clause_properties +
                  run("",
                      "Ohne dadurch die jeweils selbstständige Vertretungsbefugnis seiner Vollmachtnehmerin im "
                      "Außenverhältnis abändern zu wollen, ist es der ausdrückliche Wunsch des Vollmachtgebers, dass "
                      "seine Vertretung von seiner Ehegattin, Frau Anna GRUBER ausgeübt wird.") +
                  tab("") + "</w:p>");
    // The principal appears in two cases within this sentence, für den Vollmachtgeber and dem
    // Vollmachtgeber, while the wife is named in the accusative, seine Ehegattin.
    EXPECT_EQ(paragraphs[7].markup,
              "<w:p>" + clause_properties +
                  run("",
                      "Für den Fall jedoch, dass die in diesem Notariatsakt erteilte Vollmacht (der erteilte Auftrag) "
                      "zugunsten der Vollmachtnehmerin nicht mehr ausreicht, um für den Vollmachtgeber alle oder "
                      "einzelne seiner Angelegenheiten im erforderlichen Ausmaß zu besorgen und dem Vollmachtgeber ein "
                      "Erwachsenenvertreter zu bestellen ist, ersucht dieser das zuständige Gericht, als seinen "
                      "Erwachsenenvertreter seine Ehegattin, Frau Anna GRUBER zu bestellen.") +
                  tab("") + "</w:p>");
    // keepNext holds the row on the same page as the paragraph after it. The second label begins
    // at the left stop 4962, about 248 pt; this stop has no leader, so no hyphens run between the
    // labels.
    EXPECT_EQ(paragraphs[8].markup,
              R"(<w:p><w:pPr><w:pStyle w:val="Corpus"/><w:keepNext/><w:tabs><w:tab w:val="clear" w:pos="8505"/><w:tab w:val="left" w:pos="4962"/></w:tabs><w:spacing w:line="240" w:lineRule="auto"/><w:rPr>)" +
                  font + "<w:b/><w:noProof/></w:rPr></w:pPr>" +
                  run("<w:b/><w:noProof/>", "als Vollmachts- und Auftragsgeber") +
                  tab_text("<w:b/><w:noProof/>", "als Vollmachts- und Auftragsnehmerin") + "</w:p>");
    // Nobody is left for this row, yet both runs are written with empty text, which keeps the
    // paragraph and its tab in the document. The format differs from the first row: keepNext is
    // absent, and a black colour stands in place of noProof.
    EXPECT_EQ(paragraphs[9].markup,
              R"(<w:p><w:pPr><w:pStyle w:val="Corpus"/><w:tabs><w:tab w:val="clear" w:pos="8505"/><w:tab w:val="left" w:pos="4962"/></w:tabs><w:spacing w:line="240" w:lineRule="auto"/><w:rPr>)" +
                  font + R"(<w:b/><w:color w:val="000000"/></w:rPr></w:pPr>)" +
                  run(R"(<w:b/><w:color w:val="000000"/>)", "") + tab_text(R"(<w:b/><w:color w:val="000000"/>)", "") +
                  "</w:p>");
}

// Attorneys who are all women give the feminine plural Vollmachtnehmerinnen. A mixed group takes
// the masculine form, as the first test shows.
TEST(DeedParagraphs, ThreeFemaleAttorneys) {
    // The sister is entered between the daughters, who still have to be named together and ahead
    // of her. Two daughters are called Kinder, just like a son and a daughter.
    const DocumentForm form = form_of(principal_person({"weiblich", "Maria", "Huber", ""}),
                                      {authorized_person("child_female", {"weiblich", "Eva", "Huber", ""}),
                                       authorized_person("sibling_female", {"weiblich", "Rosa", "Huber", ""}),
                                       authorized_person("child_female", {"weiblich", "Lea", "Huber", ""})});
    const auto paragraphs = deed_paragraphs(form);
    using Lines = std::vector<std::string>;
    // The adjective gemeinsame belongs to the plural and stands before the feminine form as well.
    EXPECT_EQ(visible_paragraphs(paragraphs[3].markup),
              Lines{"als gemeinsame Vollmacht- und Auftragnehmerinnen andererseits,\t"});
    // The gender shows twice in this clause, in jede von ihnen and in jede der
    // Vollmachtnehmerinnen. The und inside the group of daughters is kept apart from the sowie
    // between the groups.
    EXPECT_EQ(visible_paragraphs(paragraphs[4].markup),
              Lines{"Frau Maria HUBER erteilt hiermit ihren Kindern, Frau Eva HUBER und Frau Lea HUBER sowie ihrer "
                    "Schwester, Frau Rosa HUBER, und zwar jede von ihnen selbständig, für den Vorsorgefall im Sinn des "
                    "Punktes Zweitens dieses Vertrages eine allgemeine und unbeschränkte Vollmacht, sodass jede der "
                    "Vollmachtnehmerinnen berechtigt ist, die Vollmachtgeberin in allen persönlichen und "
                    "vermögensrechtlichen Angelegenheiten vor Behörden aller Art wie auch gegenüber allen Dritten nach "
                    "bestem Wissen und Gewissen jeweils selbständig zu vertreten.\t"});
    // In clause 73 und does both jobs: it joins the two daughters and then the two groups.
    EXPECT_EQ(visible_paragraphs(paragraphs[5].markup),
              Lines{"Die Vollmachtgeberin erteilt hiermit den Vollmachtnehmerinnen bei Eintritt des Vorsorgefalls den "
                    "Auftrag zur Besorgung der im Punkt Erstens angeführten Geschäfte und ihre Kinder, Frau Eva HUBER und "
                    "Frau Lea HUBER und ihre Schwester, Frau Rosa HUBER übernehmen hiermit den entsprechenden "
                    "Geschäftsbesorgungsauftrag. Für das Auftragsverhältnis gilt österreichisches Recht.\t"});
    // Without ranks the daughters and the sister are offered as alternatives, so oder joins the
    // groups.
    EXPECT_EQ(visible_paragraphs(paragraphs[6].markup),
              Lines{"Ohne dadurch die jeweils selbstständige Vertretungsbefugnis ihrer Vollmachtnehmerinnen im "
                    "Außenverhältnis abändern zu wollen, ist es der ausdrückliche Wunsch der Vollmachtgeberin, dass ihre "
                    "Vertretung von ihren Kindern, Frau Eva HUBER und Frau Lea HUBER oder ihrer Schwester, Frau Rosa "
                    "HUBER ausgeübt wird.\t"});
    // Searching the raw markup works because the phrase has no reserved character and lies within
    // a single run. Just the gendered words are checked here; the rest of clause 84 is compared in
    // full by other tests.
    EXPECT_NE(paragraphs[7].markup.find("zugunsten der Vollmachtnehmerinnen nicht mehr"), std::string::npos);
    // The role line counts groups, not persons: three women give two phrases joined by sowie.
    EXPECT_EQ(visible_paragraphs(paragraphs[1].markup),
              Lines{"als Vollmacht- und Auftraggeberin einerseits und deren Kinder sowie deren Schwester,\t"});
}

// Covers the edges of grouping and naming: more persons than label places, two parents of the same
// gender, a relation without text, and a deed with no usable relation at all.
TEST(DeedParagraphs, FourOrMorePersonsAndRelationPhraseEdges) {
    // Taken with the tests above, the expected order is spouse or partner, children, parents,
    // siblings, named relation. The man whose relation is a single blank still counts as a named
    // relation and comes last.
    const DocumentForm five = form_of(principal_person({"weiblich", "Maria", "Huber", ""}),
                                      {authorized_person("parent_female", {"weiblich", "Ida", "Huber", ""}),
                                       authorized_person("parent_female", {"weiblich", "Eva", "Huber", ""}),
                                       authorized_person("custom", {"männlich", "Tom", "Huber", ""}, std::nullopt, " "),
                                       authorized_person("spouse_female", {"weiblich", "Rosa", "Huber", ""}),
                                       authorized_person("child_male", {"männlich", "Jan", "Huber", ""})});
    // The five-line list below needs its own parentheses, because the preprocessor would otherwise
    // split the macro arguments at the commas between the braces. Lists of one line do without.
    const auto paragraphs = deed_paragraphs(five);
    using Lines = std::vector<std::string>;
    // One paragraph per person; the signature labels name the first three.
    EXPECT_EQ(visible_paragraphs(paragraphs[2].markup),
              (Lines{"Frau Rosa HUBER, geboren am Geburtsdatum nicht angegeben\t",
                     "Herr Jan HUBER, geboren am Geburtsdatum nicht angegeben\t",
                     "Frau Ida HUBER, geboren am Geburtsdatum nicht angegeben\t",
                     "Frau Eva HUBER, geboren am Geburtsdatum nicht angegeben\t",
                     "Herr Tom HUBER, geboren am Geburtsdatum nicht angegeben\t"}));
    // Principal and wife, each with the ending of her own gender.
    EXPECT_EQ(visible_paragraphs(paragraphs[8].markup),
              Lines{"als Vollmachts- und Auftragsgeberin\tals Vollmachts- und Auftragsnehmerin"});
    // Son and first mother. In the order of entry this row would be feminine, then masculine, so
    // it shows that the labels follow the sorted list. The fourth and fifth persons get no label.
    EXPECT_EQ(visible_paragraphs(paragraphs[9].markup),
              Lines{"als Vollmachts- und Auftragsnehmer\tals Vollmachts- und Auftragsnehmerin"});
    // Two mothers are named one by one; a free relation without text is left out.
    EXPECT_EQ(relation_phrase(five), "deren Ehegattin, deren Sohn, deren Mutter sowie deren Mutter");

    // The only person has the code "custom" and no relation word, so there is nothing to form a
    // phrase from.
    const DocumentForm unnamed = form_of(principal_person({"männlich", "Karl", "Huber", ""}),
                                         {authorized_person("custom", {"männlich", "Tom", "Huber", ""})});
    // The fallback replaces the whole phrase, including dessen or deren.
    EXPECT_EQ(relation_phrase(unnamed), "die nachgenannten Personen");
    // In the role line the fallback stands where the relations would, with the usual comma behind
    // it.
    EXPECT_EQ(visible_paragraphs(deed_paragraphs(unnamed)[1].markup),
              Lines{"als Vollmacht- und Auftraggeber einerseits und die nachgenannten Personen,\t"});
    // Three persons make two groups here, so sowie follows the first one directly.
    const DocumentForm partner = form_of(principal_person({"männlich", "Karl", "Huber", ""}),
                                         {authorized_person("partner_female", {"weiblich", "Ida", "Huber", ""}),
                                          authorized_person("child_male", {"männlich", "Jan", "Huber", ""}),
                                          authorized_person("child_female", {"weiblich", "Eva", "Huber", ""})});
    // relation_phrase itself ends without a comma; the one seen in the role line is added around
    // it.
    EXPECT_EQ(relation_phrase(partner), "dessen Lebenspartnerin sowie dessen Kinder");
}

// Two kinds of list pass: one without any rank, even with five persons or none, and one of up to
// three persons whose ranks are 1 to n, each given once and in any order. A mix of ranked and
// unranked persons fails.
TEST(DeedParagraphs, RepresentationOrderChecks) {
    // The persons are identical apart from the rank, so nothing else can explain a different
    // verdict.
    const auto person = [](std::optional<std::uint8_t> rank) {
        return authorized_person("child_male", {"männlich", "Jan", "Huber", ""}, rank);
    };
    using Ranks = std::vector<std::optional<std::uint8_t>>;
    // ranks has one entry per person in the order of the form, and accepted is the verdict
    // expected for the whole list.
    struct Case {
        Ranks ranks;
        bool accepted;
    };
    // An empty optional stands for a person without a rank, unlike 0, which is a rank and is
    // rejected.
    const std::optional<std::uint8_t> none;
    // Braces prefer the initializer-list constructor, so {2} is one person with rank 2, not a list
    // of two. The rejected rows break the rule in different ways: {1, 3} leaves a gap, {1, 2, 2}
    // repeats a rank, {0, 1} starts too low, {2, 3, 4} has no gap but does not start at 1, and {1,
    // 2, 3, 4} is complete but one person too long.
    const Case cases[] = {
        {{}, true},
        {{none}, true},
        {{none, none, none, none, none}, true},
        {{1}, true},
        {{2, 1}, true},
        {{1, 2}, true},
        {{3, 1, 2}, true},
        {{2}, false},
        {{0}, false},
        {{1, 1}, false},
        {{1, none}, false},
        {{none, 2}, false},
        {{1, 3}, false},
        {{0, 1}, false},
        {{1, 2, none}, false},
        {{1, 2, 2}, false},
        {{2, 3, 4}, false},
        {{1, 2, 3, 4}, false},
        {{1, none, none, none}, false},
    };
    for (const auto& c : cases) {
        // Built anew for each row, so no person is carried over from the row before.
        std::vector<AuthorizedPerson> people;
        for (const auto& rank : c.ranks) people.push_back(person(rank));
        const Status status = check_representation_order(people);
        // The ranks are printed with a failure, since the line alone would not tell which row of
        // the table it was.
        EXPECT_EQ(status.ok(), c.accepted) << ::testing::PrintToString(c.ranks);
        // The error is read only for a rejected list. The same message is expected whether a rank
        // is missing, repeated or out of range.
        if (!status) {
            EXPECT_EQ(status.error().message, "Bitte vergeben Sie jeden Rang der Vertretungsreihenfolge genau einmal.");
        }
    }
}
