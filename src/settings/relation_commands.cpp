#include "settings/relation_commands.hpp"

#include <algorithm>

#include "lib/uuid.hpp"
#include "settings/relations.hpp"
#include "settings/settings_store.hpp"

namespace kavelo {

namespace {

constexpr const char* relation_not_found = "Relation wurde nicht gefunden.";

Result<Settings> save_and_answer(AppHandle& app, Settings settings) {
    if (auto saved = save_settings(app, settings); !saved) return saved.error();
    return settings;
}

}  // namespace

Result<Settings> add_relation(AppHandle& app, RelationInput relation) {
    auto name = validate_relation_name(relation.name);
    if (!name) return name.error();
    auto gender = validate_gender(relation.gender);
    if (!gender) return gender.error();

    auto settings = load_settings(app);
    if (!settings) return settings.error();
    settings->relations.push_back(RelationEntry{new_uuid_v4(), *name, *gender});
    // A name that an earlier entry already has is dropped here again.
    settings->relations = normalize_relations(settings->relations);
    return save_and_answer(app, std::move(settings).value());
}

Result<Settings> update_relation(AppHandle& app, RelationEntry relation) {
    auto name = validate_relation_name(relation.name);
    if (!name) return name.error();
    auto gender = validate_gender(relation.gender);
    if (!gender) return gender.error();

    auto settings = load_settings(app);
    if (!settings) return settings.error();
    auto& relations = settings->relations;
    const auto found = std::find_if(relations.begin(), relations.end(),
                                    [&](const RelationEntry& entry) { return entry.id == relation.id; });
    if (found == relations.end()) return fail(relation_not_found);
    found->name = *name;
    found->gender = *gender;
    relations = normalize_relations(relations);
    return save_and_answer(app, std::move(settings).value());
}

Result<Settings> delete_relation(AppHandle& app, std::string id) {
    auto settings = load_settings(app);
    if (!settings) return settings.error();
    auto& relations = settings->relations;
    if (std::erase_if(relations, [&](const RelationEntry& entry) { return entry.id == id; }) == 0) {
        return fail(relation_not_found);
    }
    if (relations.empty()) relations = default_relations();
    return save_and_answer(app, std::move(settings).value());
}

}  // namespace kavelo
