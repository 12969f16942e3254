/*
 * Puts the built-in notaries into a list and recognises example entries by their surname. The two
 * normal notaries are settled first, because the substitute's substitutesFor is built from their
 * ids. An entry that already matches by name keeps its id and its place, while its title, suffix
 * and substitute fields are overwritten, so seeding the same list again adds nothing.
 */
#include "settings/core_notaries.hpp"

#include "lib/letter_case.hpp"
#include "lib/uuid.hpp"
#include "lib/whitespace.hpp"

namespace kavelo {

namespace {

struct CoreNotary {
    std::string_view first_name;
    std::string_view surname;
};

// The office's built-in notaries: two notaries and their substitute.
constexpr CoreNotary first_core_notary{"Andreas", "Hofbauer"};
constexpr CoreNotary second_core_notary{"Katharina", "Leitner"};
constexpr CoreNotary core_substitute{"Matthias", "Grubinger"};

constexpr std::string_view core_title = "Magister";
constexpr std::string_view substitute_suffix = "Master of Laws";

}  // namespace

bool is_example_notary(const Notar& notary) {
    const std::string surname = unicode_lower(trim(notary.nachname));
    return surname == "musterfrau" || surname == "beispiel";
}

std::size_t find_or_add_core_notary(std::vector<Notar>& notaries, std::string_view first_name,
                                    std::string_view surname) {
    for (std::size_t i = 0; i < notaries.size(); ++i) {
        // Only the list's names are trimmed here, so the names passed in must come without
        // surrounding blanks.
        if (ascii_equal_ignore_case(trim(notaries[i].vorname), first_name) &&
            ascii_equal_ignore_case(trim(notaries[i].nachname), surname)) {
            return i;
        }
    }
    Notar added;
    added.id = new_uuid_v4();
    added.vorname = first_name;
    added.nachname = surname;
    notaries.push_back(std::move(added));
    return notaries.size() - 1;
}

void seed_core_notaries(std::vector<Notar>& notaries) {
    auto make_notary = [&](const CoreNotary& core) {
        // The reference holds only until the next call, whose push_back may move the vector's
        // elements; the id is therefore returned as a copy.
        Notar& entry = notaries[find_or_add_core_notary(notaries, core.first_name, core.surname)];
        entry.titel = core_title;
        entry.zusatz.clear();
        entry.isSubstitute = false;
        entry.substitutesFor.clear();
        return entry.id;
    };
    const std::string first_id = make_notary(first_core_notary);
    const std::string second_id = make_notary(second_core_notary);

    Notar& substitute = notaries[find_or_add_core_notary(notaries, core_substitute.first_name, core_substitute.surname)];
    substitute.titel = core_title;
    substitute.zusatz = substitute_suffix;
    substitute.isSubstitute = true;
    substitute.substitutesFor = {first_id, second_id};
}

}  // namespace kavelo
