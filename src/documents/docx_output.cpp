/*
 * Produces the Word document by streaming the template archive, entry by entry, into a replacing
 * write. The template is read into memory, its main part is checked, unpacked and filled, and only
 * then is the output opened. The output becomes visible through the final commit alone, so each
 * earlier return leaves the target name untouched.
 */
#include "documents/docx_output.hpp"

#include <chrono>
#include <utility>

#include "documents/document_filling.hpp"
#include "documents/zip_archive.hpp"
#include "documents/zip_writer.hpp"
#include "lib/utf8.hpp"
#include "platform/file_io.hpp"
#include "platform/replacing_write.hpp"

namespace kavelo {

namespace {

constexpr std::string_view document_part = "word/document.xml";

}  // namespace

Status write_docx_from_template(const std::filesystem::path& template_path, const std::filesystem::path& output_path,
                                const DocumentForm& form) {
    auto bytes = platform::read_whole_file(template_path);
    if (!bytes) return fail("Vorlage konnte nicht gelesen werden: " + bytes.error().message);
    auto archive = zip::Archive::open(std::move(bytes).value());
    if (!archive) return fail("Vorlage ist keine gültige DOCX-Datei: " + archive.error().message);

    const auto index = archive->find(document_part);
    if (!index) return fail("Vorlage ist unvollständig: Der Eintrag word/document.xml fehlt");
    // Checked before the data is read, so that an encrypted template gets a message of its own
    // instead of a general read error.
    if (archive->entry(*index).encrypted()) {
        return fail("Vorlage ist unvollständig: Der Eintrag word/document.xml ist verschlüsselt");
    }
    // Asks for the compressed bytes only to report a damaged entry as an incomplete template; the
    // bytes themselves are fetched again in the copy loop.
    if (auto raw = archive->raw_data(*index); !raw) return fail("Vorlage ist unvollständig: " + raw.error().message);
    auto document_text = archive->read(*index);
    if (!document_text) return fail("Vorlage konnte nicht gelesen werden: " + document_text.error().message);
    if (!is_valid_utf8(*document_text)) {
        return fail("Vorlage konnte nicht gelesen werden: word/document.xml ist kein gültiges UTF-8");
    }

    auto filled = fill_document_xml(*document_text, form);
    if (!filled) return std::move(filled).take_error();

    auto output = platform::ReplacingWrite::begin(output_path);
    if (!output) return fail("Word-Dokument konnte nicht erstellt werden: " + output.error().message);
    // The writer holds a reference to the output and passes each piece of the archive on to it, so
    // the output must outlive the writer. A failed write comes back through the writer's own
    // results.
    zip::Writer writer([&output](std::string_view more) { return output->write(more); });
    const auto now = zip::dos_date_time_utc(std::chrono::system_clock::now());
    // Goes through the entries in the template's order, so the filled part keeps its place among
    // them.
    for (std::size_t i = 0; i < archive->size(); ++i) {
        const zip::Entry& entry = archive->entry(i);
        auto raw = archive->raw_data(i);
        if (!raw) return fail("Vorlage konnte nicht verarbeitet werden: " + raw.error().message);
        if (entry.name == document_part) {
            if (auto added = writer.add_deflated(document_part, *filled, now); !added) {
                return fail("Word-Dokument konnte nicht geschrieben werden: " + added.error().message);
            }
        } else if (auto copied = writer.copy_raw(entry, *raw); !copied) {
            return fail("Vorlage konnte nicht kopiert werden: " + copied.error().message);
        }
    }
    // The archive must be finished before the commit, otherwise an incomplete file would take the
    // output name.
    if (auto finished = writer.finish(); !finished) {
        return fail("Word-Dokument konnte nicht abgeschlossen werden: " + finished.error().message);
    }
    if (auto committed = output->commit(); !committed) {
        return fail("Word-Dokument konnte nicht abgeschlossen werden: " + committed.error().message);
    }
    return {};
}

}  // namespace kavelo
