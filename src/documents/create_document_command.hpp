// The command create_document: judges the form, chooses the notary, writes
// the power of attorney as a Word document from the template and, when
// asked, a text PDF beside it converted to PDF/A-1b.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "documents/document_form.hpp"
#include "lib/app_handle.hpp"
#include "lib/result.hpp"
#include "pdf/file_result.hpp"
#include "settings/settings_records.hpp"

namespace kavelo {

Result<std::vector<FileResult>> create_document(AppHandle& app, DocumentForm form);

// The first notary whose id equals id byte for byte.
const Notar* find_notary_by_id(const std::vector<Notar>& notaries, std::string_view id);

// The first notary whose display name equals name exactly.
const Notar* find_notary_by_display_name(const std::vector<Notar>& notaries, std::string_view name);

// The display name of the notary named by notar_text (the first stored one
// when it is blank), or the German error text.
Result<std::string> choose_notary(const std::vector<Notar>& notaries, std::string_view notar_text);

// The template in the resource folder, else, in test builds only, in the
// templates folder of the build tree. A release seeks only its resource
// folder: no path of the build machine is compiled into it.
std::optional<std::filesystem::path> find_template_path(const AppHandle& app);
std::optional<std::filesystem::path> find_template_path(const std::optional<std::filesystem::path>& resource_dir,
                                                        const std::optional<std::filesystem::path>& configured_dir);

// The build tree in a test build (KAVELO_TEST_HOOKS); none in a release.
std::optional<std::filesystem::path> template_build_dir();

}  // namespace kavelo
