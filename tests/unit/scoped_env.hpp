// Sets (or unsets) an environment variable for one scope.
#pragma once

#include <cstdlib>
#include <optional>
#include <string>

namespace kavelo::testing {

// The constructor saves the old value and applies the new one, and the destructor puts the old one
// back. Nested objects for one name therefore unwind correctly in reverse order.
class ScopedEnvVar {
public:
    ScopedEnvVar(const char* name, std::optional<std::string> value) : name_(name) {
        // Copied before setenv or unsetenv, which may invalidate the pointer from getenv.
        if (const char* old = std::getenv(name)) saved_ = old;
        if (value) {
            ::setenv(name, value->c_str(), 1);
        } else {
            ::unsetenv(name);
        }
    }
    ~ScopedEnvVar() {
        if (saved_) {
            ::setenv(name_, saved_->c_str(), 1);
        } else {
            ::unsetenv(name_);
        }
    }
    ScopedEnvVar(const ScopedEnvVar&) = delete;
    ScopedEnvVar& operator=(const ScopedEnvVar&) = delete;

private:
    // Only the pointer is kept, so the name must outlive the object, as a literal does.
    const char* name_;
    // Empty means the variable was unset before, which is not the same as set to an empty text.
    std::optional<std::string> saved_;
};

// Writes an executable shell script.
inline void write_script(const std::string& path, const std::string& body);

}  // namespace kavelo::testing

#include <filesystem>
#include <fstream>

inline void kavelo::testing::write_script(const std::string& path, const std::string& body) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    // The temporary stream closes at the end of this statement, so the script is complete on disk
    // before it can be run.
    std::ofstream(path, std::ios::binary) << "#!/bin/sh\n" << body;
    std::filesystem::permissions(path, std::filesystem::perms::owner_all | std::filesystem::perms::group_read |
                                           std::filesystem::perms::group_exec | std::filesystem::perms::others_read |
                                           std::filesystem::perms::others_exec);
}
