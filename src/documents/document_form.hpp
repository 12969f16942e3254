// The request of create_document: the document type, the pasted office
// text, the notary choice, the principal, the authorised persons and
// whether a text PDF is made beside the Word document. The page is the only
// writer; the back end reads these records and never writes them out.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "lib/json_record.hpp"

namespace kavelo {

// One person of a document. `geschlecht` is "männlich" or "weiblich"; the
// page also sends "divers", which the wording treats as neither.
struct PersonDetails {
    std::string titel;
    std::string geschlecht;
    std::string vorname;
    std::string nachname;
    std::string geburtsdatum;
    std::string adresse;
    std::string ort;
    std::string staat;
};

// An authorised person: the person fields plus role, relation and rank.
struct AuthorizedPerson {
    // "Bevollmächtigte Person" or "Ersatzbevollmächtigte Person".
    std::string rolle;
    std::string titel;
    std::string geschlecht;
    std::string vorname;
    std::string nachname;
    std::string geburtsdatum;
    std::string adresse;
    std::string ort;
    std::string staat;
    // One of the ten relation codes (spouse_male … partner_female) or custom.
    std::string relationCode;
    // The typed relation when relationCode is custom.
    std::string customRelation;
    // Rank in the representation order, counted from 1 by the page; none
    // means unranked.
    std::optional<std::uint8_t> priority;
};

struct DocumentForm {
    std::string documentTitle;
    std::string sourceText;
    // The notary's name as the page shows it; create_document replaces it by
    // the chosen notary's name line.
    std::string notar;
    std::string notarId;
    std::string representedNotarId;
    PersonDetails principal;
    std::vector<AuthorizedPerson> authorizedPeople;
    bool createPdf = false;
    // The notary introduction paragraph; held in memory only, set by
    // create_document before the document is written.
    std::optional<std::string> notarIntro;
};

}  // namespace kavelo

template <>
struct kavelo::json::RecordLayout<kavelo::PersonDetails> {
    static constexpr std::string_view name = "PersonDetails";
    static constexpr auto members = std::make_tuple(
        required("titel", &PersonDetails::titel), required("geschlecht", &PersonDetails::geschlecht),
        required("vorname", &PersonDetails::vorname), required("nachname", &PersonDetails::nachname),
        required("geburtsdatum", &PersonDetails::geburtsdatum), required("adresse", &PersonDetails::adresse),
        required("ort", &PersonDetails::ort), required("staat", &PersonDetails::staat));
};

template <>
struct kavelo::json::RecordLayout<kavelo::AuthorizedPerson> {
    static constexpr std::string_view name = "AuthorizedPerson";
    static constexpr auto members = std::make_tuple(
        required("rolle", &AuthorizedPerson::rolle), required("titel", &AuthorizedPerson::titel),
        required("geschlecht", &AuthorizedPerson::geschlecht), required("vorname", &AuthorizedPerson::vorname),
        required("nachname", &AuthorizedPerson::nachname), required("geburtsdatum", &AuthorizedPerson::geburtsdatum),
        required("adresse", &AuthorizedPerson::adresse), required("ort", &AuthorizedPerson::ort),
        required("staat", &AuthorizedPerson::staat), defaulted("relationCode", &AuthorizedPerson::relationCode),
        defaulted("customRelation", &AuthorizedPerson::customRelation),
        defaulted("priority", &AuthorizedPerson::priority));
};

template <>
struct kavelo::json::RecordLayout<kavelo::DocumentForm> {
    static constexpr std::string_view name = "DocumentForm";
    static constexpr auto members = std::make_tuple(
        required("documentTitle", &DocumentForm::documentTitle), required("sourceText", &DocumentForm::sourceText),
        defaulted("notar", &DocumentForm::notar), defaulted("notarId", &DocumentForm::notarId),
        defaulted("representedNotarId", &DocumentForm::representedNotarId),
        required("principal", &DocumentForm::principal),
        required("authorizedPeople", &DocumentForm::authorizedPeople),
        required("createPdf", &DocumentForm::createPdf));
};
