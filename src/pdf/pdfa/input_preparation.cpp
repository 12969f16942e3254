#include "pdf/pdfa/input_preparation.hpp"

#include <exception>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include "pdf/pdf_source.hpp"
#include "pdf/pdfa/idle_transparency.hpp"
#include "pdf/pdfa/image_flattening.hpp"
#include "pdf/pdfa/glyph_mend.hpp"
#include "pdf/pdfa/resource_trim.hpp"
#include "pdf/pdfa/type3_glyph_space.hpp"

namespace kavelo {

namespace {

// At most this many places are named in the answer; the rest are counted.
constexpr std::size_t named_places = 3;

std::string places_text(const std::vector<std::string>& places) {
    std::string text;
    for (std::size_t i = 0; i < places.size() && i < named_places; ++i) {
        if (i > 0) text += "; ";
        text += places[i];
    }
    if (places.size() > named_places) {
        text += " und " + std::to_string(places.size() - named_places) + " weitere Stellen";
    }
    return text;
}

// Why Ghostscript's result would not be valid PDF/A-1b; empty when the mend
// left nothing behind.
std::string unmended_sentence(const pdf::GlyphMendReport& report) {
    std::string sentence;
    if (!report.unmended.empty()) {
        sentence = "Geschützte Leerzeichen oder weiche Trennstriche in nicht eingebetteten Schriften lassen sich nicht "
                   "gültig einbetten (" +
                   places_text(report.unmended) + ").";
    }
    if (!report.without_glyph.empty()) {
        if (!sentence.empty()) sentence += " ";
        sentence += "Zeichencodes, denen die Kodierung einer nicht eingebetteten Schrift kein Zeichen zuordnet, lassen "
                    "sich nicht gültig einbetten (" +
                    places_text(report.without_glyph) + ").";
    }
    return sentence;
}

// Whether a dictionary, or one held directly inside it, asks for
// transparency: a soft mask, a constant alpha other than 1, a blend mode
// other than Normal, a transparency group.
bool asks_for_transparency(QPDFObjectHandle object, int depth) {
    constexpr int deepest = 32;
    if (depth > deepest) return true;  // too deep to judge: assume it does
    if (object.isStream()) object = object.getDict();
    if (object.isArray()) {
        for (QPDFObjectHandle item : object.aitems()) {
            if (!item.isIndirect() && asks_for_transparency(item, depth + 1)) return true;
        }
        return false;
    }
    if (!object.isDictionary()) return false;
    for (auto [key, value] : object.ditems()) {
        if (key == "/SMask" && !value.isNameAndEquals("/None")) return true;
        if (key == "/SMaskInData" && !(value.isInteger() && value.getIntValue() == 0)) return true;
        if ((key == "/CA" || key == "/ca") && !(value.isNumber() && value.getNumericValue() == 1.0)) return true;
        if (key == "/BM" && !value.isNameAndEquals("/Normal") && !value.isNameAndEquals("/Compatible")) return true;
        if (key == "/Group" && value.isDictionary() && value.getKey("/S").isNameAndEquals("/Transparency")) {
            return true;
        }
        if (!value.isIndirect() && asks_for_transparency(value, depth + 1)) return true;
    }
    return false;
}

// Adds what the array or dictionary (a stream: its dictionary) holds.
void add_held_items(QPDFObjectHandle object, std::vector<QPDFObjectHandle>& items) {
    if (object.isStream()) object = object.getDict();
    if (object.isArray()) {
        for (QPDFObjectHandle item : object.aitems()) items.push_back(item);
    } else if (object.isDictionary()) {
        for (auto [key, item] : object.ditems()) items.push_back(item);
    }
}

// Whether anything the resources lead to (graphics states, images, forms
// with their own resources, patterns, fonts) asks for transparency. Page
// objects are not followed: a resource that names a page does not make the
// page's other resources its own. Objects in clean have been followed to the
// end before without finding transparency and are not followed again; when
// nothing is found, every object followed now joins them. So the fonts and
// forms that many pages share are followed once for the whole file.
bool reaches_transparency(QPDFObjectHandle resources, std::set<QPDFObjGen>& clean) {
    std::set<QPDFObjGen> seen;
    std::vector<QPDFObjectHandle> pending{resources};
    while (!pending.empty()) {
        QPDFObjectHandle object = pending.back();
        pending.pop_back();
        if (object.isIndirect()) {
            const QPDFObjGen id = object.getObjGen();
            if (clean.count(id) != 0 || !seen.insert(id).second) continue;
        }
        if (pdf::has_type(object, "/Page") || pdf::has_type(object, "/Pages")) continue;
        if (asks_for_transparency(object, 0)) return true;
        // asks_for_transparency has judged what the object holds directly;
        // each object it refers to is judged on its own.
        std::vector<QPDFObjectHandle> held;
        add_held_items(object, held);
        while (!held.empty()) {
            QPDFObjectHandle item = held.back();
            held.pop_back();
            if (item.isIndirect()) {
                pending.push_back(item);
            } else {
                add_held_items(item, held);
            }
        }
    }
    clean.insert(seen.begin(), seen.end());
    return false;
}

// Ghostscript judges every resource a page holds, used or not, and also
// those that a page tree node holds for its pages. When a page's resources
// lead to transparency, every page gets its own copy of what it inherits,
// and such a page keeps only the resources its content uses. The content of
// the other pages need not be read for that.
void trim_resources_that_ask_for_transparency(QPDF& pdf) {
    QPDFPageDocumentHelper pages(pdf);
    std::vector<QPDFPageObjectHelper> all = pages.getAllPages();
    std::vector<std::size_t> transparent;
    // Pages often share one resource dictionary: it is judged once.
    std::map<QPDFObjGen, bool> judged;
    std::set<QPDFObjGen> clean;
    for (std::size_t index = 0; index < all.size(); ++index) {
        QPDFObjectHandle resources = all[index].getAttribute("/Resources", false);
        bool reaches = false;
        if (resources.isIndirect()) {
            auto [entry, added] = judged.try_emplace(resources.getObjGen(), false);
            if (added) entry->second = reaches_transparency(resources, clean);
            reaches = entry->second;
        } else {
            reaches = reaches_transparency(resources, clean);
        }
        if (reaches) transparent.push_back(index);
    }
    if (transparent.empty()) return;
    pages.pushInheritedAttributesToPage();
    std::vector<QPDFPageObjectHelper> trimmed;
    for (const std::size_t index : transparent) trimmed.push_back(all[index]);
    pdf::trim_page_resources(pdf, trimmed);
}

// An appearance stream of an annotation without resources of its own names
// the fonts of the interactive form's default resources (/DR), as viewers
// draw it; Ghostscript would take such a name for the name of a font and
// substitute one. The copy gives such streams the default resources.
void give_appearances_the_form_resources(QPDF& pdf) {
    QPDFObjectHandle form = pdf.getRoot().getKey("/AcroForm");
    QPDFObjectHandle defaults = form.isDictionary() ? form.getKey("/DR") : QPDFObjectHandle::newNull();
    if (!defaults.isDictionary()) return;
    const auto give = [&](QPDFObjectHandle stream) {
        if (stream.isStream() && !stream.getDict().getKey("/Resources").isDictionary()) {
            stream.getDict().replaceKey("/Resources", defaults);
        }
    };
    for (QPDFPageObjectHelper& page : QPDFPageDocumentHelper(pdf).getAllPages()) {
        QPDFObjectHandle annotations = page.getObjectHandle().getKey("/Annots");
        if (!annotations.isArray()) continue;
        for (QPDFObjectHandle annotation : annotations.aitems()) {
            QPDFObjectHandle appearance = annotation.isDictionary() ? annotation.getKey("/AP") : QPDFObjectHandle::newNull();
            if (!appearance.isDictionary()) continue;
            for (auto [kind, entry] : appearance.ditems()) {
                if (entry.isDictionary() && !entry.isStream()) {
                    for (auto [state, stream] : entry.ditems()) give(stream);
                } else {
                    give(entry);
                }
            }
        }
    }
}

}  // namespace

Status prepare_pdfa_input(const std::filesystem::path& source, const std::filesystem::path& prepared,
                          const pdf::LookCheck& look_alike) {
    auto document = pdf::open_document_file(source);
    if (!document) return fail("PDF/A-1b-Konvertierung konnte die Eingabedatei nicht lesen: " + document.error().message);
    return prepare_pdfa_input(**document, prepared, look_alike);
}

Status prepare_pdfa_input(QPDF& pdf, const std::filesystem::path& prepared, const pdf::LookCheck& look_alike) {
    try {
        give_appearances_the_form_resources(pdf);
        pdf::shrink_large_type3_glyph_spaces(pdf);
        trim_resources_that_ask_for_transparency(pdf);
        pdf::remove_idle_transparency(pdf);
        if (look_alike) pdf::flatten_soft_masked_images(pdf, look_alike);
        const pdf::GlyphMendReport report = pdf::mend_unembedded_font_codes(pdf);
        if (const std::string sentence = unmended_sentence(report); !sentence.empty()) return fail(sentence);
        // Written straight to the file: the stream data go from the source
        // to the copy, never all of them into memory.
        QPDFWriter writer(pdf, prepared.c_str());
        // Streams stay as they are: Ghostscript reads uncompressed content
        // faster, and nothing is decoded and compressed again.
        writer.setStreamDataMode(qpdf_s_preserve);
        // Ghostscript reads the copy without a password.
        writer.setPreserveEncryption(false);
        writer.write();
    } catch (const std::exception& error) {
        return fail("PDF/A-1b-Konvertierung konnte die Eingabedatei nicht vorbereiten: " + std::string(error.what()));
    }
    return {};
}

}  // namespace kavelo
