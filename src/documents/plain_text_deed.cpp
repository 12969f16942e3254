/*
 * Turns the form into the lines of the text deed: names, title and dates come from the form and
 * the clock, the clauses between them are fixed text. The lines are appended strictly in reading
 * order, with empty strings as blank lines, so the order of the statements is the layout. Wording
 * of persons comes from person_description, person_full_name and person_list_line. The
 * one-argument overload only supplies the clock.
 */
#include "documents/plain_text_deed.hpp"

#include "documents/notary_office.hpp"
#include "documents/person_order.hpp"
#include "documents/wording.hpp"
#include "lib/letter_case.hpp"
#include "lib/whitespace.hpp"

namespace kavelo {

std::vector<std::string> plain_text_deed(const DocumentForm& form) { return plain_text_deed(form, local_today); }

// The result depends on the form, the notary office and `today` alone, so passing a fixed date
// gives repeatable output. `today` must hold a callable, because an empty std::function throws
// when called.
std::vector<std::string> plain_text_deed(const DocumentForm& form, const std::function<CalendarDate()>& today) {
    std::string attorneys;
    for (const AuthorizedPerson& person : form.authorizedPeople) {
        // The separator goes before every entry but the first, so two persons give "A; B" and an
        // empty list leaves the line below ending after its colon.
        if (!attorneys.empty()) attorneys += "; ";
        attorneys += person_list_line(person);
    }
    // Anything other than exactly gender_male, an empty value included, is worded "Frau";
    // salutation_and_name instead leaves the salutation out for an unknown gender.
    const std::string_view salutation = form.principal.geschlecht == gender_male ? "Herr" : "Frau";

    std::vector<std::string> lines;
    // 33 lines precede the optional note, the note adds 2 and the closing adds 3, which makes 38
    // the largest count.
    lines.reserve(38);
    lines.push_back("NOTARIATSAKT");
    lines.push_back("vom " + short_date_text(today()));
    lines.emplace_back();
    // A blank title still takes its line, so the number of lines doesn't depend on it.
    lines.push_back(unicode_upper(trim(form.documentTitle)));
    lines.push_back("---SAMT BEACHTLICHER PATIENTENVERFÜGUNG---");
    lines.emplace_back();
    lines.push_back("Parteien");
    lines.push_back("Beurkundender Notar: " + std::string(trim(form.notar)));
    lines.push_back("Vollmachtgeberin/Vollmachtgeber: " + person_description(form.principal));
    lines.push_back("Vollmacht- und Auftragnehmer: " + attorneys);
    lines.emplace_back();
    lines.push_back("Erstens VOLLMACHT");
    lines.push_back(std::string(salutation) + " " + person_full_name(form.principal) +
                    " erteilt hiermit den genannten Vollmachtnehmern für den Vorsorgefall eine allgemeine und "
                    "unbeschränkte Vollmacht.");
    lines.push_back(
        "Die Vollmacht umfasst persönliche und vermögensrechtliche Angelegenheiten, Vertretung vor Behörden, "
        "Gerichten und Dritten sowie die in der Vorlage vorgesehenen Sonderbereiche.");
    lines.emplace_back();
    lines.push_back("Zweitens VORSORGEFALL");
    lines.push_back(
        "Die Vollmacht wird für den Fall erteilt, dass die Vollmachtgeberin oder der Vollmachtgeber die zur "
        "Besorgung der Angelegenheiten erforderliche Entscheidungsfähigkeit verliert.");
    lines.emplace_back();
    lines.push_back("Drittens AUFTRAG");
    lines.push_back("Die Vollmachtnehmer übernehmen den Geschäftsbesorgungsauftrag nach österreichischem Recht.");
    lines.emplace_back();
    lines.push_back("Viertens WIDERRUF, KÜNDIGUNG");
    lines.push_back(
        "Die Vollmacht und der Auftrag können nach Maßgabe der gesetzlichen Bestimmungen widerrufen oder gekündigt "
        "werden.");
    lines.emplace_back();
    lines.push_back("Fünftens ERWACHSENENVERTRETER-VERFÜGUNG");
    lines.push_back(
        "Für den Fall einer erforderlichen Erwachsenenvertretung werden die genannten Vertrauenspersonen "
        "berücksichtigt.");
    lines.emplace_back();
    lines.push_back("Sechstens KOSTEN UND GEBÜHREN");
    lines.push_back(
        "Die mit der Errichtung dieser Erklärung verbundenen Kosten und Abgaben werden von der Vollmachtgeberin "
        "oder dem Vollmachtgeber getragen.");
    lines.emplace_back();
    lines.push_back("Siebtens DATENSCHUTZERKLÄRUNG");
    lines.push_back(
        "Die Vertragsparteien nehmen zustimmend zur Kenntnis, dass die zur Errichtung erforderlichen Daten "
        "verarbeitet und an zuständige Stellen weitergegeben werden können.");
    lines.emplace_back();
    // Only the presence of the office text matters here; its content isn't copied into the deed.
    // The note brings its own blank line, hence two more lines and not one.
    if (!is_blank(form.sourceText)) {
        lines.emplace_back();
        lines.push_back("Hinweis: Der Kanzleitext wurde zur Datenerfassung herangezogen.");
    }
    lines.emplace_back();
    lines.push_back("Hierüber wurde dieser Notariatsakt errichtet und von den Parteien anerkannt.");
    // This is the second call of `today`; a callable whose result changes between calls dates the
    // heading with the first value and this line with the second.
    lines.push_back(std::string(notary_office().seat) + ", am " + short_date_text(today()));
    return lines;
}

}  // namespace kavelo
