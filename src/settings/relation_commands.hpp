// The commands that add, change and remove entries of the relation list.
#pragma once

#include <string>

#include "lib/app_handle.hpp"
#include "lib/result.hpp"
#include "settings/settings_records.hpp"

namespace kavelo {

Result<Settings> add_relation(AppHandle& app, RelationInput relation);
Result<Settings> update_relation(AppHandle& app, RelationEntry relation);
Result<Settings> delete_relation(AppHandle& app, std::string id);

}  // namespace kavelo
