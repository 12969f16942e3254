// The relation list: checks of names and genders, normalisation and the ten
// built-in entries.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "lib/result.hpp"
#include "settings/settings_records.hpp"

namespace kavelo {

inline constexpr const char* gender_male = "männlich";
inline constexpr const char* gender_female = "weiblich";

// The ten built-in entries; their ids are the relation codes.
std::vector<RelationEntry> default_relations();

// Trims, removes control characters, fails with "Relation ist erforderlich."
// when nothing is left.
Result<std::string> validate_relation_name(std::string_view name);

// Trims; accepts exactly "männlich" or "weiblich".
Result<std::string> validate_gender(std::string_view gender);

// Drops entries without a name and later entries whose name equals an
// earlier one (ASCII letters compared without case); an unknown gender
// becomes "weiblich", a blank id a new UUID. Never empty.
std::vector<RelationEntry> normalize_relations(const std::vector<RelationEntry>& relations);

}  // namespace kavelo
