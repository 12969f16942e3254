/*
 * Orders the authorised persons and puts them into German phrases that agree with the principal,
 * the person and the grammatical case. One sort key of rank, relation group and input position
 * decides the sequence, and both the grouping and the ranked wording start from it. The lists
 * passed between these functions hold pointers into the caller's vector, which must therefore
 * outlive them and must not be resized meanwhile. Single persons are worded with their relation,
 * while several children, siblings or a mother and father together are drawn into one plural
 * phrase.
 */
#include "documents/person_order.hpp"

#include <algorithm>
#include <numeric>
#include <tuple>

#include "lib/whitespace.hpp"

namespace kavelo {

namespace {

// The rank of an unranked person.
constexpr unsigned unranked = 255;

// Any value other than gender_male, an empty one included, leads to the forms of "ihr".
bool principal_is_male(std::string_view geschlecht) { return geschlecht == gender_male; }

// The principal decides the stem, "sein" or "ihr", and the person's word gender together with the
// case decides the ending. A male principal and a female relation in the dative give "seiner".
std::string_view possessive(bool male_principal, WordGender person, GrammaticalCase grammatical_case) {
    const bool male_person = person == WordGender::Male;
    switch (grammatical_case) {
        case GrammaticalCase::Accusative:
            if (male_principal) return male_person ? "seinen" : "seine";
            return male_person ? "ihren" : "ihre";
        case GrammaticalCase::Dative:
            if (male_principal) return male_person ? "seinem" : "seiner";
            return male_person ? "ihrem" : "ihrer";
        case GrammaticalCase::Nominative:
            break;
    }
    // Reached only for the nominative, which leaves the switch without returning.
    if (male_principal) return male_person ? "sein" : "seine";
    return male_person ? "ihr" : "ihre";
}

// Only the dative changes the plural, and "Eltern" is the same in all cases. Groups without a
// common noun give an empty text, so callers pass only the three named here.
std::string_view group_noun(RelationGroup group, GrammaticalCase grammatical_case) {
    const bool dative = grammatical_case == GrammaticalCase::Dative;
    switch (group) {
        case RelationGroup::Children: return dative ? "Kindern" : "Kinder";
        case RelationGroup::Parents: return "Eltern";
        case RelationGroup::Siblings: return dative ? "Geschwistern" : "Geschwister";
        default: return {};
    }
}

// Two mothers or two fathers do not count: both kinds must occur before the persons are worded as
// "Eltern".
bool has_mother_and_father(const PersonRefs& parents) {
    bool mother = false;
    bool father = false;
    for (const AuthorizedPerson* parent : parents) {
        const RelationKind kind = relation_kind(parent->relationCode);
        mother = mother || kind == RelationKind::ParentFemale;
        father = father || kind == RelationKind::ParentMale;
    }
    return mother && father;
}

}  // namespace

// Spouses and partners share a group, so they compete for the single spouse place when the persons
// are grouped.
RelationGroup relation_group(RelationKind kind) {
    switch (kind) {
        case RelationKind::SpouseMale:
        case RelationKind::SpouseFemale:
        case RelationKind::PartnerMale:
        case RelationKind::PartnerFemale: return RelationGroup::SpousesAndPartners;
        case RelationKind::ChildMale:
        case RelationKind::ChildFemale: return RelationGroup::Children;
        case RelationKind::ParentMale:
        case RelationKind::ParentFemale: return RelationGroup::Parents;
        case RelationKind::SiblingMale:
        case RelationKind::SiblingFemale: return RelationGroup::Siblings;
        case RelationKind::Other: break;
    }
    return RelationGroup::Others;
}

// The relation code wins over the person's own gender entry, because the possessive must agree
// with the relation word that follows it. Only a relation of kind Other falls back to geschlecht,
// where everything but male counts as female.
WordGender relation_gender(const AuthorizedPerson& person) {
    switch (relation_kind(person.relationCode)) {
        case RelationKind::SpouseMale:
        case RelationKind::ChildMale:
        case RelationKind::ParentMale:
        case RelationKind::SiblingMale:
        case RelationKind::PartnerMale: return WordGender::Male;
        case RelationKind::SpouseFemale:
        case RelationKind::ChildFemale:
        case RelationKind::ParentFemale:
        case RelationKind::SiblingFemale:
        case RelationKind::PartnerFemale: return WordGender::Female;
        case RelationKind::Other: break;
    }
    return person.geschlecht == gender_male ? WordGender::Male : WordGender::Female;
}

// Compares the keys element by element. A person of rank 1 at position 2 precedes an unranked one
// at position 0, since 1 is below 255; a rank of 255 would compare as unranked.
bool relation_order(const AuthorizedPerson& a, std::size_t position_a, const AuthorizedPerson& b,
                    std::size_t position_b) {
    const auto key = [](const AuthorizedPerson& person, std::size_t position) {
        // The numeric values of the RelationGroup enumerators decide between persons of equal
        // rank, so reordering that enumeration changes the deed text. The position comes last and
        // makes every key distinct.
        return std::make_tuple(person.priority ? unsigned{*person.priority} : unranked,
                               static_cast<int>(relation_group(relation_kind(person.relationCode))), position);
    };
    return key(a, position_a) < key(b, position_b);
}

// Sorts positions instead of persons, because the original position is part of the key and the
// input must stay as it is.
PersonRefs ordered_authorized_persons(const std::vector<AuthorizedPerson>& persons) {
    std::vector<std::size_t> positions(persons.size());
    std::iota(positions.begin(), positions.end(), std::size_t{0});
    std::stable_sort(positions.begin(), positions.end(), [&](std::size_t a, std::size_t b) {
        return relation_order(persons[a], a, persons[b], b);
    });
    PersonRefs ordered;
    ordered.reserve(persons.size());
    for (std::size_t position : positions) ordered.push_back(&persons[position]);
    return ordered;
}

// Goes through the persons in their sorted order, so each group keeps that order within itself.
RelationGroups group_authorized_persons(const std::vector<AuthorizedPerson>& persons) {
    RelationGroups groups;
    for (const AuthorizedPerson* person : ordered_authorized_persons(persons)) {
        switch (relation_group(relation_kind(person->relationCode))) {
            case RelationGroup::SpousesAndPartners:
                // The first spouse or partner in the order takes the single place; each further
                // one is listed among the others.
                if (!groups.spouse) {
                    groups.spouse = person;
                } else {
                    groups.others.push_back(person);
                }
                break;
            case RelationGroup::Children: groups.children.push_back(person); break;
            case RelationGroup::Parents: groups.parents.push_back(person); break;
            case RelationGroup::Siblings: groups.siblings.push_back(person); break;
            case RelationGroup::Others: groups.others.push_back(person); break;
        }
    }
    return groups;
}

// The result has the shape possessive, relation, comma, name, for example "seine" before the label
// of a male principal's daughter in the accusative. The case goes into both the possessive and the
// salutation.
std::string person_reference(const PersonDetails& principal, const AuthorizedPerson& person,
                             GrammaticalCase grammatical_case) {
    const std::string label = relation_label(person);
    std::string name = salutation_and_name(person_details_of(person), grammatical_case);
    // Without a relation there is no noun for a possessive to stand before, so the name is used
    // alone.
    if (trim(label).empty()) return name;
    std::string reference(possessive(principal_is_male(principal.geschlecht), relation_gender(person), grammatical_case));
    reference += ' ';
    reference += label;
    reference += ", ";
    reference += name;
    return reference;
}

std::string group_reference(std::string_view principal_geschlecht, const PersonRefs& persons,
                            GrammaticalCase grammatical_case, RelationGroup group) {
    std::vector<std::string> names;
    names.reserve(persons.size());
    for (const AuthorizedPerson* person : persons) {
        names.push_back(salutation_and_name(person_details_of(*person), grammatical_case));
    }
    const bool dative = grammatical_case == GrammaticalCase::Dative;
    // The plural possessive does not depend on the gender of the persons, and only the dative
    // differs from the other cases.
    std::string reference = principal_is_male(principal_geschlecht) ? (dative ? "seinen" : "seine")
                                                                    : (dative ? "ihren" : "ihre");
    reference += ' ';
    reference += group_noun(group, grammatical_case);
    reference += ", ";
    reference += join_list(names, "und");
    return reference;
}

// The sequence of the entries is fixed: spouse, children, parents, siblings, others. A rank
// therefore affects only the order within a group, and wording that must follow the ranks goes
// through enumerate_with_order.
std::string enumerate_authorized_persons(const PersonDetails& principal, const std::vector<AuthorizedPerson>& persons,
                                         GrammaticalCase grammatical_case, std::string_view separator) {
    const RelationGroups groups = group_authorized_persons(persons);
    std::vector<std::string> entries;
    const auto add_one_by_one = [&](const PersonRefs& group) {
        for (const AuthorizedPerson* person : group) {
            entries.push_back(person_reference(principal, *person, grammatical_case));
        }
    };
    if (groups.spouse) entries.push_back(person_reference(principal, *groups.spouse, grammatical_case));
    // One child alone is worded with its own relation; the plural phrase needs at least two.
    if (groups.children.size() >= 2) {
        entries.push_back(group_reference(principal.geschlecht, groups.children, grammatical_case,
                                          RelationGroup::Children));
    } else {
        add_one_by_one(groups.children);
    }
    // A single parent, or two of the same kind, is named one by one, since the plural phrase
    // requires both a mother and a father.
    if (groups.parents.size() >= 2 && has_mother_and_father(groups.parents)) {
        entries.push_back(
            group_reference(principal.geschlecht, groups.parents, grammatical_case, RelationGroup::Parents));
    } else {
        add_one_by_one(groups.parents);
    }
    if (groups.siblings.size() >= 2) {
        entries.push_back(
            group_reference(principal.geschlecht, groups.siblings, grammatical_case, RelationGroup::Siblings));
    } else {
        add_one_by_one(groups.siblings);
    }
    add_one_by_one(groups.others);
    return join_list(entries, separator);
}

// Uses rank labels as soon as there are two persons and at least one has a rank; otherwise the
// persons are joined as alternatives with "oder".
std::string enumerate_with_order(const PersonDetails& principal, const std::vector<AuthorizedPerson>& persons,
                                 GrammaticalCase grammatical_case) {
    // In the ranked wording "von " is repeated in each entry after its label, while the unranked
    // wording has it once in front of the whole list.
    const std::string_view prefix = grammatical_case == GrammaticalCase::Dative ? "von " : "";
    const bool ranked = std::any_of(persons.begin(), persons.end(),
                                    [](const AuthorizedPerson& person) { return person.priority.has_value(); });
    if (persons.size() >= 2 && ranked) {
        std::vector<std::string_view> labels;
        if (persons.size() == 3) {
            labels = {"primär", "sekundär", "tertiär"};
        } else {
            // For two persons in the dative the entries begin with "primär von" and "erst
            // hilfsweise von".
            labels = {"primär", grammatical_case == GrammaticalCase::Dative ? "erst hilfsweise" : "hilfsweise"};
        }
        const PersonRefs ordered = ordered_authorized_persons(persons);
        std::vector<std::string> entries;
        // The labels follow the sorted order, not the stored rank: if only the second of two
        // persons has a rank, that person is "primär". The double bound keeps both lists within
        // range.
        for (std::size_t i = 0; i < labels.size() && i < ordered.size(); ++i) {
            std::string entry(labels[i]);
            entry += ' ';
            entry += prefix;
            entry += person_reference(principal, *ordered[i], grammatical_case);
            entries.push_back(std::move(entry));
        }
        return join_list(entries, "und");
    }
    return std::string(prefix) + enumerate_authorized_persons(principal, persons, grammatical_case, "oder");
}

// Appends role and relation in brackets to the person's description, with a default text for
// either one that is blank.
std::string person_list_line(const AuthorizedPerson& person) {
    std::string line = person_description(person_details_of(person));
    line += " (";
    const std::string_view role = trim(person.rolle);
    line += role.empty() ? std::string_view("Bevollmächtigte Person") : role;
    line += ", ";
    // Kept in a variable of its own because the trimmed relation is only a view into it; trimming
    // a temporary would leave that view dangling.
    const std::string label = relation_label(person);
    const std::string_view relation = trim(label);
    line += relation.empty() ? std::string_view("Relation nicht angegeben") : relation;
    line += ')';
    return line;
}

// Gives the ranks in input order, duplicates included. Unranked persons are skipped, so an index
// into the result need not match the one into persons.
std::vector<std::uint8_t> assigned_priorities(const std::vector<AuthorizedPerson>& persons) {
    std::vector<std::uint8_t> priorities;
    for (const AuthorizedPerson& person : persons) {
        if (person.priority) priorities.push_back(*person.priority);
    }
    return priorities;
}

}  // namespace kavelo
