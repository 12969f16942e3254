/*
 * Turns the template's document XML and a form into the finished XML. The work has two phases:
 * every range to change is located by byte offset in the unchanged template and paired with its
 * new text, and only then are the ranges spliced into a copy. Whole paragraphs are found through
 * an XML scan of their visible text, while names and dates are found by plain search in the raw
 * text. The page break is converted last, because that step moves text and would spoil the
 * collected offsets. The first failed check ends the call with a German message, and no partly
 * filled text is returned.
 */
#include "documents/document_filling.hpp"

#include <algorithm>
#include <array>
#include <vector>

#include "documents/deed_paragraphs.hpp"
#include "documents/number_words.hpp"
#include "documents/person_order.hpp"
#include "documents/wording.hpp"
#include "documents/wordml.hpp"
#include "documents/xml_scanner.hpp"
#include "lib/utf8.hpp"
#include "lib/whitespace.hpp"

namespace kavelo {

namespace {

// Also the first entry of the list below. The filling code compares against it to tell the one
// paragraph built from the template's own formatting from those that deed_paragraphs supplies.
constexpr std::string_view notary_placeholder = "{{PARA_NOTAR_INTRO}}";

// The paragraph placeholders in the order in which they are checked.
constexpr std::array<std::string_view, 11> paragraph_placeholders = {
    "{{PARA_NOTAR_INTRO}}", "{{PARA_GEBER_INTRO}}", "{{PARA_ROLLE_EIN}}", "{{PARA_NEHMER_INTRO}}",
    "{{PARA_ROLLE_AND}}",   "{{PARA_29}}",          "{{PARA_73}}",        "{{PARA_74}}",
    "{{PARA_84}}",          "{{PARA_SIG_LABEL1}}",  "{{PARA_SIG_LABEL2}}",
};

// A paragraph found in the template, as the half-open byte range from its start tag to just past
// its end tag. The view refers to the constant placeholder list, so it stays valid after the scan
// has returned.
struct Occurrence {
    std::string_view placeholder;
    std::size_t begin;
    std::size_t end;
};

// A half-open byte range of the unchanged template and the markup that takes its place. Ranges
// must not overlap, since each is spliced in without looking at the others.
struct Replacement {
    std::size_t begin;
    std::size_t end;
    std::string text;
};

// The later of the last "<w:p " and the last "<w:p>" before `before`.
std::optional<std::size_t> paragraph_start_before(std::string_view text, std::size_t before) {
    // The blank or the closing bracket in the two search strings keeps longer tag names such as
    // "<w:pPr>" from being taken for a paragraph start.
    const std::string_view head = text.substr(0, before);
    const std::size_t spaced = head.rfind("<w:p ");
    const std::size_t plain = head.rfind("<w:p>");
    // npos is the largest size value, so the maximum at the end would choose it whenever one form
    // is missing. The missing cases are therefore settled first.
    if (spaced == std::string_view::npos && plain == std::string_view::npos) return std::nullopt;
    if (spaced == std::string_view::npos) return plain;
    if (plain == std::string_view::npos) return spaced;
    return std::max(spaced, plain);
}

// The notary paragraph, built from the template paragraph that holds the
// notary placeholder unbroken.
Result<std::string> notary_paragraph(std::string_view text, const DocumentForm& form) {
    // This search reads raw XML, so the placeholder must stand within a single run here, whereas
    // the scan for paragraph placeholders also accepts one that is split over several runs.
    const std::size_t at = text.find(notary_placeholder);
    if (at == std::string_view::npos) {
        return fail("Die Word-Vorlage enthält keinen Platzhalter " + std::string(notary_placeholder) + ".");
    }
    const auto start = paragraph_start_before(text, at);
    if (!start) return fail("Notareinleitung ist kein gültiger Absatz.");
    const std::size_t close = text.find("</w:p>", at + notary_placeholder.size());
    if (close == std::string_view::npos) return fail("Notareinleitung ist unvollständig.");
    // The 6 is the length of "</w:p>", which makes the copied source end just after the
    // paragraph's end tag. The 8 used further down does the same for "</w:pPr>".
    const std::string_view source = text.substr(*start, close + 6 - *start);

    // A source paragraph without a plain properties element gets an empty one, so that a right tab
    // can still be set in it.
    std::string properties = "<w:pPr></w:pPr>";
    if (const std::size_t open = source.find("<w:pPr>"); open != std::string_view::npos) {
        const std::size_t end = source.find("</w:pPr>", open);
        if (end == std::string_view::npos) return fail("Absatzformatierung ist ungültig.");
        properties = std::string(source.substr(open, end + 8 - open));
    }
    std::string trailing;
    // Only a tab character in a run matches this text; a tab stop definition carries attributes
    // and does not. When the source has one, the new paragraph gets a right tab stop, with its
    // position taken from the whole template, and a tab run after the introduction.
    if (source.find("<w:tab/>") != std::string_view::npos) {
        properties = set_right_tab(properties, right_tab_position(text));
        trailing = tab_run(rpr_german);
    }
    return paragraph(properties, {text_run(rpr_german, form.notarIntro.value_or("")), trailing});
}

// Paragraphs whose visible text, trimmed, is one of the paragraph
// placeholders.
Result<std::vector<Occurrence>> find_paragraph_placeholders(std::string_view text) {
    if (!is_valid_utf8(text)) return fail("Ungültiger Vorlagentext: der Text ist kein gültiges UTF-8");
    std::vector<Occurrence> found;
    bool in_paragraph = false;
    bool in_text = false;
    std::size_t paragraph_begin = 0;
    // Collects the text of all runs of the current paragraph. A placeholder that Word has split,
    // say into "{{PARA_" and "29}}", is thus still recognised as "{{PARA_29}}".
    std::string visible;
    auto scanned = xml::scan(text, [&](const xml::Event& event) {
        switch (event.kind) {
            case xml::EventKind::StartTag:
                if (event.name == "w:p") {
                    in_paragraph = true;
                    visible.clear();
                    paragraph_begin = event.begin;
                } else if (event.name == "w:t") {
                    in_text = true;
                }
                break;
            case xml::EventKind::EndTag:
                if (event.name == "w:t") {
                    in_text = false;
                } else if (event.name == "w:p") {
                    // When a paragraph lies inside another, as in a text box, the inner start tag
                    // takes over the recorded begin and text. The inner end tag then clears the
                    // flag, so the outer end tag records nothing.
                    if (in_paragraph) {
                        const std::string_view trimmed = trim(visible);
                        for (const auto placeholder : paragraph_placeholders) {
                            // The whole trimmed text must equal the placeholder. One extra word in
                            // the paragraph prevents the match, which later shows up as a missing
                            // placeholder.
                            if (trimmed == placeholder) found.push_back({placeholder, paragraph_begin, event.end});
                        }
                    }
                    in_paragraph = false;
                }
                break;
            case xml::EventKind::Text:
                // Both flags are needed: characters between the tags of a paragraph but outside a
                // w:t element are not visible text.
                if (in_paragraph && in_text) visible += event.text;
                break;
            default:
                break;
        }
    });
    if (!scanned) return fail("Ungültiges Word-XML: " + scanned.error().message);
    return found;
}

// Replacements for every occurrence of a text placeholder in the template's
// own text, outside the paragraphs that are replaced whole. They are found
// before anything is replaced, so that no text of the form (a name, say,
// typed as "{{DATUM}}") is ever read as a placeholder.
void add_text_placeholder(std::vector<Replacement>& replacements, std::string_view text,
                          const std::vector<Replacement>& paragraphs, std::string_view placeholder,
                          const std::string& first, const std::string& later) {
    // Set only by an occurrence that is really replaced. A placeholder inside a paragraph that is
    // replaced whole does not use up the first form.
    bool found = false;
    // The search continues after the placeholder just found. Finding none is no error here, so a
    // template may leave out a name or the date.
    for (std::size_t at = text.find(placeholder); at != std::string_view::npos;
         at = text.find(placeholder, at + placeholder.size())) {
        const bool in_paragraph = std::any_of(paragraphs.begin(), paragraphs.end(), [at](const Replacement& p) {
            return at >= p.begin && at < p.end;
        });
        if (in_paragraph) continue;
        replacements.push_back({at, at + placeholder.size(), found ? later : first});
        found = true;
    }
}

// The first standalone page break becomes a page-break-before property of
// the paragraph that follows it.
void convert_first_page_break(std::string& text) {
    const std::size_t page_break = text.find(R"(<w:br w:type="page"/>)");
    if (page_break == std::string::npos) return;
    const auto start = paragraph_start_before(text, page_break);
    const std::size_t close = text.find("</w:p>", page_break);
    if (!start || close == std::string::npos) return;
    const std::size_t end = close + 6;
    // A paragraph with text is not a standalone break and stays as it is. The prefix also matches
    // "<w:tab" and "<w:tbl", so a paragraph with a tab is left alone too.
    if (std::string_view(text).substr(*start, end - *start).find("<w:t") != std::string_view::npos) return;
    text.erase(*start, end - *start);

    // After the erasure the same offset points at whatever followed the removed paragraph, so the
    // search for the next one starts there.
    const std::size_t spaced = text.find("<w:p ", *start);
    const std::size_t plain = text.find("<w:p>", *start);
    // Here npos helps: being the largest value it loses against any real position, and the result
    // is npos only if neither form was found.
    const std::size_t next = std::min(spaced, plain);
    if (next == std::string::npos) return;
    const std::size_t next_close = text.find("</w:p>", next);
    const std::size_t next_end = next_close == std::string::npos ? text.size() : next_close + 6;
    const std::string_view next_paragraph = std::string_view(text).substr(next, next_end - next);
    const std::size_t open = next_paragraph.find("<w:pPr");
    if (open == std::string_view::npos) return;
    const std::size_t properties_end = next_paragraph.find("</w:pPr>", open);
    if (properties_end == std::string_view::npos) return;
    const std::string_view properties = next_paragraph.substr(open, properties_end - open);
    if (properties.find("<w:pageBreakBefore") != std::string_view::npos) return;
    std::size_t insert_at;
    // WordprocessingML fixes the order of the elements within w:pPr and puts w:pStyle first, so
    // the new property has to go behind an existing style.
    if (const std::size_t style = properties.find("<w:pStyle"); style != std::string_view::npos) {
        // Adds up nested offsets to get back to a position in the full text. With the paragraph at
        // 1000, its properties 5 bytes in and the style 7 bytes further, the search starts at
        // 1012; for a style tag of 21 bytes it finds "/>" at 1031 and the insertion point is 1033.
        const std::size_t style_end = text.find("/>", next + open + style);
        if (style_end == std::string::npos) return;
        insert_at = style_end + 2;
    } else {
        insert_at = next + open + properties.find('>') + 1;
    }
    insert_page_break_before(text, insert_at);
}

}  // namespace

Result<std::string> fill_document_xml(std::string_view document_text, const DocumentForm& form) {
    return fill_document_xml(document_text, form, local_today());
}

// Checks the representation order before anything is generated, then builds all replacements
// against document_text and splices them into a copy of it.
Result<std::string> fill_document_xml(std::string_view document_text, const DocumentForm& form, CalendarDate today) {
    const std::string short_date = short_date_text(today);
    const std::string long_date = short_date + " (" + date_in_words(today) + ")";

    if (auto order = check_representation_order(form.authorizedPeople); !order) return std::move(order).take_error();
    const auto deed = deed_paragraphs(form);

    auto notary = notary_paragraph(document_text, form);
    if (!notary) return std::move(notary).take_error();

    auto occurrences = find_paragraph_placeholders(document_text);
    if (!occurrences) return std::move(occurrences).take_error();

    std::vector<Replacement> replacements;
    for (const auto placeholder : paragraph_placeholders) {
        // Points into the occurrences, which stay unchanged while it is in use. It is not null
        // once the count has been found to be one.
        const Occurrence* only = nullptr;
        int count = 0;
        for (const auto& occurrence : *occurrences) {
            if (occurrence.placeholder != placeholder) continue;
            only = &occurrence;
            ++count;
        }
        if (count != 1) {
            return fail("In der Word-Vorlage muss die sichtbare Einfügestelle " + std::string(placeholder) +
                        " genau einmal stehen.");
        }
        // Stays empty if the deed has no paragraph for this placeholder; the template paragraph is
        // then removed without a substitute.
        std::string markup;
        if (placeholder == notary_placeholder) {
            markup = *notary;
        } else {
            for (const auto& generated : deed) {
                if (generated.placeholder == placeholder) markup = generated.markup;
            }
        }
        replacements.push_back({only->begin, only->end, std::move(markup)});
    }

    // The names and the date: the first date short, every later one long.
    const std::vector<Replacement> paragraphs = replacements;
    // The result goes straight into XML text, so characters such as "&" or "<" in a name must be
    // escaped.
    const std::string principal = escape_xml(person_full_name(form.principal));
    add_text_placeholder(replacements, document_text, paragraphs, "{{GEBER_NAME}}", principal, principal);
    const PersonRefs ordered = ordered_authorized_persons(form.authorizedPeople);
    constexpr std::array<std::string_view, 3> name_placeholders = {"{{NEHMER1_NAME}}", "{{NEHMER2_NAME}}",
                                                                   "{{NEHMER3_NAME}}"};
    for (std::size_t i = 0; i < name_placeholders.size(); ++i) {
        // Names beyond the number of persons become empty, which removes their placeholder. With
        // two persons, index 2 is out of range and "{{NEHMER3_NAME}}" disappears.
        const std::string name =
            i < ordered.size() ? escape_xml(person_full_name(person_details_of(*ordered[i]))) : std::string();
        add_text_placeholder(replacements, document_text, paragraphs, name_placeholders[i], name, name);
    }
    add_text_placeholder(replacements, document_text, paragraphs, "{{DATUM}}", escape_xml(short_date),
                         escape_xml(long_date));

    // Applied from the end towards the beginning, so that every range is
    // still valid when it is replaced.
    std::string text(document_text);
    // The list is in the order in which the placeholders were looked up, not in that of the text,
    // hence the sort by descending offset.
    std::sort(replacements.begin(), replacements.end(),
              [](const Replacement& a, const Replacement& b) { return a.begin > b.begin; });
    for (const auto& replacement : replacements) {
        text.replace(replacement.begin, replacement.end - replacement.begin, replacement.text);
    }

    convert_first_page_break(text);
    return text;
}

}  // namespace kavelo
