// Order, grouping and enumeration of the authorised persons of a deed:
// ranked persons first, then spouses and partners, children, parents,
// siblings and everyone else; each named from the principal's side
// ("ihrem Ehemann, Herrn …", "seine Kinder, …").
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "documents/document_form.hpp"
#include "documents/wording.hpp"

namespace kavelo {

enum class RelationGroup {
    SpousesAndPartners = 0,
    Children = 1,
    Parents = 2,
    Siblings = 3,
    Others = 4,
};

RelationGroup relation_group(RelationKind kind);

// The grammatical gender with which a person is worded: from the relation
// code, for any other code male only for exactly "männlich".
enum class WordGender { Male, Female };

WordGender relation_gender(const AuthorizedPerson& person);

// True when `a` at list position `position_a` comes before `b` at
// `position_b`: by rank (none counts as 255), relation group, list position.
bool relation_order(const AuthorizedPerson& a, std::size_t position_a, const AuthorizedPerson& b,
                    std::size_t position_b);

// References into `persons`, which must outlive the result.
using PersonRefs = std::vector<const AuthorizedPerson*>;

PersonRefs ordered_authorized_persons(const std::vector<AuthorizedPerson>& persons);

struct RelationGroups {
    const AuthorizedPerson* spouse = nullptr;
    PersonRefs children;
    PersonRefs parents;
    PersonRefs siblings;
    PersonRefs others;
};

RelationGroups group_authorized_persons(const std::vector<AuthorizedPerson>& persons);

// "ihrem Ehemann, Herrn Max MUSTERMANN"; the name alone without a label.
std::string person_reference(const PersonDetails& principal, const AuthorizedPerson& person,
                             GrammaticalCase grammatical_case);

// "ihren Kindern, Herrn … und Frau …" for the groups Children, Parents and
// Siblings.
std::string group_reference(std::string_view principal_geschlecht, const PersonRefs& persons,
                            GrammaticalCase grammatical_case, RelationGroup group);

// All persons, grouped, joined with `separator` before the last entry.
std::string enumerate_authorized_persons(const PersonDetails& principal, const std::vector<AuthorizedPerson>& persons,
                                         GrammaticalCase grammatical_case, std::string_view separator);

// With ranks: "primär von ihrem Ehemann, … und erst hilfsweise von …";
// otherwise the enumeration joined with "oder" ("von " before it in the
// dative).
std::string enumerate_with_order(const PersonDetails& principal, const std::vector<AuthorizedPerson>& persons,
                                 GrammaticalCase grammatical_case);

// "{description} ({role}, {relation})" for the persons list of the text PDF.
std::string person_list_line(const AuthorizedPerson& person);

// The ranks that are set, in list order.
std::vector<std::uint8_t> assigned_priorities(const std::vector<AuthorizedPerson>& persons);

}  // namespace kavelo
