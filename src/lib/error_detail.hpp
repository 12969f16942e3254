// A German error sentence with the words of a library or of the system as a
// detail at its end, for whoever has to look into it.
#pragma once

#include <string>
#include <string_view>

namespace kavelo {

inline constexpr std::string_view technical_detail_marker = " – Technische Angabe: ";

// "{sentence} – Technische Angabe: {words}"; the sentence alone when there
// are no words.
inline std::string with_technical_detail(const std::string& sentence, const std::string& words) {
    if (words.empty()) return sentence;
    return sentence + std::string(technical_detail_marker) + words;
}

}  // namespace kavelo
