/*
 * Adds, changes and deletes notaries in the stored settings and keeps substitutes assigned to
 * existing normal notaries. Each command takes the settings lock, loads the settings, edits the
 * loaded list and passes it to save_and_answer; an error on the way returns before that call, so
 * the edits are dropped. Whom a substitute stands for is computed from the list by
 * normal_notary_ids. Adding and updating check the whole list before saving, while deleting
 * refuses a notary that a substitute still lists.
 */
#include "settings/notary_commands.hpp"

#include <algorithm>

#include "lib/uuid.hpp"
#include "lib/whitespace.hpp"
#include "settings/settings_store.hpp"

namespace kavelo {

namespace {

constexpr const char* surname_required = "Nachname ist erforderlich.";
constexpr const char* notary_not_found = "Notar wurde nicht gefunden.";

// The name under which the settings list a notary: title, first name and
// surname, and ", {zusatz}" when there is one.
std::string listed_name(const Notar& notary) {
    std::string name;
    for (std::string_view part : {trim(notary.titel), trim(notary.vorname), trim(notary.nachname)}) {
        // Skipping empty parts keeps stray blanks out: without a title, the name starts directly
        // with the first name.
        if (part.empty()) continue;
        if (!name.empty()) name += ' ';
        name += part;
    }
    const std::string_view addition = trim(notary.zusatz);
    if (!addition.empty()) {
        name += ", ";
        name += addition;
    }
    return name;
}

// „A“, „A“ und „B“, „A“, „B“ und „C“.
std::string quoted_list(const std::vector<std::string>& names) {
    std::string list;
    for (std::size_t i = 0; i < names.size(); ++i) {
        // The last name is joined with " und ", earlier ones with a comma: of three names, index 1
        // gets ", " and index 2 gets " und "; of two, index 1 already gets " und ".
        if (i > 0) list += i + 1 == names.size() ? " und " : ", ";
        list += "„" + names[i] + "“";
    }
    return list;
}

// Why a notary that substitutes stand for cannot be deleted, and what to do:
// the notary form has no control for the assignment, and a substitute saved
// as such stands for every normal notary, so the way out is the substitute's
// function.
std::string assigned_to_substitutes(const std::vector<std::string>& substitutes) {
    if (substitutes.size() == 1) {
        return "Dieser Notar ist dem Substituten " + quoted_list(substitutes) +
               " zugeordnet. Bitte stellen Sie zuerst im Formular des Substituten die Funktion auf „Notar“ und "
               "speichern Sie; danach können Sie diesen Notar löschen und den Substituten wieder als "
               "„Notarsubstitut“ speichern.";
    }
    return "Dieser Notar ist den Substituten " + quoted_list(substitutes) +
           " zugeordnet. Bitte stellen Sie zuerst in den Formularen dieser Substituten die Funktion auf „Notar“ und "
           "speichern Sie; danach können Sie diesen Notar löschen und die Substituten wieder als "
           "„Notarsubstitut“ speichern.";
}

}  // namespace

// Collects ids in list order. left_out drops one notary that must not be assigned to itself, even
// if its stored entry still counts as normal.
std::vector<std::string> normal_notary_ids(const std::vector<Notar>& notaries, std::optional<std::string_view> left_out) {
    std::vector<std::string> ids;
    for (const Notar& notary : notaries) {
        if (!notary.isSubstitute && (!left_out || notary.id != *left_out)) ids.push_back(notary.id);
    }
    return ids;
}

// A substitute needs at least one id, none of them its own, and each must belong to an existing
// normal notary. Entries that are not substitutes pass whatever their substitutesFor holds.
Status check_substitute_assignments(const std::vector<Notar>& notaries) {
    auto is_normal_notary = [&](const std::string& id) {
        return std::any_of(notaries.begin(), notaries.end(),
                           [&](const Notar& other) { return other.id == id && !other.isSubstitute; });
    };
    for (const Notar& notary : notaries) {
        if (!notary.isSubstitute) continue;
        const auto& ids = notary.substitutesFor;
        const bool sound = !ids.empty() && std::find(ids.begin(), ids.end(), notary.id) == ids.end() &&
                           std::all_of(ids.begin(), ids.end(), is_normal_notary);
        if (!sound) return fail("Bitte ordnen Sie dem Substituten mindestens einen vorhandenen normalen Notar zu.");
    }
    return {};
}

Result<Settings> add_notar(AppHandle& app, NotarInput notar) {
    if (is_blank(notar.nachname)) return fail(surname_required);
    Notar added;
    added.id = new_uuid_v4();
    added.titel = trim(notar.titel);
    added.vorname = trim(notar.vorname);
    added.nachname = trim(notar.nachname);
    added.zusatz = trim(notar.zusatz);
    added.isSubstitute = notar.isSubstitute;

    // The lock stays in scope until the function returns, so loading, changing and saving all
    // happen under it.
    auto lock = lock_settings(app);
    if (!lock) return lock.error();
    auto settings = load_settings(app);
    if (!settings) return settings.error();
    // Whom a substitute stands for is worked out here, never taken from the page.
    if (added.isSubstitute) added.substitutesFor = normal_notary_ids(settings->notaries);
    // Substitutes already in the list do not take on a new normal notary here; they get it when
    // they are next saved through update_notar.
    settings->notaries.push_back(std::move(added));
    // With no normal notary in the list, a new substitute has no ids and is refused here.
    if (auto checked = check_substitute_assignments(settings->notaries); !checked) return checked.error();
    return save_and_answer(app, std::move(settings).value());
}

Result<Settings> update_notar(AppHandle& app, Notar notar) {
    if (is_blank(notar.nachname)) return fail(surname_required);
    auto lock = lock_settings(app);
    if (!lock) return lock.error();
    auto settings = load_settings(app);
    if (!settings) return settings.error();
    auto& notaries = settings->notaries;
    const auto found = std::find_if(notaries.begin(), notaries.end(), [&](const Notar& n) { return n.id == notar.id; });
    if (found == notaries.end()) return fail(notary_not_found);

    std::vector<std::string> represented;
    // The stored entry still has its old function at this point. When a normal notary becomes a
    // substitute, leaving out its id keeps it from standing for itself.
    if (notar.isSubstitute) represented = normal_notary_ids(notaries, found->id);
    found->titel = trim(notar.titel);
    found->vorname = trim(notar.vorname);
    found->nachname = trim(notar.nachname);
    found->zusatz = trim(notar.zusatz);
    found->isSubstitute = notar.isSubstitute;
    found->substitutesFor = std::move(represented);
    // This also catches a normal notary that becomes a substitute while another substitute lists
    // it: that other assignment would no longer point to a normal notary.
    if (auto checked = check_substitute_assignments(notaries); !checked) return checked.error();
    return save_and_answer(app, std::move(settings).value());
}

Result<Settings> delete_notar(AppHandle& app, std::string id) {
    auto lock = lock_settings(app);
    if (!lock) return lock.error();
    auto settings = load_settings(app);
    if (!settings) return settings.error();
    auto& notaries = settings->notaries;
    std::vector<std::string> substitutes;
    for (const Notar& notary : notaries) {
        // Only current substitutes block a deletion.
        if (!notary.isSubstitute) continue;
        const auto& ids = notary.substitutesFor;
        if (std::find(ids.begin(), ids.end(), id) != ids.end()) substitutes.push_back(listed_name(notary));
    }
    // This comes before the erase, since removing the notary would leave its id behind in those
    // substitutes' lists.
    if (!substitutes.empty()) return fail(assigned_to_substitutes(substitutes));
    if (std::erase_if(notaries, [&](const Notar& notary) { return notary.id == id; }) == 0) {
        return fail(notary_not_found);
    }
    return save_and_answer(app, std::move(settings).value());
}

}  // namespace kavelo
