/*
 * Joins the error messages of two failed attempts into one. Each message is cut at the technical
 * detail marker, so that the readable sentences can be nested while the details of both are handed
 * on together to with_technical_detail.
 */
#include "pdf/pdf_errors.hpp"

#include <string_view>

#include "lib/error_detail.hpp"

namespace kavelo::pdf_error {

namespace {

struct Parts {
    std::string sentence;
    std::string words;  // empty: no detail
};

Parts split(const std::string& message) {
    const auto at = message.find(technical_detail_marker);
    if (at == std::string::npos) return {message, {}};
    return {message.substr(0, at), message.substr(at + technical_detail_marker.size())};
}

// "PDF konnte nicht gelesen werden ({path}): " when the sentence starts so.
std::string read_prefix(const std::string& sentence) {
    constexpr std::string_view start = "PDF konnte nicht gelesen werden (";
    if (sentence.compare(0, start.size(), start) != 0) return {};
    const auto end = sentence.find("): ", start.size());
    if (end == std::string::npos) return {};
    // The 3 takes in "): " as well, so what follows the prefix is the bare cause.
    return sentence.substr(0, end + 3);
}

}  // namespace

std::string fallback_failed(const std::string& first, const std::string& second) {
    const auto one = split(first);
    const auto two = split(second);
    std::string reason = two.sentence;
    if (two.sentence == one.sentence) {
        // Only the sentences are compared; details that differ are still joined below.
        reason = "aus demselben Grund";
    } else if (const auto prefix = read_prefix(two.sentence); !prefix.empty() && prefix == read_prefix(one.sentence)) {
        reason = two.sentence.substr(prefix.size());
    }
    std::string words = one.words;
    // Details "a" and "b" give "a; b"; equal ones give "a", and an empty first gives "b" without a
    // separator.
    if (!two.words.empty() && two.words != one.words) words += (words.empty() ? "" : "; ") + two.words;
    return with_technical_detail(one.sentence + " (Fallback ebenfalls fehlgeschlagen: " + reason + ")", words);
}

}  // namespace kavelo::pdf_error
