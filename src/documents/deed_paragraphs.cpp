/*
 * Turns the form into ten pairs of a placeholder and its replacement markup. Two tables of
 * inflected words, one picked by the gender of the principal and one by the number and gender of
 * the authorised persons, supply the pieces that fill() puts into the clause texts by position.
 * The person lines and the signature labels share one ordered list, so both name the persons in
 * the same sequence. The rank check stands apart: deed_paragraphs does not call it, so a caller
 * that relies on valid ranks has to run it first.
 */
#include "documents/deed_paragraphs.hpp"

#include <algorithm>
#include <optional>

#include "documents/person_order.hpp"
#include "documents/wording.hpp"
#include "documents/wordml.hpp"

namespace kavelo {

namespace {

// Words that follow the grammatical gender of the principal.
struct PrincipalForms {
    std::string_view article;
    std::string_view noun;
    std::string_view accusative;
    std::string_view dative;
    std::string_view genitive;
    std::string_view demonstrative;
    std::string_view role;
    std::string_view possessive_nom;
    std::string_view possessive_gen;
    std::string_view possessive_acc;
    // Repeated before every item of relation_phrase, as in "deren Kinder" or "dessen Kinder".
    std::string_view relative;
    // Possessive before the singular male owner noun ("ihres", "seines") and
    // before the others ("ihrer", "seiner").
    std::string_view owner_genitive_male;
    std::string_view owner_genitive_other;
};

// The values are positional: both tables must follow the member order of the struct, and since
// every member is a string view, a swapped pair would still compile.
constexpr PrincipalForms principal_female{
    "Die", "Vollmachtgeberin", "die Vollmachtgeberin", "der Vollmachtgeberin", "der Vollmachtgeberin", "diese",
    "Vollmacht- und Auftraggeberin", "ihre", "ihrer", "ihren", "deren", "ihres", "ihrer"};
constexpr PrincipalForms principal_male{
    "Der", "Vollmachtgeber", "den Vollmachtgeber", "dem Vollmachtgeber", "des Vollmachtgebers", "dieser",
    "Vollmacht- und Auftraggeber", "seine", "seiner", "seinen", "dessen", "seines", "seiner"};

// Words that follow the gender and number of the authorised persons.
struct AttorneyForms {
    std::string_view dative;
    std::string_view genitive;
    // In the plural this is "jeder der …", which is grammatically singular and fits the
    // "berechtigt ist" fixed in clause_29.
    std::string_view subject;
    // Follows the list of names in clause_73, not the subject above, and is therefore plural for
    // several persons.
    std::string_view verb;
    // Stands directly before "selbständig" in clause_29 with no space between, so a filled value
    // ends in a space and the singular one is empty.
    std::string_view each;
    std::string_view role;
    // The noun after the possessive of the principal. Only the singular male takes the genitive
    // ending, as in "ihres Vollmachtnehmers".
    std::string_view owner_noun;
    // Selects the possessive that matches owner_noun: "ihres" or "seines" when true, "ihrer" or
    // "seiner" when false.
    bool singular_male;
};

constexpr AttorneyForms attorney_singular_female{"der Vollmachtnehmerin", "der Vollmachtnehmerin",
                                                 "die Vollmachtnehmerin", "übernimmt", "",
                                                 "Vollmacht- und Auftragnehmerin", "Vollmachtnehmerin", false};
constexpr AttorneyForms attorney_singular_male{"dem Vollmachtnehmer", "des Vollmachtnehmers", "der Vollmachtnehmer",
                                               "übernimmt", "", "Vollmacht- und Auftragnehmer", "Vollmachtnehmers",
                                               true};
constexpr AttorneyForms attorney_plural_female{
    "den Vollmachtnehmerinnen", "der Vollmachtnehmerinnen", "jede der Vollmachtnehmerinnen", "übernehmen",
    "jede von ihnen ", "gemeinsame Vollmacht- und Auftragnehmerinnen", "Vollmachtnehmerinnen", false};
constexpr AttorneyForms attorney_plural_male{
    "den Vollmachtnehmern", "der Vollmachtnehmer", "jeder der Vollmachtnehmer", "übernehmen",
    "jedem von ihnen ", "gemeinsame Vollmacht- und Auftragnehmer", "Vollmachtnehmer", false};

const PrincipalForms& principal_forms(const PersonDetails& principal) {
    // Any gender other than male, an empty one included, is worded as female.
    return principal.geschlecht == gender_male ? principal_male : principal_female;
}

bool is_female(const AuthorizedPerson& person) { return person.geschlecht == gender_female; }

const AttorneyForms& attorney_forms(const std::vector<AuthorizedPerson>& people) {
    // The female forms need every person to be female. A mixed group, or one with a person of
    // unset gender, gets the male plural, and an empty list gets the male singular, so a table is
    // always returned.
    if (people.size() <= 1) {
        return people.size() == 1 && is_female(people.front()) ? attorney_singular_female : attorney_singular_male;
    }
    return std::all_of(people.begin(), people.end(), is_female) ? attorney_plural_female : attorney_plural_male;
}

// The salutation of a person line: none for any gender but the two.
std::string_view line_salutation(std::string_view geschlecht) {
    if (geschlecht == gender_male) return "Herr";
    if (geschlecht == gender_female) return "Frau";
    return {};
}

// Fills the "{}" of a clause text in order.
std::string fill(std::string_view text, std::initializer_list<std::string_view> values) {
    // Only the clause text is searched for "{}", so a name that contains these characters is
    // inserted as it stands. With too few values the remaining "{}" stay in the result, and
    // surplus values are dropped. For "{} {} erteilt" with "Die" and "Vollmachtgeberin" the second
    // search starts just behind the first hole and keeps the space between them.
    std::string out;
    auto value = values.begin();
    std::size_t pos = 0;
    while (true) {
        const std::size_t hole = text.find("{}", pos);
        if (hole == std::string_view::npos || value == values.end()) break;
        out += text.substr(pos, hole - pos);
        out += *value++;
        pos = hole + 2;
    }
    out += text.substr(pos);
    return out;
}

// The number and order of the "{}" in each clause must match the value list in deed_paragraphs:
// five here, five in clause_73, four in clause_74 and seven in clause_84. Nothing checks this at
// compile time.
constexpr std::string_view clause_29 =
    "{} erteilt hiermit {}, und zwar {}selbständig, für den Vorsorgefall im Sinn des Punktes Zweitens dieses "
    "Vertrages eine allgemeine und unbeschränkte Vollmacht, sodass {} berechtigt ist, {} in allen persönlichen und "
    "vermögensrechtlichen Angelegenheiten vor Behörden aller Art wie auch gegenüber allen Dritten nach bestem "
    "Wissen und Gewissen jeweils selbständig zu vertreten.";
constexpr std::string_view clause_73 =
    "{} {} erteilt hiermit {} bei Eintritt des Vorsorgefalls den Auftrag zur Besorgung der im Punkt Erstens "
    "angeführten Geschäfte und {} {} hiermit den entsprechenden Geschäftsbesorgungsauftrag. Für das "
    "Auftragsverhältnis gilt österreichisches Recht.";
constexpr std::string_view clause_74 =
    "Ohne dadurch die jeweils selbstständige Vertretungsbefugnis {} im Außenverhältnis abändern zu wollen, ist es "
    "der ausdrückliche Wunsch {}, dass {} Vertretung {} ausgeübt wird.";
constexpr std::string_view clause_84 =
    "Für den Fall jedoch, dass die in diesem Notariatsakt erteilte Vollmacht (der erteilte Auftrag) zugunsten {} "
    "nicht mehr ausreicht, um für {} alle oder einzelne {} Angelegenheiten im erforderlichen Ausmaß zu besorgen "
    "und {} ein Erwachsenenvertreter zu bestellen ist, ersucht {} das zuständige Gericht, als {} "
    "Erwachsenenvertreter {} zu bestellen.";

std::optional<std::string_view> gender_at(const PersonRefs& ordered, std::size_t index) {
    // A missing person yields no value instead of an out-of-range access, so the label code can
    // ask for three persons whatever the length of the list. The view points into the person
    // record and is valid only as long as the form.
    if (index >= ordered.size()) return std::nullopt;
    return std::string_view(ordered[index]->geschlecht);
}

}  // namespace

Status check_representation_order(const std::vector<AuthorizedPerson>& authorized_people) {
    // Only the ranks that were given are expected here, so fewer entries than persons means that
    // someone has none.
    std::vector<std::uint8_t> ranks = assigned_priorities(authorized_people);
    if (ranks.empty()) return {};
    const std::size_t n = authorized_people.size();
    if (n == 1 && ranks.front() == 1) return {};
    std::sort(ranks.begin(), ranks.end());
    // As soon as one rank exists, everybody needs one. Four or more persons with any rank fail,
    // and so does a single person whose rank is not 1.
    bool valid = (n == 2 || n == 3) && ranks.size() == n;
    // After sorting, position i must hold i + 1. Ranks 2 and 1 sort to 1, 2 and pass; 1 and 1 fail
    // at the second position; 1 and 3 fail there too, as a gap.
    for (std::size_t i = 0; valid && i < ranks.size(); ++i) valid = ranks[i] == i + 1;
    if (!valid) return fail(std::string(representation_order_invalid));
    return {};
}

std::string relation_phrase(const DocumentForm& form) {
    const std::string_view relative = principal_forms(form.principal).relative;
    // The items follow a fixed sequence of groups: spouse, children, parents, siblings, others.
    // Neither the order of the form nor the ranks decide which group comes first.
    const RelationGroups groups = group_authorized_persons(form.authorizedPeople);
    std::vector<std::string> items;
    const auto add = [&](std::string_view word) {
        std::string item(relative);
        item += ' ';
        item += word;
        items.push_back(std::move(item));
    };
    const auto add_labels = [&](const PersonRefs& persons) {
        for (const AuthorizedPerson* person : persons) add(relation_label(*person));
    };
    if (groups.spouse) {
        // The two spouse codes get fixed nouns; any other code in this group falls back to its
        // label.
        switch (relation_kind(groups.spouse->relationCode)) {
            case RelationKind::SpouseMale: add("Ehegatte"); break;
            case RelationKind::SpouseFemale: add("Ehegattin"); break;
            default: add(relation_label(*groups.spouse)); break;
        }
    }
    // Several children share one word. A female principal with a husband and two children gives
    // the items "deren Ehegatte" and "deren Kinder".
    if (groups.children.size() >= 2) {
        add("Kinder");
    } else {
        add_labels(groups.children);
    }
    bool mother = false;
    bool father = false;
    for (const AuthorizedPerson* parent : groups.parents) {
        mother = mother || relation_kind(parent->relationCode) == RelationKind::ParentFemale;
        father = father || relation_kind(parent->relationCode) == RelationKind::ParentMale;
    }
    // "Eltern" needs both a mother and a father among the parents. Two parents of the same kind
    // are listed singly, each with its own label.
    if (groups.parents.size() >= 2 && mother && father) {
        add("Eltern");
    } else {
        add_labels(groups.parents);
    }
    if (groups.siblings.size() >= 2) {
        add("Geschwister");
    } else {
        add_labels(groups.siblings);
    }
    for (const AuthorizedPerson* person : groups.others) {
        // An empty label is skipped, since it would leave a relative pronoun with no noun behind
        // it.
        if (const std::string label = relation_label(*person); !label.empty()) add(label);
    }
    if (items.empty()) return "die nachgenannten Personen";
    return join_list(items, "sowie");
}

std::array<DeedParagraph, deed_paragraph_count> deed_paragraphs(const DocumentForm& form) {
    const PersonDetails& principal = form.principal;
    const std::vector<AuthorizedPerson>& people = form.authorizedPeople;
    const PrincipalForms& giver = principal_forms(principal);
    const AttorneyForms& taker = attorney_forms(people);
    // Holds pointers to the persons of the form, which must not change while the paragraphs are
    // built. The person lines and the signature labels read from this list.
    const PersonRefs ordered = ordered_authorized_persons(people);

    std::string attorney_lines;
    // One paragraph per person, joined without a separator, all replace a single placeholder. With
    // no persons the placeholder is replaced by nothing.
    for (const AuthorizedPerson* person : ordered) {
        attorney_lines += paragraph(ppr_attorney, {person_line_runs(person_details_of(*person),
                                                                    line_salutation(person->geschlecht)),
                                                   tab_run(rpr_german)});
    }

    // A female principal with one male attorney gives "ihres Vollmachtnehmers", and with several
    // "ihrer Vollmachtnehmer".
    std::string owner_phrase(taker.singular_male ? giver.owner_genitive_male : giver.owner_genitive_other);
    owner_phrase += ' ';
    owner_phrase += taker.owner_noun;

    const std::string principal_name = salutation_and_name(principal, GrammaticalCase::Nominative);
    // The same persons are listed in a different case for each clause, because the sentence around
    // the hole governs it: dative after "erteilt hiermit", nominative as the subject in clause_73,
    // accusative as the object of "bestellen" in clause_84.
    const std::string clause_29_text =
        fill(clause_29, {principal_name,
                         enumerate_authorized_persons(principal, people, GrammaticalCase::Dative, "sowie"), taker.each,
                         taker.subject, giver.accusative});
    const std::string clause_73_text =
        fill(clause_73, {giver.article, giver.noun, taker.dative,
                         enumerate_authorized_persons(principal, people, GrammaticalCase::Nominative, "und"),
                         taker.verb});
    const std::string clause_74_text =
        fill(clause_74, {owner_phrase, giver.genitive, giver.possessive_nom,
                         enumerate_with_order(principal, people, GrammaticalCase::Dative)});
    const std::string clause_84_text =
        fill(clause_84, {taker.genitive, giver.accusative, giver.possessive_gen, giver.dative, giver.demonstrative,
                         giver.possessive_acc, enumerate_with_order(principal, people, GrammaticalCase::Accusative)});

    std::string role_line_giver = "als ";
    role_line_giver += giver.role;
    role_line_giver += " einerseits und ";
    role_line_giver += relation_phrase(form);
    role_line_giver += ',';
    std::string role_line_taker = "als ";
    role_line_taker += taker.role;
    role_line_taker += " andererseits,";

    // The array has a fixed size, so a dropped entry would still compile and leave an empty
    // placeholder at the end. The first label line pairs the principal with the first ordered
    // person, the second line holds the second and third, and a fourth person gets no label.
    return {{
        {"{{PARA_GEBER_INTRO}}",
         paragraph(ppr_principal, {person_line_runs(principal, line_salutation(principal.geschlecht)),
                                   text_run(rpr_german, ","), tab_run(rpr_german)})},
        {"{{PARA_ROLLE_EIN}}", paragraph(ppr_role, {text_run(rpr_underlined, role_line_giver), tab_run(rpr_german)})},
        {"{{PARA_NEHMER_INTRO}}", std::move(attorney_lines)},
        {"{{PARA_ROLLE_AND}}",
         paragraph(ppr_role_bold, {text_run(rpr_underlined_bcs, role_line_taker), tab_run(rpr_german_bcs)})},
        {"{{PARA_29}}", paragraph(ppr_clause, {text_run(rpr_plain, clause_29_text), tab_run(rpr_plain)})},
        {"{{PARA_73}}",
         paragraph(ppr_clause_noproof, {text_run(rpr_noproof, clause_73_text), tab_run(rpr_noproof)})},
        {"{{PARA_74}}", paragraph(ppr_clause, {text_run(rpr_plain, clause_74_text), tab_run(rpr_plain)})},
        {"{{PARA_84}}", paragraph(ppr_clause, {text_run(rpr_plain, clause_84_text), tab_run(rpr_plain)})},
        {"{{PARA_SIG_LABEL1}}",
         paragraph(ppr_labels, {text_run(rpr_label, role_phrase(std::string_view(principal.geschlecht), "geber")),
                                tab_text_run(rpr_label, role_phrase(gender_at(ordered, 0), "nehmer"))})},
        {"{{PARA_SIG_LABEL2}}",
         paragraph(ppr_labels_black, {text_run(rpr_label_black, role_phrase(gender_at(ordered, 1), "nehmer")),
                                      tab_text_run(rpr_label_black, role_phrase(gender_at(ordered, 2), "nehmer"))})},
    }};
}

}  // namespace kavelo
