#include "pdf/signature_append.hpp"

#include <cstdlib>
#include <exception>
#include <limits>
#include <map>
#include <set>

#include <qpdf/QPDF.hh>

#include "pdf/pdf_errors.hpp"
#include "pdf/pdf_serializer.hpp"
#include "pdf/pdf_source.hpp"
#include "platform/file_io.hpp"
#include "platform/replacing_write.hpp"
#include "pdf/signature_pages.hpp"
#include "platform/folders.hpp"

namespace kavelo {

namespace {

#ifdef KAVELO_TEST_HOOKS
// KAVELO_TEST_FAULT=append-rewrite makes the full rewrite fail, so that the
// incremental update runs.
bool rewrite_fault() {
    const char* fault = std::getenv("KAVELO_TEST_FAULT");
    return fault != nullptr && std::string_view(fault) == "append-rewrite";
}
#endif

// The catalog and the reference to the page tree root.
struct PageTreeEntry {
    QPDFObjectHandle catalog;
    QPDFObjGen root;
};

Result<PageTreeEntry> find_page_tree(QPDF& document) {
    auto catalog = document.getTrailer().getKey("/Root");
    if (!catalog.isDictionary()) {
        return fail(pdf_error::catalog_missing(catalog.isNull() ? "der Trailer hat keinen Eintrag /Root"
                                                                : "/Root ist kein Dictionary, sondern " +
                                                                      std::string(catalog.getTypeName())));
    }
    auto pages = catalog.getKey("/Pages");
    if (pages.isNull() && !pages.isIndirect()) {
        return fail(pdf_error::page_tree_missing("der Katalog hat keinen Eintrag /Pages"));
    }
    if (!pages.isIndirect()) {
        return fail(pdf_error::page_tree_missing("erwartet Reference, gefunden " + std::string(pages.getTypeName())));
    }
    return PageTreeEntry{catalog, pages.getObjGen()};
}

// The Kids array with the new pages added, and the new Count.
std::vector<pdf::EntryChange> root_changes(QPDFObjectHandle root, const std::vector<int>& new_pages,
                                          const pdf::ReferenceMap& map) {
    std::string kids;
    pdf::append_value(kids, root.getKey("/Kids"), map);
    kids.pop_back();  // the closing bracket
    for (const int number : new_pages) {
        if (kids.size() > 1) kids += ' ';
        kids += std::to_string(number) + " 0 R";
    }
    kids += ']';
    auto count = root.getKey("/Count");
    const long long previous = count.isInteger() ? count.getIntValue() : 0;
    return {{"/Kids", kids}, {"/Count", std::to_string(previous + static_cast<long long>(new_pages.size()))}};
}

// Trailer entries that the written file keeps from the source.
std::string kept_trailer_entries(QPDFObjectHandle trailer, const pdf::ReferenceMap& map) {
    std::string text;
    for (const char* key : {"/Root", "/Info", "/ID"}) {
        auto value = trailer.getKey(key);
        if (value.isNull()) continue;
        text += " ";
        text += key;
        text += " ";
        pdf::append_value(text, value, map);
    }
    return text;
}

// The offset after the last "startxref" keyword of the file, if any.
std::optional<std::uint64_t> last_xref_offset(const std::string& bytes) {
    const auto keyword = bytes.rfind("startxref");
    if (keyword == std::string::npos) return std::nullopt;
    std::size_t i = keyword + 9;
    while (i < bytes.size() && (bytes[i] == ' ' || bytes[i] == '\r' || bytes[i] == '\n' || bytes[i] == '\t')) ++i;
    std::uint64_t offset = 0;
    std::size_t digits = 0;
    while (i < bytes.size() && bytes[i] >= '0' && bytes[i] <= '9' && digits < 19) {
        offset = offset * 10 + static_cast<std::uint64_t>(bytes[i] - '0');
        ++i;
        ++digits;
    }
    if (digits == 0 || offset >= bytes.size()) return std::nullopt;
    return offset;
}

Status rewrite(const BankSignatureForm& form, const std::string& source_text, const std::string& source_bytes,
               const std::filesystem::path& output) {
    auto opened = pdf::open_document(source_bytes, source_text);
    if (!opened) return fail(pdf_error::read(source_text, opened.error().message));
    QPDF& document = **opened;
    auto entry = find_page_tree(document);
    if (!entry) return std::move(entry).take_error();

    // Every object of the source, under its own number, except the
    // containers of the source's file layout.
    auto trailer = document.getTrailer();
    const auto encryption = trailer.getKey("/Encrypt").isIndirect() ? trailer.getKey("/Encrypt").getObjGen()
                                                                     : QPDFObjGen();
    std::set<QPDFObjGen> kept;
    std::map<int, int> removed;
    int highest = 0;
    std::vector<std::pair<QPDFObjGen, QPDFObjectHandle>> objects;
    for (const auto& [objgen, xref_entry] : document.getXRefTable()) {
        highest = std::max(highest, objgen.getObj());
        auto object = document.getObject(objgen);
        if (objgen == encryption || pdf::has_type(object, "/ObjStm") ||
            (object.isStream() && pdf::has_type(object, "/XRef"))) {
            removed[objgen.getObj()] = objgen.getGen();
            continue;
        }
        kept.insert(objgen);
        objects.emplace_back(objgen, object);
    }
    const pdf::ReferenceMap map = [&kept](QPDFObjGen target) -> std::optional<QPDFObjGen> {
        if (!kept.count(target)) return std::nullopt;
        return target;
    };

    pdf::NewObjects added(highest + 1);
    auto new_pages = pdf::build_signature_pages(added, form, entry->root);
    if (!new_pages) return std::move(new_pages).take_error();

    auto root = document.getObject(entry->root);
    if (!root.isDictionary() || !kept.count(entry->root)) {
        return fail(pdf_error::page_tree_write("Objekt " + std::to_string(entry->root.getObj()) +
                                               " ist kein Dictionary, sondern " + std::string(root.getTypeName())));
    }
    if (!root.getKey("/Kids").isArray()) {
        return fail(pdf_error::kids_missing("der Seitenbaum hat kein Array /Kids"));
    }
    const auto changes = root_changes(root, *new_pages, map);

#ifdef KAVELO_TEST_HOOKS
    if (rewrite_fault()) return fail(pdf_error::save("Testfehler beim vollständigen Neuschreiben"));
#endif
    auto pending = platform::ReplacingWrite::begin(output);
    if (!pending) return fail(pdf_error::save(pending.error().message));
    pdf::ObjectWriter writer(*pending, 0);
    Status written = writer.header(document.getPDFVersion());
    for (auto& [objgen, object] : objects) {
        if (!written) break;
        written = writer.source_object(objgen, object, map,
                                       objgen == entry->root ? changes : std::vector<pdf::EntryChange>{});
    }
    for (const auto& object : added.objects()) {
        if (!written) break;
        written = writer.own_object(object);
    }
    const int size = added.next_number();
    if (written) {
        written = writer.full_xref_and_trailer(
            size, "<< /Size " + std::to_string(size) + kept_trailer_entries(trailer, map) + " >>", removed);
    }
    if (written) written = pending->commit();
    if (!written) return fail(pdf_error::save(written.error().message));
    return {};
}

Status incremental_update(const BankSignatureForm& form, const std::string& source_text,
                          const std::string& source_bytes, const std::filesystem::path& output) {
    auto opened = pdf::open_document(source_bytes, source_text);
    if (!opened) return fail(pdf_error::read(source_text, opened.error().message));
    QPDF& document = **opened;
    auto entry = find_page_tree(document);
    if (!entry) return std::move(entry).take_error();

    auto root = document.getObject(entry->root);
    if (!root.isDictionary()) {
        return fail(pdf_error::page_tree_read("Objekt " + std::to_string(entry->root.getObj()) +
                                              " ist kein Dictionary, sondern " + std::string(root.getTypeName())));
    }

    auto trailer = document.getTrailer();
    int highest = pdf::highest_object_number(document);
    if (auto size = trailer.getKey("/Size"); size.isInteger() && size.getIntValue() - 1 > highest &&
                                             size.getIntValue() <= std::numeric_limits<int>::max()) {
        highest = static_cast<int>(size.getIntValue() - 1);
    }
    pdf::NewObjects added(highest + 1);
    auto new_pages = pdf::build_signature_pages(added, form, entry->root);
    if (!new_pages) return std::move(new_pages).take_error();

    if (!root.getKey("/Kids").isArray()) {
        return fail(pdf_error::kids_missing("der Seitenbaum hat kein Array /Kids"));
    }
    const pdf::ReferenceMap same = [](QPDFObjGen target) -> std::optional<QPDFObjGen> { return target; };
    const auto changes = root_changes(root, *new_pages, same);

    // New objects of an encrypted file would have to be encrypted too.
    if (document.isEncrypted()) {
        return fail(pdf_error::save("eine verschlüsselte PDF kann nicht durch einen Nachtrag ergänzt werden"));
    }
    const auto previous = last_xref_offset(source_bytes);
    if (!previous) {
        return fail(pdf_error::read(source_text, "der Verweis auf die Querverweistabelle (startxref) fehlt"));
    }

    auto pending = platform::ReplacingWrite::begin(output);
    if (!pending) return fail(pdf_error::save(pending.error().message));
    Status written = pending->write(source_bytes);
    pdf::ObjectWriter writer(*pending, source_bytes.size());
    if (written) written = writer.raw("\n");
    for (const auto& object : added.objects()) {
        if (!written) break;
        written = writer.own_object(object);
    }
    if (written) written = writer.source_object(entry->root, root, same, changes);
    const int size = added.next_number();
    if (written) {
        written = writer.section_xref_and_trailer("<< /Size " + std::to_string(size) +
                                                  kept_trailer_entries(trailer, same) + " /Prev " +
                                                  std::to_string(*previous) + " >>");
    }
    if (written) written = pending->commit();
    if (!written) return fail(pdf_error::save(written.error().message));
    return {};
}

// Runs one way of appending; a fault of the library becomes a read error.
template <class Way>
Status guarded(Way way, const std::string& source_text) {
    try {
        return way();
    } catch (const std::exception& error) {
        return fail(pdf_error::read(source_text, error.what()));
    }
}

}  // namespace

Status append_by_rewrite(const BankSignatureForm& form, const std::filesystem::path& source,
                         const std::string& source_bytes, const std::filesystem::path& output) {
    const auto source_text = platform::path_text(source);
    return guarded([&] { return rewrite(form, source_text, source_bytes, output); }, source_text);
}

Status append_by_incremental_update(const BankSignatureForm& form, const std::filesystem::path& source,
                                    const std::string& source_bytes, const std::filesystem::path& output) {
    const auto source_text = platform::path_text(source);
    return guarded([&] { return incremental_update(form, source_text, source_bytes, output); }, source_text);
}

Status append_signature_pages(const BankSignatureForm& form, const std::filesystem::path& source,
                              const std::filesystem::path& output) {
    auto bytes = platform::read_whole_file(source);
    if (!bytes) {
        // Neither way can run without the source.
        const auto error = pdf_error::read(platform::path_text(source), bytes.error().message);
        return fail(error + " (Fallback ebenfalls fehlgeschlagen: " + error + ")");
    }
    auto first = append_by_rewrite(form, source, *bytes, output);
    if (first) return first;
    auto second = append_by_incremental_update(form, source, *bytes, output);
    if (second) return second;
    return fail(first.error().message + " (Fallback ebenfalls fehlgeschlagen: " + second.error().message + ")");
}

}  // namespace kavelo
