/*
 * Judges the text of a Ghostscript run in two separate ways. lost_content_reason searches the
 * whole text for known messages and gives a German sentence for the first test that matches;
 * names_after and substituted_fonts pull out the font names for it, and listed joins them.
 * ghostscript_words instead condenses the text itself, dropping blank and repeated lines and
 * capping the rest. Neither keeps state between calls.
 */
#include "pdf/pdfa/ghostscript_report.hpp"

#include <algorithm>
#include <set>
#include <vector>

#include "lib/utf8.hpp"
#include "lib/whitespace.hpp"

namespace kavelo::pdf {

namespace {

bool contains(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

// The names Ghostscript prints between a prefix and a closing quote or
// word, in the order printed, each once: "Can't find CID font \"X\"." gives X.
std::vector<std::string> names_after(std::string_view printed, std::string_view prefix, std::string_view end) {
    std::vector<std::string> names;
    for (auto at = printed.find(prefix); at != std::string_view::npos; at = printed.find(prefix, at + 1)) {
        const std::size_t start = at + prefix.size();
        const std::size_t stop = printed.find(end, start);
        // An unclosed name is skipped, and so is one of more than 127 bytes, so that a closing
        // mark far away does not turn a passage of text into a name.
        if (stop == std::string_view::npos || stop - start > 127) continue;
        std::string name(printed.substr(start, stop - start));
        bool known = false;
        for (const std::string& other : names) known = known || other == name;
        if (!known && !name.empty()) names.push_back(std::move(name));
    }
    return names;
}

std::string listed(const std::vector<std::string>& names) {
    std::string text;
    for (std::size_t i = 0; i < names.size(); ++i) {
        // Three names become "A, B und C", two become "A und B".
        if (i > 0) text += i + 1 == names.size() ? " und " : ", ";
        text += names[i];
    }
    return text;
}

// The fonts that Ghostscript substituted because it had none of their name:
// "Substituting font Helvetica for Calibri." gives Calibri.
std::vector<std::string> substituted_fonts(std::string_view printed) {
    std::vector<std::string> names;
    const std::string_view prefix = "Substituting font ";
    for (auto at = printed.find(prefix); at != std::string_view::npos; at = printed.find(prefix, at + 1)) {
        // On a last line without a line feed find gives npos; substr cuts the huge count that
        // results to the end of the text.
        std::string_view line = printed.substr(at, printed.find('\n', at) - at);
        // The last " for " of the line counts, so that one inside the substitute's name does not
        // cut the line too early.
        const auto for_at = line.rfind(" for ");
        if (for_at == std::string_view::npos) continue;
        std::string_view name = line.substr(for_at + 5);
        while (!name.empty() && (name.back() == '.' || name.back() == '\r' || name.back() == ' ')) name.remove_suffix(1);
        if (name.empty() || name.size() > 127) continue;
        if (std::find(names.begin(), names.end(), name) == names.end()) names.emplace_back(name);
    }
    return names;
}

}  // namespace

// The order of the tests matters: the first hit wins, so a text with several complaints yields one
// sentence. The tests that can name a font stand before the vaguer ones about the same trouble;
// moving those up would hide the names.
std::optional<std::string> lost_content_reason(std::string_view printed) {
    // Ghostscript substituted a font whose widths differ and wrote an
    // ordinary PDF instead of PDF/A.
    if (contains(printed, "A font missing from the input PDF has been substituted")) {
        const std::vector<std::string> fonts = substituted_fonts(printed);
        // Begins with a space because it is appended to each of the wordings below.
        const std::string ending =
            " Ghostscript keine Schrift mit denselben Zeichenbreiten zur Verfügung; das Ergebnis wäre kein PDF/A-1b.";
        if (fonts.empty()) return "Eine Schrift ist nicht eingebettet, und es steht" + ending;
        const bool one = fonts.size() == 1;
        return std::string(one ? "Die Schrift " : "Die Schriften ") + listed(fonts) +
               (one ? " ist nicht eingebettet, und es steht" : " sind nicht eingebettet, und es steht") + ending;
    }
    if (contains(printed, "reverting to normal PDF output")) {
        return "Ghostscript hat statt PDF/A-1b ein gewöhnliches PDF geschrieben.";
    }
    // A CID font that is neither embedded nor to be had: Ghostscript draws
    // bullets and, mostly, gives up the rest of the page.
    const std::vector<std::string> cid_fonts = names_after(printed, "Can't find CID font \"", "\"");
    const bool bullets = contains(printed, "attempting to use ArtifexBullet");
    // A CID font that was not found is no reason by itself; it counts here only together with the
    // bullet message. Bullets without a font name fall through to the tests below.
    if (!cid_fonts.empty() && bullets) {
        const bool one = cid_fonts.size() == 1;
        return std::string(one ? "Die Schrift " : "Die Schriften ") + listed(cid_fonts) +
               (one ? " ist nicht eingebettet und steht" : " sind nicht eingebettet und stehen") +
               " Ghostscript nicht zur Verfügung; ihre Zeichen und der Rest der Seite würden im Ergebnis fehlen.";
    }
    if (contains(printed, "Error reading a content stream") ||
        contains(printed, "File did not complete the page properly")) {
        return "Ghostscript konnte den Inhalt einer Seite nicht vollständig lesen; im Ergebnis würde ein Teil der "
               "Seite fehlen.";
    }
    if (contains(printed, "Requested glyph not present in source font")) {
        return "Ghostscript fand Zeichen einer Schrift nicht und hätte sie im Ergebnis weggelassen.";
    }
    if (bullets) {
        return "Eine Schrift ist nicht eingebettet und steht Ghostscript nicht zur Verfügung; ihre Zeichen würden im "
               "Ergebnis als Punkte erscheinen.";
    }
    return std::nullopt;
}

std::string ghostscript_words(std::string_view standard_output, std::string_view standard_error) {
    const std::string out(trim(decode_utf8_lossy(standard_output)));
    const std::string err(trim(decode_utf8_lossy(standard_error)));
    std::string all = err;
    if (!all.empty() && !out.empty()) all += "\n";
    all += out;
    if (all.empty()) return "Ghostscript konnte die PDF nicht in PDF/A-1b umwandeln.";
    std::string words;
    // Holds views into the joined text, which must therefore stay unchanged while the loop runs.
    std::set<std::string_view> seen;
    std::size_t kept = 0;
    std::size_t left_out = 0;
    std::string_view rest(all);
    while (!rest.empty()) {
        // The last line may lack a line feed: npos is then brought down to the size, and the min
        // in the step below keeps the jump over the feed inside the text.
        const std::size_t end = std::min(rest.find('\n'), rest.size());
        const std::string_view line = trim(rest.substr(0, end));
        rest.remove_prefix(std::min(end + 1, rest.size()));
        // Repeats are dropped before the limit is checked, so only distinct lines count: 25 of
        // them give 20 lines and "… und 5 weitere Zeilen".
        if (line.empty() || !seen.insert(line).second) continue;
        if (kept == most_words_lines) {
            ++left_out;
            continue;
        }
        if (kept > 0) words += "\n";
        words += line;
        ++kept;
    }
    if (left_out > 0) {
        words += "\n… und " + std::to_string(left_out) + (left_out == 1 ? " weitere Zeile" : " weitere Zeilen");
    }
    return words;
}

}  // namespace kavelo::pdf
