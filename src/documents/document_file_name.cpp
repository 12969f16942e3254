/*
 * Builds file names from free titles: the title is trimmed, stripped of characters and names that
 * file systems refuse, cut to a byte limit and joined with a local time stamp.
 */
#include "documents/document_file_name.hpp"

#include <algorithm>
#include <array>

#include "lib/letter_case.hpp"
#include "lib/utf8.hpp"
#include "lib/whitespace.hpp"

namespace kavelo {

namespace {

bool removed_character(char32_t c) {
    switch (c) {
        case U'/': case U'?': case U'<': case U'>': case U'\\': case U':': case U'*': case U'|': case U'"':
            return true;
        default:
            // Control characters of both ranges, U+0000 to U+001F and U+0080 to U+009F, are
            // dropped, not replaced.
            return c <= 0x1f || (c >= 0x80 && c <= 0x9f);
    }
}

bool is_device_name(std::string_view name) {
    // Only the part before the first dot counts, so "con.txt" is a device name while "console" is
    // not.
    const std::string_view stem = name.substr(0, name.find('.'));
    for (const std::string_view device : {"con", "prn", "aux", "nul"}) {
        if (ascii_equal_ignore_case(stem, device)) return true;
    }
    if (stem.size() == 4 && stem[3] >= '0' && stem[3] <= '9') {
        const std::string_view prefix = stem.substr(0, 3);
        return ascii_equal_ignore_case(prefix, "com") || ascii_equal_ignore_case(prefix, "lpt");
    }
    return false;
}

}  // namespace

std::string sanitize_file_name(std::string_view name, std::size_t max_bytes) {
    std::string kept;
    for_each_code_point(name, [&kept](char32_t c) {
        if (!removed_character(c)) append_code_point(kept, c);
    });
    if (!kept.empty() && std::all_of(kept.begin(), kept.end(), [](char c) { return c == '.'; })) kept.clear();
    if (is_device_name(kept)) kept.clear();
    while (!kept.empty() && (kept.back() == '.' || kept.back() == ' ')) kept.pop_back();
    return std::string(utf8_prefix(kept, max_bytes));
}

std::string document_base_name(std::string_view title, TimePoint now) {
    std::string base = sanitize_file_name(trim(title), max_title_bytes);
    std::replace(base.begin(), base.end(), ' ', '-');
    return base + "-" + format_local_time("%Y%m%d-%H%M%S", now);
}

}  // namespace kavelo
