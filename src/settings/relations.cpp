/*
 * Checks relation names and genders and cleans whole lists with the same checks. Where
 * validate_relation_name and validate_gender report an error to a command, normalize_relations
 * drops or repairs the entry and goes on, so a flawed list never makes it fail.
 */
#include "settings/relations.hpp"

#include <unordered_set>

#include "lib/letter_case.hpp"
#include "lib/utf8.hpp"
#include "lib/uuid.hpp"
#include "lib/whitespace.hpp"

namespace kavelo {

namespace {

// Covers U+0000 to U+001F and U+007F to U+009F; U+00A0 is the first character above them that
// counts as text again.
bool is_control_character(char32_t c) { return c <= 0x1F || (c >= 0x7F && c <= 0x9F); }

}  // namespace

std::vector<RelationEntry> default_relations() {
    return {
        {"spouse_male", "Ehemann", gender_male},         {"spouse_female", "Ehefrau", gender_female},
        {"child_male", "Sohn", gender_male},             {"child_female", "Tochter", gender_female},
        {"parent_male", "Vater", gender_male},           {"parent_female", "Mutter", gender_female},
        {"sibling_male", "Bruder", gender_male},         {"sibling_female", "Schwester", gender_female},
        {"partner_male", "Lebenspartner", gender_male},  {"partner_female", "Lebenspartnerin", gender_female},
    };
}

Result<std::string> validate_relation_name(std::string_view name) {
    std::string cleaned;
    // The test needs whole code points, not bytes: "Ü" is stored as C3 9C, and the byte 9C alone
    // would pass for a control character.
    for_each_code_point(trim(name), [&](char32_t c) {
        if (!is_control_character(c)) append_code_point(cleaned, c);
    });
    if (cleaned.empty()) return fail("Relation ist erforderlich.");
    return cleaned;
}

Result<std::string> validate_gender(std::string_view gender) {
    const std::string_view trimmed = trim(gender);
    if (trimmed == gender_male || trimmed == gender_female) return std::string(trimmed);
    return fail("Grammatikalisches Geschlecht ist ungültig.");
}

std::vector<RelationEntry> normalize_relations(const std::vector<RelationEntry>& relations) {
    std::vector<RelationEntry> result;
    // The names kept so far, ASCII letters lowered: one lookup per entry,
    // so that long lists stay fast.
    std::unordered_set<std::string> kept_names;
    for (const RelationEntry& entry : relations) {
        auto name = validate_relation_name(entry.name);
        if (!name) continue;
        auto gender = validate_gender(entry.gender);
        const std::string_view id = trim(entry.id);
        // The insert fails when the lowered name is already there: after "Sohn", a later "SOHN"
        // also gives "sohn" and is skipped. Only entries with a usable name get this far, so a
        // dropped one blocks no later name.
        if (!kept_names.insert(ascii_lowercase(*name)).second) continue;
        result.push_back(RelationEntry{id.empty() ? new_uuid_v4() : std::string(id), std::move(name).value(),
                                       gender ? std::move(gender).value() : std::string(gender_female)});
    }
    if (result.empty()) return default_relations();
    return result;
}

}  // namespace kavelo
