/*
 * Finds the converted pages whose resources name no font, has Ghostscript convert a text-only copy
 * of the same pages of the prepared file, and lays each resulting page over its picture. The forms
 * are added to the open output document in memory; the file on disk is replaced only at the end,
 * after the run, its judgement, the PDF/A identification and the page count have all passed. Pages
 * are matched by index, so both files must hold them in the same order.
 */
#include "pdf/pdfa/pictured_page_text.hpp"

#include <exception>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>

#include "lib/uuid.hpp"
#include "pdf/pdf_source.hpp"
#include "pdf/pdfa/equal_objects.hpp"
#include "pdf/pdfa/pdfa_writer.hpp"
#include "pdf/pdfa/result_mend.hpp"
#include "pdf/pdfa/text_only_copy.hpp"
#include "platform/file_io.hpp"
#include "platform/file_replace.hpp"
#include "platform/folders.hpp"

namespace fs = std::filesystem;

namespace kavelo::pdf {

namespace {

// Whether the resources, or those of a form they hold (followed up to the
// same depth as the text copy), name a font.
bool names_a_font(QPDFObjectHandle resources) {
    // Page resources have depth 0. Resources at depth 32 are still checked for fonts, but the
    // forms they hold are no longer followed.
    constexpr int deepest = 32;
    std::set<QPDFObjGen> seen;
    std::vector<std::pair<QPDFObjectHandle, int>> pending{{resources, 0}};
    while (!pending.empty()) {
        auto [holder, depth] = pending.back();
        pending.pop_back();
        if (!holder.isDictionary()) continue;
        QPDFObjectHandle fonts = holder.getKey("/Font");
        if (fonts.isDictionary() && !fonts.getKeys().empty()) return true;
        QPDFObjectHandle objects = holder.getKey("/XObject");
        if (!objects.isDictionary() || depth >= deepest) continue;
        for (auto& [name, object] : objects.ditems()) {
            if (!object.isStream() || !object.getDict().getKey("/Subtype").isNameAndEquals("/Form")) continue;
            // A form reached a second time is skipped, so forms that refer to each other in a
            // circle cannot keep the loop going.
            if (object.isIndirect() && !seen.insert(object.getObjGen()).second) continue;
            pending.emplace_back(object.getDict().getKey("/Resources"), depth + 1);
        }
    }
    return false;
}

// Draws the text page over the picture page as a form, the picture's own
// drawing enclosed in q and Q so that nothing it leaves set reaches the text.
void lay_text_over(QPDF& target, QPDFPageObjectHelper picture, QPDFPageObjectHelper text) {
    QPDFObjectHandle form = target.copyForeignObject(text.getFormXObjectForPage());
    // With true, qpdf gives the page its own copy of inherited or shared resources; otherwise the
    // form's name would also appear on other pages that use the same dictionary.
    QPDFObjectHandle resources = picture.getAttribute("/Resources", true);
    if (!resources.isDictionary()) {
        resources = QPDFObjectHandle::newDictionary();
        picture.getObjectHandle().replaceKey("/Resources", resources);
    }
    // Numbering starts at /KaveloText1 and moves to /KaveloText2 and so on while the resources
    // already use the name, so no existing entry is overwritten.
    int suffix = 1;
    const std::string name = resources.getUniqueResourceName("/KaveloText", suffix);
    // The form is scaled up or down to fit the picture's trim box, and the page's own rotation is
    // undone for it, so the text lands where the picture shows it.
    const std::string placement =
        picture.placeFormXObject(form, name, picture.getTrimBox().getArrayAsRectangle(), true, true, true);
    if (placement.empty()) return;
    QPDFObjectHandle objects = resources.getKey("/XObject");
    if (!objects.isDictionary()) {
        objects = QPDFObjectHandle::newDictionary();
        resources.replaceKey("/XObject", objects);
    }
    objects.replaceKey(name, form);
    // The first stream goes before the page's contents, the second after them. The line break that
    // opens the second keeps its Q apart from the last operator of the picture.
    picture.addPageContents(QPDFObjectHandle::newStream(&target, "q\n"), true);
    picture.addPageContents(QPDFObjectHandle::newStream(&target, "\nQ\nq\n" + placement + "\nQ\n"), false);
}

}  // namespace

Result<std::size_t> keep_text_of_pictured_pages(const fs::path& prepared, const fs::path& converted,
                                                const fs::path& work_folder, const GhostscriptJob& job) {
    // Beside the converted file, so that it can take its place.
    const fs::path rewritten = converted.parent_path() / ("." + new_uuid_v4() + "-text.pdf");
    try {
        auto output = open_document_file(converted);
        if (!output) return output.error();
        std::vector<QPDFPageObjectHelper> output_pages = QPDFPageDocumentHelper(**output).getAllPages();
        std::vector<std::size_t> pictured;
        for (std::size_t index = 0; index < output_pages.size(); ++index) {
            // The resources are only read here, so inherited ones are looked up without being
            // copied to the page.
            if (!names_a_font(output_pages[index].getAttribute("/Resources", false))) pictured.push_back(index);
        }
        if (pictured.empty()) return std::size_t{0};

        auto source = open_document_file(prepared);
        if (!source) return source.error();
        const TextOnlyCopy copy = text_only_copy(**source, pictured);
        if (copy.pages.empty()) return std::size_t{0};

        const fs::path text_input = work_folder / "text.pdf";
        const fs::path text_output = work_folder / "text-pdfa.pdf";
        if (auto written = platform::write_whole_file(text_input, copy.pdf); !written) return written.error();
        auto run = platform::run_process({job.program.string(), job.arguments(text_input, text_output),
                                          job.environment, job.time_limit});
        if (!run) return run.error();
        if (!run->succeeded()) return fail("Ghostscript konnte den Text der Bildseiten nicht umwandeln");
        if (job.judge) {
            if (auto reason = job.judge(*run)) return fail(*reason);
        }

        // This document stays open until the output is written, because the forms copied from it
        // may still take their stream data from it.
        auto text = open_document_file(text_output);
        if (!text) return text.error();
        // Text that Ghostscript left in an ordinary PDF (a font it could not
        // embed) would make the whole file one.
        if (!identifies_as_pdfa_1b(**text)) return fail("Ghostscript hat den Text der Bildseiten nicht als PDF/A-1b geschrieben");
        std::vector<QPDFPageObjectHelper> text_pages = QPDFPageDocumentHelper(**text).getAllPages();
        // Text pages are paired with copy.pages by position, so a differing count would put text
        // on the wrong picture or read past the end.
        if (text_pages.size() != copy.pages.size()) return fail("Textseiten fehlen");
        for (std::size_t i = 0; i < copy.pages.size(); ++i) {
            // copy.pages holds positions in pictured, not page numbers: with pictured {2, 5, 7}
            // and copy.pages {0, 2}, the second text page goes onto output page 7.
            lay_text_over(**output, output_pages[pictured[copy.pages[i]]], text_pages[i]);
        }
        // The text pages' fonts are often those that Ghostscript embedded
        // for the other pages already.
        store_equal_objects_once(**output);
        // qpdf still reads streams from the converted file while it writes, so the result must go
        // to another file first.
        write_pdfa_file(**output, rewritten);
        if (auto moved = platform::replace_file(rewritten, converted); !moved) {
            std::error_code ignored;
            fs::remove(rewritten, ignored);
            return moved.error();
        }
        return copy.pages.size();
    } catch (const std::exception& error) {
        // The write may have stopped halfway; a partial file is removed, and if none exists yet
        // the error code is ignored.
        std::error_code ignored;
        fs::remove(rewritten, ignored);
        return fail(error.what());
    }
}

}  // namespace kavelo::pdf
