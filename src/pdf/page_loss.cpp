/*
 * Decides from the figures of a page tree walk whether a source is usable, and words the result.
 * No readable page in a damaged tree is an error, fewer than announced is a loss, and each loss
 * later becomes one warning sentence.
 */
#include "pdf/page_loss.hpp"

#include "pdf/pdf_errors.hpp"

namespace kavelo::pdf {

Result<std::optional<PageLoss>> judge_pages(const PageTreeSummary& tree, const std::string& source_text) {
    const long long readable = tree.readable;
    // Without a count, 0 pages read and 2 kids passed over make 2 announced pages.
    const long long announced = tree.count ? *tree.count : readable + tree.passed_over;
    // Where every kid was read, nothing is missing, whatever a Count says.
    const bool damaged = !tree.has_kids || tree.passed_over > 0;
    if (readable == 0) {
        if (!damaged) return std::optional<PageLoss>();
        std::string reason;
        if (announced == 0) {
            reason = "der Seitenbaum enthält keine lesbare Seite";
        } else if (announced == 1) {
            reason = "die angekündigte Seite kann nicht gelesen werden";
        } else {
            reason = "keine der " + std::to_string(announced) + " angekündigten Seiten kann gelesen werden";
        }
        return fail(pdf_error::read(source_text, reason));
    }
    // A count below the pages read is no loss, so a reported loss has at least 1 page missing. A
    // damaged tree with a count of 10 and 7 pages read has 3 missing.
    if (!damaged || readable >= announced) return std::optional<PageLoss>();
    return std::optional<PageLoss>(PageLoss{source_text, announced, readable});
}

std::string page_loss_warning(const PageLoss& loss) {
    const long long missing = loss.announced - loss.readable;
    const std::string counted = std::to_string(missing) + " von " + std::to_string(loss.announced) +
                                " angekündigten Seiten ";
    return "PDF wurde unvollständig übernommen (" + loss.source + "): " + counted +
           (missing == 1 ? "konnte nicht gelesen werden und fehlt im Ergebnis."
                         : "konnten nicht gelesen werden und fehlen im Ergebnis.");
}

std::optional<std::string> page_loss_warning(const PageLosses& losses) {
    if (losses.empty()) return std::nullopt;
    std::string text;
    for (const auto& loss : losses) {
        if (!text.empty()) text += ' ';
        text += page_loss_warning(loss);
    }
    return text;
}

}  // namespace kavelo::pdf
