/*
 * Carries out the edits of the relation list. An add or update checks name and gender first, so
 * bad input is refused before the lock is taken or the file read. Each command then locks the
 * settings, loads them, changes the list in memory and saves everything through save_and_answer.
 * An error on the way returns before that save, so the edit is lost as a whole and not in part.
 */
#include "settings/relation_commands.hpp"

#include <algorithm>

#include "lib/uuid.hpp"
#include "settings/relations.hpp"
#include "settings/settings_store.hpp"

namespace kavelo {

namespace {

constexpr const char* relation_not_found = "Relation wurde nicht gefunden.";

// The checked name and gender of an entry, before the settings are read.
Result<RelationInput> validated(std::string_view name, std::string_view gender) {
    auto checked_name = validate_relation_name(name);
    if (!checked_name) return checked_name.error();
    auto checked_gender = validate_gender(gender);
    if (!checked_gender) return checked_gender.error();
    return RelationInput{std::move(checked_name).value(), std::move(checked_gender).value()};
}

}  // namespace

Result<Settings> add_relation(AppHandle& app, RelationInput relation) {
    auto checked = validated(relation.name, relation.gender);
    if (!checked) return checked.error();

    auto lock = lock_settings(app);
    // This tests the Result only: a success may hold an empty optional, and the command then goes
    // on without a lock.
    if (!lock) return lock.error();
    auto settings = load_settings(app);
    if (!settings) return settings.error();
    settings->relations.push_back(RelationEntry{new_uuid_v4(), checked->name, checked->gender});
    // A name that an earlier entry already has is dropped here again.
    settings->relations = normalize_relations(settings->relations);
    return save_and_answer(app, std::move(settings).value());
}

Result<Settings> update_relation(AppHandle& app, RelationEntry relation) {
    auto checked = validated(relation.name, relation.gender);
    if (!checked) return checked.error();

    auto lock = lock_settings(app);
    if (!lock) return lock.error();
    auto settings = load_settings(app);
    if (!settings) return settings.error();
    auto& relations = settings->relations;
    // Ids are compared exactly, without trimming or case folding.
    const auto found = std::find_if(relations.begin(), relations.end(),
                                    [&](const RelationEntry& entry) { return entry.id == relation.id; });
    if (found == relations.end()) return fail(relation_not_found);
    found->name = checked->name;
    found->gender = checked->gender;
    // The earlier entry wins a name clash. Renaming the third entry to the first one's name drops
    // the third, and so does renaming the first to the third one's name.
    relations = normalize_relations(relations);
    return save_and_answer(app, std::move(settings).value());
}

Result<Settings> delete_relation(AppHandle& app, std::string id) {
    auto lock = lock_settings(app);
    if (!lock) return lock.error();
    auto settings = load_settings(app);
    if (!settings) return settings.error();
    auto& relations = settings->relations;
    if (std::erase_if(relations, [&](const RelationEntry& entry) { return entry.id == id; }) == 0) {
        return fail(relation_not_found);
    }
    // Deleting the last entry brings the built-in list back, so no empty list is saved.
    if (relations.empty()) relations = default_relations();
    return save_and_answer(app, std::move(settings).value());
}

}  // namespace kavelo
