/*
 * Builds the German phrases for persons, relations and notaries from record fields. The small
 * helpers at the top trim fields and join the non-empty ones, and the public builders put names,
 * birth data and addresses together from them. Relations go through one table, whose index doubles
 * as the RelationKind value. For a substitute, notary_clause first gets the eligible notaries from
 * represented_notaries and fails if it can't settle on one. The results are plain text except for
 * person_line_runs, which hands its pieces to the XML run builders.
 */
#include "documents/wording.hpp"

#include <array>

#include "documents/notary_office.hpp"
#include "documents/number_words.hpp"
#include "documents/wordml.hpp"
#include "lib/letter_case.hpp"
#include "lib/whitespace.hpp"

namespace kavelo {

namespace {

struct RelationCode {
    std::string_view code;
    std::string_view label;
};

// The order must match the values of RelationKind: relation_kind casts the index found here to the
// enum, and relation_label uses the enum as an index. "child_female" stands at index 3, which is
// ChildFemale. A row moved or inserted on one side only would mislabel persons without any compile
// error.
constexpr std::array<RelationCode, 10> relation_codes = {{
    {"spouse_male", "Ehemann"},
    {"spouse_female", "Ehegattin"},
    {"child_male", "Sohn"},
    {"child_female", "Tochter"},
    {"parent_male", "Vater"},
    {"parent_female", "Mutter"},
    {"sibling_male", "Bruder"},
    {"sibling_female", "Schwester"},
    {"partner_male", "Lebenspartner"},
    {"partner_female", "Lebenspartnerin"},
}};

// Appends the non-empty parts, separated by `separator`.
void append_joined(std::string& out, std::string_view part, std::string_view separator) {
    // An empty part adds no separator either, so a missing field leaves no double space or stray
    // comma.
    if (part.empty()) return;
    if (!out.empty()) out += separator;
    out += part;
}

std::string capitalised_surname(std::string_view nachname) { return unicode_upper(trim(nachname)); }

// Without a first name, "Mag." and "Müller" become "Mag. MÜLLER"; if all three fields are blank
// the result is empty.
std::string name_with_capital_surname(std::string_view titel, std::string_view vorname, std::string_view nachname) {
    std::string name;
    append_joined(name, trim(titel), " ");
    append_joined(name, trim(vorname), " ");
    append_joined(name, capitalised_surname(nachname), " ");
    return name;
}

std::string birth_text(const PersonDetails& person) {
    // A date that birth_date_text can word comes first, then the text as typed, then a fixed
    // notice, so the result is never empty. The move takes the string out of the local optional
    // instead of copying it.
    if (auto text = birth_date_text(person.geburtsdatum)) return std::move(*text);
    const std::string_view typed = trim(person.geburtsdatum);
    if (!typed.empty()) return std::string(typed);
    return "Geburtsdatum nicht angegeben";
}

// A blank town between street and country simply drops out: "Ring 1", "", "Österreich" gives "Ring
// 1, Österreich". With all three blank the result is empty, which birth_and_address uses to leave
// out the comma too.
std::string address_text(const PersonDetails& person) {
    std::string address;
    append_joined(address, trim(person.adresse), ", ");
    append_joined(address, trim(person.ort), ", ");
    append_joined(address, trim(person.staat), ", ");
    return address;
}

// ", geboren am {birth}, {address}" or ", geboren am {birth}".
std::string birth_and_address(const PersonDetails& person) {
    std::string tail = ", geboren am " + birth_text(person);
    const std::string address = address_text(person);
    if (!address.empty()) {
        tail += ", ";
        tail += address;
    }
    return tail;
}

}  // namespace

// The text is compared without trimming or case folding, so " dat" or "DAT" ends up as nominative.
GrammaticalCase grammatical_case(std::string_view text) {
    if (text == "akk") return GrammaticalCase::Accusative;
    if (text == "dat") return GrammaticalCase::Dative;
    return GrammaticalCase::Nominative;
}

RelationKind relation_kind(std::string_view relation_code) {
    const std::string_view code = trim(relation_code);
    for (std::size_t i = 0; i < relation_codes.size(); ++i) {
        if (relation_codes[i].code == code) return static_cast<RelationKind>(i);
    }
    return RelationKind::Other;
}

std::string relation_label(const AuthorizedPerson& person) {
    const RelationKind kind = relation_kind(person.relationCode);
    // This has to be settled before the table is indexed: Other is 10, one past the last of the
    // ten rows.
    if (kind == RelationKind::Other) return std::string(trim(person.customRelation));
    return std::string(relation_codes[static_cast<std::size_t>(kind)].label);
}

std::string person_full_name(const PersonDetails& person) {
    return name_with_capital_surname(person.titel, person.vorname, person.nachname);
}

std::string salutation_and_name(const PersonDetails& person, GrammaticalCase grammatical_case) {
    std::string_view salutation;
    if (person.geschlecht == gender_female) {
        salutation = "Frau";
    } else if (person.geschlecht == gender_male) {
        // Only "Herr" changes with the case; accusative and dative share "Herrn", while "Frau"
        // stays the same.
        salutation = grammatical_case == GrammaticalCase::Nominative ? "Herr" : "Herrn";
    }
    std::string name = person_full_name(person);
    if (salutation.empty()) return name;
    return std::string(salutation) + " " + name;
}

PersonDetails person_details_of(const AuthorizedPerson& person) {
    // The braces fill PersonDetails by position, so this list must follow the order that type
    // expects. Swapping two text fields would still compile and put the values in the wrong place.
    return PersonDetails{person.titel,        person.geschlecht, person.vorname, person.nachname,
                         person.geburtsdatum, person.adresse,    person.ort,     person.staat};
}

std::string person_description(const PersonDetails& person) {
    return person_full_name(person) + birth_and_address(person);
}

// Blank pieces are dropped before the runs are built, because append_text_runs would turn an empty
// segment into a run holding just a space. "Frau", "Mag.", "Anna", "MÜLLER" become four runs, the
// last one bold. The birth text is added as a separate run since it starts with its own comma and
// needs no space before it.
std::string person_line_runs(const PersonDetails& person, std::string_view salutation) {
    std::vector<TextSegment> segments;
    for (std::string_view plain : {trim(salutation), trim(person.titel), trim(person.vorname)}) {
        if (!plain.empty()) segments.push_back({std::string(plain), false});
    }
    if (std::string surname = capitalised_surname(person.nachname); !surname.empty()) {
        segments.push_back({std::move(surname), true});
    }
    return append_text_runs(segments) + text_run(rpr_german, birth_and_address(person));
}

std::string notary_display_name(const Notar& notar) {
    std::string name;
    append_joined(name, trim(notar.titel), " ");
    append_joined(name, trim(notar.vorname), " ");
    append_joined(name, trim(notar.nachname), " ");
    return name;
}

std::string notary_name_line(const Notar& notar) {
    std::string line = name_with_capital_surname(notar.titel, notar.vorname, notar.nachname);
    const std::string_view addition = trim(notar.zusatz);
    if (!addition.empty()) {
        line += ", ";
        line += addition;
    }
    return line;
}

// The pointers refer to elements of `notaries`, so that vector must outlive the result and must
// not be resized meanwhile.
std::vector<const Notar*> represented_notaries(const std::vector<Notar>& notaries, const Notar& substitute) {
    std::vector<const Notar*> represented;
    for (const Notar& notar : notaries) {
        if (notar.isSubstitute || notar.id == substitute.id) continue;
        for (const std::string& id : substitute.substitutesFor) {
            if (id == notar.id) {
                represented.push_back(&notar);
                // Stopping at the first match keeps a notary from being listed twice when
                // substitutesFor repeats an id.
                break;
            }
        }
    }
    return represented;
}

// For a notary who isn't a substitute, `notaries` and `represented_id` are ignored. For a
// substitute the represented notary must be among the candidates; an id that exists but isn't
// assigned to this substitute is refused like an unknown one.
Result<std::string> notary_clause(const Notar& notar, const std::vector<Notar>& notaries,
                                  std::string_view represented_id) {
    std::string notary_part;
    std::string_view possessive;
    if (!notar.isSubstitute) {
        notary_part = notary_name_line(notar) + ", öffentlicher Notar";
        possessive = "meiner";
    } else {
        const std::vector<const Notar*> candidates = represented_notaries(notaries, notar);
        const Notar* represented = nullptr;
        // Without an id the choice is made only when it's unambiguous. With a given id the loop
        // below decides even if there is a single candidate, so a wrong id isn't silently replaced
        // by that candidate.
        if (represented_id.empty() && candidates.size() == 1) {
            represented = candidates.front();
        } else {
            for (const Notar* candidate : candidates) {
                if (candidate->id == represented_id) {
                    represented = candidate;
                    break;
                }
            }
        }
        if (!represented) return fail(std::string(represented_notary_missing));
        notary_part = notary_name_line(notar) + ", als Substitut des öffentlichen Notars " + notary_name_line(*represented);
        // The office belongs to the represented notary, so the sentence switches from "meiner" to
        // "dessen" Amtskanzlei.
        possessive = "dessen";
    }
    const NotaryOffice& office = notary_office();
    std::string clause = "Vor mir, ";
    clause += notary_part;
    clause += " mit dem Amtssitz in ";
    clause += office.seat;
    clause += " sind heute in ";
    clause += possessive;
    clause += " Amtskanzlei in ";
    clause += office.postcode;
    clause += ' ';
    clause += office.seat;
    clause += ", ";
    clause += office.street;
    clause +=
        ", erschienen die nachgenannten Parteien, deren Identität und Geburtsdaten mir durch amtliche, mit "
        "eigenhändiger Unterschrift versehene Lichtbildausweise nachgewiesen wird, und zwar:";
    return clause;
}

std::string join_list(const std::vector<std::string>& items, std::string_view separator) {
    std::string out;
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i > 0) {
            // The last gap gets the separator and the earlier ones a comma: with three items, i =
            // 1 adds ", " and i = 2 adds " und ". The spaces are added here, so callers pass the
            // bare word.
            if (i + 1 < items.size()) {
                out += ", ";
            } else {
                out += ' ';
                out += separator;
                out += ' ';
            }
        }
        out += items[i];
    }
    return out;
}

// No gender at all gives an empty phrase, but a gender other than gender_female still gives the
// phrase, without the ending. The stem "nehmer" becomes "als Vollmachts- und Auftragsnehmerin" for
// "weiblich".
std::string role_phrase(std::optional<std::string_view> gender, std::string_view stem) {
    if (!gender) return {};
    std::string phrase = "als Vollmachts- und Auftrags";
    phrase += stem;
    if (*gender == gender_female) phrase += "in";
    return phrase;
}

}  // namespace kavelo
