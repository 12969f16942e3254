/*
 * Judges the form fields first, then the settings, the notary and the target folder, and writes
 * files last, so a rejected form leaves no document behind. The form is taken by value and changed
 * on the way: genders are set from the relation codes, and the notary fields are replaced by
 * wording made from the stored notaries. The Word file and the optional PDF are both made from
 * this changed form. The first failing step ends the command with its error text.
 */
#include "documents/create_document_command.hpp"

#include <algorithm>
#include <chrono>

#include "documents/document_file_name.hpp"
#include "documents/docx_output.hpp"
#include "documents/plain_text_deed.hpp"
#include "documents/wording.hpp"
#include "lib/whitespace.hpp"
#include "lib/writable_folder.hpp"
#include "pdf/pdfa/conversion.hpp"
#include "pdf/text_page_pdf.hpp"
#include "settings/settings_store.hpp"

namespace fs = std::filesystem;

namespace kavelo {

namespace {

constexpr std::string_view template_name = "vorsorgevollmacht_template.docx";

constexpr std::string_view message_document = "Word-Dokument wurde aus der Kanzlei-Vorlage erstellt (Layout unverändert).";
// Starts with a space because it is appended directly to message_document.
constexpr std::string_view message_many_persons =
    " Hinweis: Der Unterschriftenblock der Vorlage bietet Platz für drei Bevollmächtigte – bitte weitere "
    "Unterschriftszeilen manuell ergänzen.";
constexpr std::string_view message_pdf = "PDF wurde als PDF/A-1b erstellt.";

// The gender that a relation code fixes, none for any other code.
std::optional<std::string_view> gender_of_relation(std::string_view code) {
    // The codes are compared after trimming but with exact case. "custom" and unknown codes give
    // no gender, so the caller keeps the one from the form.
    const std::string_view trimmed = trim(code);
    for (const std::string_view male : {"spouse_male", "child_male", "parent_male", "sibling_male", "partner_male"}) {
        if (trimmed == male) return gender_male;
    }
    for (const std::string_view female :
         {"spouse_female", "child_female", "parent_female", "sibling_female", "partner_female"}) {
        if (trimmed == female) return gender_female;
    }
    return std::nullopt;
}

bool person_name_missing(std::string_view vorname, std::string_view nachname) {
    return is_blank(vorname) || is_blank(nachname);
}

// An id in the form takes precedence over the name text, and an id that matches nothing is an
// error, with no second try by name. The returned pointer refers to an element of notaries, so
// that vector must outlive it and stay unchanged while it is used.
Result<const Notar*> chosen_notary(const std::vector<Notar>& notaries, const DocumentForm& form) {
    const Notar* notary = nullptr;
    if (!form.notarId.empty()) {
        notary = find_notary_by_id(notaries, form.notarId);
    } else {
        auto name = choose_notary(notaries, form.notar);
        if (!name) return std::move(name).take_error();
        // The name came from the same list, so this finds the first notary with that display name.
        // Two notaries with equal display names can be told apart only by id.
        notary = find_notary_by_display_name(notaries, *name);
    }
    if (notary == nullptr) return fail("Der ausgewählte Notar ist nicht mehr hinterlegt.");
    return notary;
}

}  // namespace

const Notar* find_notary_by_id(const std::vector<Notar>& notaries, std::string_view id) {
    for (const Notar& notar : notaries) {
        if (notar.id == id) return &notar;
    }
    return nullptr;
}

const Notar* find_notary_by_display_name(const std::vector<Notar>& notaries, std::string_view name) {
    for (const Notar& notar : notaries) {
        if (notary_display_name(notar) == name) return &notar;
    }
    return nullptr;
}

Result<std::string> choose_notary(const std::vector<Notar>& notaries, std::string_view notar_text) {
    if (notaries.empty()) {
        return fail("Es ist kein Notar hinterlegt. Bitte legen Sie zuerst unter Einstellungen → Stammdaten → Notare "
                    "einen Notar an.");
    }
    const std::string_view wanted = trim(notar_text);
    // A blank text means the first notary in stored order, so reordering the list changes this
    // default.
    if (wanted.empty()) return notary_display_name(notaries.front());
    for (const Notar& notar : notaries) {
        std::string name = notary_display_name(notar);
        if (name == wanted) return name;
    }
    return fail("Der ausgewählte Notar ist nicht mehr hinterlegt. Bitte wählen Sie einen vorhandenen Notar aus.");
}

std::optional<fs::path> find_template_path(const std::optional<fs::path>& resource_dir,
                                           const std::optional<fs::path>& configured_dir) {
    // The overload of exists with an error code does not throw. A folder that cannot be queried
    // counts as having no template, and the search goes on.
    std::error_code error;
    if (resource_dir) {
        const fs::path installed = *resource_dir / "templates" / template_name;
        if (fs::exists(installed, error)) return installed;
    }
    if (!configured_dir) return std::nullopt;
    const fs::path configured = *configured_dir / "templates" / template_name;
    if (fs::exists(configured, error)) return configured;
    return std::nullopt;
}

std::optional<fs::path> template_build_dir() {
#if defined(KAVELO_TEST_HOOKS) && defined(KAVELO_TEMPLATE_DIR)
    return fs::path(KAVELO_TEMPLATE_DIR);
#else
    return std::nullopt;
#endif
}

std::optional<fs::path> find_template_path(const AppHandle& app) {
    return find_template_path(app.resource_dir(), template_build_dir());
}

Result<std::vector<FileResult>> create_document(AppHandle& app, DocumentForm form) {
    if (is_blank(form.documentTitle)) return fail("Bitte geben Sie einen Dokumenttyp an.");
    // Runs before anything is worded, because the deed texts inflect by geschlecht. A code such as
    // "child_female" overrides whatever gender the form carried.
    for (AuthorizedPerson& person : form.authorizedPeople) {
        if (const auto gender = gender_of_relation(person.relationCode)) person.geschlecht = std::string(*gender);
    }
    if (person_name_missing(form.principal.vorname, form.principal.nachname)) {
        return fail("Bitte ergänzen Sie den Vollmachtgeber.");
    }
    // One person with a blank first or last name is enough to refuse the form, even when the
    // others are complete. An empty list is refused too.
    const bool person_missing =
        form.authorizedPeople.empty() ||
        std::any_of(form.authorizedPeople.begin(), form.authorizedPeople.end(),
                    [](const AuthorizedPerson& person) { return person_name_missing(person.vorname, person.nachname); });
    if (person_missing) return fail("Bitte ergänzen Sie mindestens eine bevollmächtigte Person.");
    for (const AuthorizedPerson& person : form.authorizedPeople) {
        std::string_view relation = trim(person.relationCode);
        // For "custom" the free text takes the place of the code, so "custom" with a blank
        // customRelation is refused like a missing relation.
        if (relation == "custom") relation = trim(person.customRelation);
        if (relation.empty()) return fail("Bitte wählen Sie bei jeder bevollmächtigten Person eine Relation aus.");
    }

    auto settings = load_settings(app);
    if (!settings) return std::move(settings).take_error();
    // The pointer inside refers into settings->notaries, so settings has to stay alive and
    // unmodified until the notary lines below are built.
    auto notary = chosen_notary(settings->notaries, form);
    if (!notary) return std::move(notary).take_error();
    auto clause = notary_clause(**notary, settings->notaries, form.representedNotarId);
    if (!clause) return std::move(clause).take_error();
    // Both notary fields are overwritten here, after chosen_notary has read form.notar as the
    // selection. Doing this earlier would make the lookup search for the finished wording.
    form.notarIntro = std::move(clause).value();
    form.notar = notary_name_line(**notary);

    const std::string& folder_text = settings->documentSaveDir;
    if (auto writable = check_writable_folder(folder_text); !writable) return std::move(writable).take_error();
    const fs::path folder(folder_text);
    // The time stamp is taken once, so the Word file and the PDF share one base name and differ
    // only in their extension.
    const std::string base = document_base_name(form.documentTitle, std::chrono::system_clock::now());
    const fs::path document_path = folder / (base + ".docx");

    const auto template_path = find_template_path(app);
    if (!template_path) {
        return fail("Die Word-Vorlage konnte nicht gefunden werden. Bitte prüfen Sie, ob die App mit dem Ordner "
                    "templates/vorsorgevollmacht_template.docx gebaut wurde.");
    }
    if (auto written = write_docx_from_template(*template_path, document_path, form); !written) {
        return std::move(written).take_error();
    }
    std::string message(message_document);
    // Three persons fit the signature labels of the template, so the hint begins with the fourth.
    if (form.authorizedPeople.size() >= 4) message += message_many_persons;
    std::vector<FileResult> results{file_result(document_path, std::move(message))};
    if (!form.createPdf) return results;

    const fs::path pdf_path = folder / (base + ".pdf");
    if (auto written = write_text_page_pdf(pdf_path, plain_text_deed(form)); !written) {
        return std::move(written).take_error();
    }
    // The conversion works on the PDF just written, and the file is listed in the results only
    // after it succeeds. A failure in either PDF step returns the error instead of the results,
    // although the Word file is already in the folder.
    if (auto converted = convert_to_pdfa(pdf_path); !converted) return std::move(converted).take_error();
    results.push_back(file_result(pdf_path, std::string(message_pdf)));
    return results;
}

}  // namespace kavelo
