/*
 * Looks through the numbers of a bank signature request in a fixed order, page size first and then
 * item by item, and names the first that is out of range.
 */
#include "pdf/form_numbers.hpp"

#include <cmath>
#include <utility>

namespace kavelo::pdf {

namespace {

bool in_range(float value) { return std::isfinite(value) && std::fabs(value) <= largest_pdf_number; }

}  // namespace

std::optional<std::string> find_number_out_of_range(const BankSignatureForm& form) {
    if (!in_range(form.page_width)) return "pageWidth";
    if (!in_range(form.page_height)) return "pageHeight";
    for (std::size_t p = 0; p < form.pages.size(); ++p) {
        const auto& items = form.pages[p].items;
        for (std::size_t i = 0; i < items.size(); ++i) {
            const auto& item = items[i];
            // The three colour components share one key, so the message does not tell them apart.
            const std::pair<const char*, float> numbers[] = {
                {"x", item.x},         {"y", item.y},          {"size", item.size},      {"color", item.color.red},
                {"color", item.color.green}, {"color", item.color.blue}, {"width", item.width}};
            for (const auto& [key, value] : numbers) {
                if (!in_range(value)) {
                    // Positions are counted from 1 for the user: p = 0 and i = 2 give "Seite 1,
                    // Eintrag 3".
                    return "Seite " + std::to_string(p + 1) + ", Eintrag " + std::to_string(i + 1) + ", `" + key + "`";
                }
            }
        }
    }
    return std::nullopt;
}

}  // namespace kavelo::pdf
