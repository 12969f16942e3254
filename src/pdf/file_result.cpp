/*
 * Builds the answer for a written file and turns it into JSON. The two variants with warnings
 * start from the plain result, and an answer without a warning leaves out that key instead of
 * writing null.
 */
#include "pdf/file_result.hpp"

#include "lib/utf8.hpp"
#include "pdf/pdf_paths.hpp"
#include "platform/folders.hpp"

namespace kavelo {

FileResult file_result(const std::filesystem::path& path, std::string message) {
    FileResult result;
    result.file_path = platform::path_text(path);
    const auto name = last_path_component(path);
    // The name is tested before it is dereferenced, as a path may have no last component.
    result.file_name = name && is_valid_utf8(*name) ? *name : "Datei";
    result.message = std::move(message);
    return result;
}

FileResult file_result_with_warning(const std::filesystem::path& path, std::string message, std::string warning) {
    FileResult result = file_result(path, std::move(message));
    result.warning = std::move(warning);
    return result;
}

FileResult file_result_with_warnings(const std::filesystem::path& path, std::string message,
                                     const std::vector<std::string>& warnings) {
    FileResult result = file_result(path, std::move(message));
    for (const auto& warning : warnings) {
        // The first warning sets the value and later ones are appended, so an empty list leaves it
        // unset.
        result.warning = result.warning ? *result.warning + " " + warning : warning;
    }
    return result;
}

}  // namespace kavelo

namespace kavelo::json {

Value Codec<FileResult>::write(const FileResult& result) {
    Value object = Value::object();
    object["filePath"] = result.file_path;
    object["fileName"] = result.file_name;
    object["message"] = result.message;
    if (result.warning) object["warning"] = *result.warning;
    return object;
}

}  // namespace kavelo::json
