// The example notaries that are removed once and the three built-in core
// notaries that are added once.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "settings/settings_records.hpp"

namespace kavelo {

// True when the trimmed surname, lower-cased, is "musterfrau" or "beispiel".
bool is_example_notary(const Notar& notary);

// Finds the core notaries (by first name and surname, ASCII case ignored)
// or appends them, and sets their title, suffix and substitute members.
void seed_core_notaries(std::vector<Notar>& notaries);

// The position of the entry with these names, appended when missing.
std::size_t find_or_add_core_notary(std::vector<Notar>& notaries, std::string_view first_name,
                                    std::string_view surname);

}  // namespace kavelo
