// German wording of persons, relations and the notary in the deed.
//
// Every builder reads the record fields as they are and trims what it uses;
// surnames are written in capitals (full Unicode upper-casing).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "documents/document_form.hpp"
#include "lib/result.hpp"
#include "settings/settings_records.hpp"

namespace kavelo {

// The ten relation codes in their fixed order, and every other code.
enum class RelationKind {
    SpouseMale = 0,
    SpouseFemale = 1,
    ChildMale = 2,
    ChildFemale = 3,
    ParentMale = 4,
    ParentFemale = 5,
    SiblingMale = 6,
    SiblingFemale = 7,
    PartnerMale = 8,
    PartnerFemale = 9,
    Other = 10,
};

// "nom", "akk", "dat"; any other text counts as nominative.
enum class GrammaticalCase { Nominative, Accusative, Dative };

GrammaticalCase grammatical_case(std::string_view text);

inline constexpr std::string_view gender_male = "männlich";
inline constexpr std::string_view gender_female = "weiblich";

// The trimmed code, compared exactly.
RelationKind relation_kind(std::string_view relation_code);

// "Ehemann", "Ehegattin", "Sohn", … for the ten codes; for any other code
// the trimmed customRelation (may be empty).
std::string relation_label(const AuthorizedPerson& person);

// Title, first name and surname in capitals: "Mag. Anna MÜLLER".
std::string person_full_name(const PersonDetails& person);

// "Frau …", "Herr …" (nominative) or "Herrn …" (other cases); no
// salutation for any other gender.
std::string salutation_and_name(const PersonDetails& person, GrammaticalCase grammatical_case);

PersonDetails person_details_of(const AuthorizedPerson& person);

// "{name}, geboren am {birth}, {address}", without ", {address}" when there
// is no address.
std::string person_description(const PersonDetails& person);

// The person line as WordprocessingML runs: salutation, title and first name
// plain, surname bold, then ", geboren am …" with the address.
std::string person_line_runs(const PersonDetails& person, std::string_view salutation);

// Title, first name and surname as stored (no capitals, no addition).
std::string notary_display_name(const Notar& notar);

// Title, first name, surname in capitals and ", {zusatz}" when there is one.
std::string notary_name_line(const Notar& notar);

// The notaries a substitute may represent, in stored order: no substitutes
// themselves, not the substitute, and named in its substitutesFor.
std::vector<const Notar*> represented_notaries(const std::vector<Notar>& notaries, const Notar& substitute);

inline constexpr std::string_view represented_notary_missing =
    "Bitte wählen Sie einen für diesen Substituten hinterlegten Notar aus.";

// The deed's opening sentence naming the notary (or the substitute and the
// notary represented) and the office.
Result<std::string> notary_clause(const Notar& notar, const std::vector<Notar>& notaries,
                                  std::string_view represented_id);

// "A", "A und B", "A, B und C" for the separator "und".
std::string join_list(const std::vector<std::string>& items, std::string_view separator);

// "als Vollmachts- und Auftrags{stem}", with "in" appended for "weiblich";
// empty without a gender.
std::string role_phrase(std::optional<std::string_view> gender, std::string_view stem);

}  // namespace kavelo
