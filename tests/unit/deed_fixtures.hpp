// Persons for the deed wording tests and a reader of generated paragraphs.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "documents/document_form.hpp"

namespace kavelo::testing {

// The tests fill this by position, so the field order is part of each call. A list that stops
// after geburtsdatum leaves titel, adresse, ort and staat empty.
struct PersonSpec {
    std::string geschlecht;
    std::string vorname;
    std::string nachname;
    std::string geburtsdatum;
    std::string titel = "";
    std::string adresse = "";
    std::string ort = "";
    std::string staat = "";
};

// PersonDetails takes titel first, the spec starts with geschlecht. The spec holds nothing but
// strings, so a swapped pair would still compile and show up only as wrong wording.
inline PersonDetails principal_person(const PersonSpec& spec) {
    return PersonDetails{spec.titel,   spec.geschlecht, spec.vorname, spec.nachname, spec.geburtsdatum,
                         spec.adresse, spec.ort,        spec.staat};
}

// Leaving out priority gives a person without a rank, which is not the same as rank 0.
// custom_relation carries the free word for the code "custom".
inline AuthorizedPerson authorized_person(const std::string& relation_code, const PersonSpec& spec,
                                          std::optional<std::uint8_t> priority = std::nullopt,
                                          const std::string& custom_relation = "",
                                          const std::string& rolle = "Bevollmächtigte Person") {
    AuthorizedPerson person;
    person.rolle = rolle;
    person.titel = spec.titel;
    person.geschlecht = spec.geschlecht;
    person.vorname = spec.vorname;
    person.nachname = spec.nachname;
    person.geburtsdatum = spec.geburtsdatum;
    person.adresse = spec.adresse;
    person.ort = spec.ort;
    person.staat = spec.staat;
    person.relationCode = relation_code;
    person.customRelation = custom_relation;
    person.priority = priority;
    return person;
}

// The text a reader sees in generated paragraphs: one entry per w:p, the
// character data of its w:t elements with entities resolved and "\t" for
// each w:tab element.
inline std::vector<std::string> visible_paragraphs(const std::string& markup) {
    std::vector<std::string> paragraphs;
    std::size_t pos = 0;
    while (pos < markup.size()) {
        // The closing bracket is part of the match, so w:pPr and w:pStyle do not open a paragraph.
        if (markup.compare(pos, 5, "<w:p>") == 0) {
            paragraphs.emplace_back();
            pos += 5;
        } else if (markup.compare(pos, 8, "<w:tab/>") == 0) {
            // Tab stops inside w:tabs carry attributes and therefore do not match.
            if (!paragraphs.empty()) paragraphs.back() += '\t';
            pos += 8;
        } else if (markup.compare(pos, 26, "<w:t xml:space=\"preserve\">") == 0) {
            pos += 26;
            const std::size_t end = markup.find("</w:t>", pos);
            std::string text = markup.substr(pos, end - pos);
            // The ampersand entity is resolved last: a typed &lt; is stored as &amp;lt; and has to
            // come back as &lt;, not as a bracket.
            for (const auto& [entity, character] : {std::pair<std::string, std::string>{"&lt;", "<"},
                                                    {"&gt;", ">"},
                                                    {"&quot;", "\""},
                                                    {"&apos;", "'"},
                                                    {"&amp;", "&"}}) {
                // The search goes on behind the inserted character, so &amp;amp; becomes &amp; and
                // stays that way.
                for (std::size_t at = text.find(entity); at != std::string::npos;
                     at = text.find(entity, at + character.size())) {
                    text.replace(at, entity.size(), character);
                }
            }
            if (!paragraphs.empty()) paragraphs.back() += text;
            pos = end + 6;
        } else {
            ++pos;
        }
    }
    return paragraphs;
}

}  // namespace kavelo::testing
