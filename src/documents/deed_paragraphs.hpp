// The generated paragraphs of the power of attorney: the principal, the
// authorised persons, the two role lines, four clauses and the two lines of
// signature labels, worded for the gender of the principal and the gender
// and number of the authorised persons.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "documents/document_form.hpp"
#include "lib/result.hpp"

namespace kavelo {

inline constexpr std::string_view representation_order_invalid =
    "Bitte vergeben Sie jeden Rang der Vertretungsreihenfolge genau einmal.";

// Passes when no person has a rank, when a single person has rank 1, or
// when two or three persons carry the ranks 1 … n each exactly once.
Status check_representation_order(const std::vector<AuthorizedPerson>& authorized_people);

struct DeedParagraph {
    std::string_view placeholder;  // e.g. "{{PARA_29}}"
    std::string markup;            // the replacement paragraph(s)
};

inline constexpr std::size_t deed_paragraph_count = 10;

// In the order "{{PARA_GEBER_INTRO}}", "{{PARA_ROLLE_EIN}}",
// "{{PARA_NEHMER_INTRO}}", "{{PARA_ROLLE_AND}}", "{{PARA_29}}",
// "{{PARA_73}}", "{{PARA_74}}", "{{PARA_84}}", "{{PARA_SIG_LABEL1}}",
// "{{PARA_SIG_LABEL2}}".
std::array<DeedParagraph, deed_paragraph_count> deed_paragraphs(const DocumentForm& form);

// The authorised persons by their relation to the principal ("deren
// Ehemann sowie deren Kinder"); "die nachgenannten Personen" when none is
// named.
std::string relation_phrase(const DocumentForm& form);

}  // namespace kavelo
