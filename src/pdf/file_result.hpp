// The answer for one written file.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "lib/json_record.hpp"

namespace kavelo {

struct FileResult {
    std::string file_path;
    std::string file_name;
    std::string message;
    std::optional<std::string> warning;
};

// filePath is the path as text, fileName its last component ("Datei" when
// there is none or it is not valid UTF-8); no warning.
FileResult file_result(const std::filesystem::path& path, std::string message);
FileResult file_result_with_warning(const std::filesystem::path& path, std::string message, std::string warning);
// The warnings joined by blanks; no warning when the list is empty.
FileResult file_result_with_warnings(const std::filesystem::path& path, std::string message,
                                     const std::vector<std::string>& warnings);

}  // namespace kavelo

// Written with the keys filePath, fileName, message and, only when there is
// one, warning.
template <>
struct kavelo::json::Codec<kavelo::FileResult> {
    static Value write(const kavelo::FileResult& result);
};
