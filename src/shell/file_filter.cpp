/*
 * Turns a file extension into a glob that spells each ASCII letter as a set of both cases: ".tar"
 * gives "*.[tT][aA][rR]".
 */
#include "shell/file_filter.hpp"

namespace kavelo::shell {

std::string extension_pattern(std::string_view extension) {
    if (extension == "*" || extension.empty()) return "*";
    while (!extension.empty() && extension.front() == '.') extension.remove_prefix(1);
    std::string pattern = "*.";
    for (const char c : extension) {
        // Bit 0x20 separates the cases in ASCII: 'P' (0x50) becomes 'p' (0x70). Bytes outside A-Z
        // stay as they are.
        const char lower = (c >= 'A' && c <= 'Z') ? static_cast<char>(c | 0x20) : c;
        if (lower >= 'a' && lower <= 'z') {
            pattern += '[';
            pattern += lower;
            pattern += static_cast<char>(lower & ~0x20);
            pattern += ']';
        } else if (c == '*' || c == '?' || c == '[' || c == ']' || c == '\\') {
            pattern += '[';
            pattern += c;
            pattern += ']';
        } else {
            pattern += c;
        }
    }
    return pattern;
}

}  // namespace kavelo::shell
