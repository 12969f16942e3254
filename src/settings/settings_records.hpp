// The records of settings.json and of the settings commands' arguments.
#pragma once

#include <string>
#include <vector>

#include "lib/json_record.hpp"

namespace kavelo {

// One notary or substitute.
struct Notar {
    // A blank id is replaced by a new UUID in normalize_notaries.
    std::string id;
    std::string titel;
    std::string vorname;
    // The one name part that must not be blank: normalize_notaries drops the whole entry without
    // it.
    std::string nachname;
    std::string zusatz;
    bool isSubstitute = false;
    // The ids of the normal notaries a substitute stands for, in order.
    std::vector<std::string> substitutesFor;
};

// One entry of the relation list.
struct RelationEntry {
    // Built-in entries carry fixed codes such as "child_male", added ones a UUID. Updates and
    // deletions find their entry by this id.
    std::string id;
    // Unique within a normalised list, with ASCII letters compared without case.
    std::string name;
    // Holds gender_male or gender_female once the list is normalised.
    std::string gender;
};

// The only value that normalize_settings lets stand, as is the profile below. Changing either
// constant therefore switches existing settings to the new value at their next load.
inline constexpr const char* default_signature_app = "cyberdocGenius";
inline constexpr const char* default_text_profile = "kanzleiRoles";

struct IntegrationSettings {
    std::string pdfTextSignatureApp = default_signature_app;
    std::string documentTextProfile = default_text_profile;
};

// The whole settings file.
struct Settings {
    // When blank, it becomes the downloads folder. It also fills in for the three folders below
    // when those are blank, so it has to be settled before them.
    std::string defaultSaveDir;
    std::string pdfTextSaveDir;
    std::string pdfMergeSaveDir;
    std::string documentSaveDir;
    std::vector<Notar> notaries;
    // Tells load_settings that the example notaries have been taken out. Once true, a notary that
    // looks like an example is left in the list.
    bool notaryDefaultsRemoved = false;
    // Tells load_settings that the core notaries have been added. Without it they would be added
    // at each load, even after someone had removed them.
    bool coreNotariesSeeded = false;
    // Never empty after normalisation, since the built-in entries take the place of an empty list.
    std::vector<RelationEntry> relations;
    IntegrationSettings integrations;
};

// The argument of add_notar: a notary without id.
struct NotarInput {
    std::string titel;
    std::string vorname;
    std::string nachname;
    std::string zusatz;
    bool isSubstitute = false;
    // Holds ids of notaries that exist already; the new notary has no id of its own yet that could
    // stand here.
    std::vector<std::string> substitutesFor;
};

// The argument of add_relation: a relation entry without id.
struct RelationInput {
    std::string name;
    // The same record also carries the checked name and gender inside the relation commands.
    std::string gender;
};

}  // namespace kavelo

// Pairs each JSON key with the member it fills. The strings are the names used in settings.json,
// so a member can be renamed in C++ at will, but a changed string no longer matches the key in
// files already written.
template <>
struct kavelo::json::RecordLayout<kavelo::Notar> {
    static constexpr std::string_view name = "Notar";
    static constexpr auto members = std::make_tuple(
        required("id", &Notar::id), required("titel", &Notar::titel), required("vorname", &Notar::vorname),
        required("nachname", &Notar::nachname), defaulted("zusatz", &Notar::zusatz),
        defaulted("isSubstitute", &Notar::isSubstitute), defaulted("substitutesFor", &Notar::substitutesFor));
};

template <>
struct kavelo::json::RecordLayout<kavelo::RelationEntry> {
    static constexpr std::string_view name = "RelationEntry";
    static constexpr auto members = std::make_tuple(
        required("id", &RelationEntry::id), required("name", &RelationEntry::name),
        required("gender", &RelationEntry::gender));
};

template <>
struct kavelo::json::RecordLayout<kavelo::IntegrationSettings> {
    static constexpr std::string_view name = "IntegrationSettings";
    static constexpr auto members =
        std::make_tuple(defaulted("pdfTextSignatureApp", &IntegrationSettings::pdfTextSignatureApp),
                        defaulted("documentTextProfile", &IntegrationSettings::documentTextProfile));
};

// Every key is marked as defaulted, because load_settings expects files that lack some of them and
// fills the gaps after the read. It also looks up "notaries", "relations" and "integrations" by
// their literal names, so those strings must change in both places together.
template <>
struct kavelo::json::RecordLayout<kavelo::Settings> {
    static constexpr std::string_view name = "Settings";
    static constexpr auto members = std::make_tuple(
        defaulted("defaultSaveDir", &Settings::defaultSaveDir), defaulted("pdfTextSaveDir", &Settings::pdfTextSaveDir),
        defaulted("pdfMergeSaveDir", &Settings::pdfMergeSaveDir),
        defaulted("documentSaveDir", &Settings::documentSaveDir), defaulted("notaries", &Settings::notaries),
        defaulted("notaryDefaultsRemoved", &Settings::notaryDefaultsRemoved),
        defaulted("coreNotariesSeeded", &Settings::coreNotariesSeeded), defaulted("relations", &Settings::relations),
        defaulted("integrations", &Settings::integrations));
};

// Has no key for an id, unlike the layout of Notar.
template <>
struct kavelo::json::RecordLayout<kavelo::NotarInput> {
    static constexpr std::string_view name = "NotarInput";
    static constexpr auto members = std::make_tuple(
        required("titel", &NotarInput::titel), required("vorname", &NotarInput::vorname),
        required("nachname", &NotarInput::nachname), defaulted("zusatz", &NotarInput::zusatz),
        defaulted("isSubstitute", &NotarInput::isSubstitute), defaulted("substitutesFor", &NotarInput::substitutesFor));
};

template <>
struct kavelo::json::RecordLayout<kavelo::RelationInput> {
    static constexpr std::string_view name = "RelationInput";
    static constexpr auto members =
        std::make_tuple(required("name", &RelationInput::name), required("gender", &RelationInput::gender));
};
