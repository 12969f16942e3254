// The commands that add, change and remove notaries and substitutes.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lib/app_handle.hpp"
#include "lib/result.hpp"
#include "settings/settings_records.hpp"

namespace kavelo {

// Every substitute must stand for at least one existing normal notary and
// never for itself.
Status check_substitute_assignments(const std::vector<Notar>& notaries);

// The ids of all normal notaries in list order, without the one left out.
std::vector<std::string> normal_notary_ids(const std::vector<Notar>& notaries,
                                           std::optional<std::string_view> left_out = std::nullopt);

Result<Settings> add_notar(AppHandle& app, NotarInput notar);
Result<Settings> update_notar(AppHandle& app, Notar notar);
Result<Settings> delete_notar(AppHandle& app, std::string id);

}  // namespace kavelo
