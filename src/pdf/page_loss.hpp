// Pages that a source's page tree announces but that cannot be read: a
// source that gives none of them is refused, one that gives some of them is
// taken with a warning that says how many are missing.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "lib/result.hpp"

namespace kavelo::pdf {

// A source that lost some of its announced pages.
struct PageLoss {
    std::string source;      // the source's path as text
    long long announced = 0;  // the root's Count
    long long readable = 0;   // the pages taken over
};

using PageLosses = std::vector<PageLoss>;

// What a walk of a source's page tree found.
struct PageTreeSummary {
    bool has_kids = false;           // the root is a dictionary with a Kids array
    std::optional<long long> count;  // the root's Count, when a whole number of at least 0
    int passed_over = 0;             // kids that name no object, hold direct values or list no pages
    long long readable = 0;          // the pages taken over
};

// Judges one source. The pages announced are the root's Count, or without
// one the pages taken over plus the kids passed over. Only a damaged tree (a
// root that is no dictionary or has no Kids array, or a kid passed over)
// loses pages: where every kid was read, a Count that is too high announces
// pages that were never there.
// - No page taken over from a damaged tree: the error
//   "PDF konnte nicht gelesen werden ({}): keine der {} angekündigten Seiten
//   kann gelesen werden" (or "die angekündigte Seite kann nicht gelesen
//   werden" for one page, "der Seitenbaum enthält keine lesbare Seite" for
//   none). An intact empty tree is no error and no loss.
// - Fewer pages taken over from a damaged tree than announced: the loss.
// - Otherwise none.
Result<std::optional<PageLoss>> judge_pages(const PageTreeSummary& tree, const std::string& source_text);

// "PDF wurde unvollständig übernommen ({}): {} von {} angekündigten Seiten
// konnten nicht gelesen werden und fehlen im Ergebnis." for one loss (the
// singular for one missing page).
std::string page_loss_warning(const PageLoss& loss);

// The warnings of all losses, joined by blanks; none when there is none.
std::optional<std::string> page_loss_warning(const PageLosses& losses);

}  // namespace kavelo::pdf
