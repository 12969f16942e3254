#include "pdf/signature_append.hpp"

#include <cstdlib>
#include <exception>
#include <map>
#include <set>

#include <qpdf/QPDF.hh>

#include "pdf/page_loss.hpp"
#include "pdf/page_tree.hpp"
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

// The page tree as the written file holds it: the objects that change and
// their new entries.
using NodeChanges = std::map<QPDFObjGen, std::vector<pdf::EntryChange>>;

std::string references_text(const std::vector<QPDFObjectHandle>& objects, const std::vector<int>& new_pages,
                            const pdf::ReferenceMap& map) {
    std::string text = "[";
    for (const auto& object : objects) {
        if (text.size() > 1) text += ' ';
        pdf::append_value(text, object, map);
    }
    for (const int number : new_pages) {
        if (text.size() > 1) text += ' ';
        text += std::to_string(number) + " 0 R";
    }
    return text + "]";
}

bool count_is(QPDFObjectHandle node, long long pages) {
    auto count = node.getKey("/Count");
    return count.isInteger() && count.getIntValue() == pages;
}

// The root gets the new pages at the end of its Kids. Every node's Count is
// the number of pages written below it, whatever the source's said; a node
// whose Kids named what is left out (and every node above it) lists only
// what is there. The pages lose what would make them invalid.
NodeChanges page_tree_changes(QPDFObjectHandle root, const pdf::PageTreeWalk& walk, const std::vector<int>& new_pages,
                              const pdf::ObjectExists& exists, const pdf::ReferenceMap& map) {
    NodeChanges changes;
    for (const auto& node : walk.nodes) {
        if (node.node.getObjGen() == root.getObjGen()) continue;
        auto& entries = changes[node.node.getObjGen()];
        if (node.pruned) entries.push_back({"/Kids", references_text(pdf::kept_kids(node.node, walk, exists), {}, map)});
        if (node.pruned || !count_is(node.node, node.pages)) entries.push_back({"/Count", std::to_string(node.pages)});
        if (entries.empty()) changes.erase(node.node.getObjGen());
    }
    for (auto page : walk.pages) {
        std::vector<pdf::EntryChange> entries;
        // A page keeps no Kids: readers would take it for a node.
        if (page.hasKey("/Kids")) entries.push_back({"/Kids", std::nullopt});
        // Contents entries that are no streams draw nothing.
        if (auto streams = pdf::content_streams_only(page, exists)) {
            entries.push_back({"/Contents", streams->empty() ? std::nullopt
                                                             : std::optional(references_text(*streams, {}, map))});
        }
        if (!entries.empty()) changes[page.getObjGen()] = std::move(entries);
    }
    const auto pages = static_cast<long long>(walk.pages.size() + new_pages.size());
    // The root is a node whatever its Type said, and has no Parent: a reader
    // that finds one takes the node above for the root and shows other
    // pages than the catalog names.
    changes[root.getObjGen()] = {{"/Type", "/Pages"},
                                 {"/Kids", references_text(pdf::kept_kids(root, walk, exists), new_pages, map)},
                                 {"/Count", std::to_string(pages)},
                                 {"/Parent", std::nullopt}};
    return changes;
}

// The objects that the source's cross-reference table names.
struct SourceObjects {
    std::set<QPDFObjGen> existing;
    int highest = 0;
};

SourceObjects source_objects(QPDF& document) {
    SourceObjects objects;
    for (const auto& [objgen, entry] : document.getXRefTable()) {
        objects.existing.insert(objgen);
        objects.highest = std::max(objects.highest, objgen.getObj());
    }
    return objects;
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

bool is_pdf_space(char c) { return c == ' ' || c == '\r' || c == '\n' || c == '\t' || c == '\f' || c == '\0'; }

// Whether a cross-reference section starts at the offset: the keyword
// "xref", or an object "N G obj" that is a cross-reference stream.
bool is_xref_section_at(const std::string& bytes, std::uint64_t offset) {
    std::size_t i = static_cast<std::size_t>(offset);
    while (i < bytes.size() && is_pdf_space(bytes[i])) ++i;
    if (bytes.compare(i, 4, "xref") == 0) return true;
    const std::size_t header_end = bytes.find("obj", i);
    if (header_end == std::string::npos || header_end - i > 24) return false;
    for (std::size_t j = i; j < header_end; ++j) {
        if (!(bytes[j] >= '0' && bytes[j] <= '9') && !is_pdf_space(bytes[j])) return false;
    }
    const std::size_t dictionary_end = bytes.find("stream", header_end);
    const std::size_t type = bytes.find("/XRef", header_end);
    return type != std::string::npos && dictionary_end != std::string::npos && type < dictionary_end &&
           dictionary_end - header_end < 65536;
}

// The offset of the file's last cross-reference section, as its last
// "startxref" keyword names it; refused when that offset names no
// cross-reference section (a file cut short, whose last keyword is then an
// earlier one such as the "startxref 0" of a linearized file's first page).
Result<std::uint64_t> last_xref_offset(const std::string& bytes) {
    const auto keyword = bytes.rfind("startxref");
    if (keyword == std::string::npos) return fail("der Verweis auf die Querverweistabelle (startxref) fehlt");
    std::size_t i = keyword + 9;
    while (i < bytes.size() && is_pdf_space(bytes[i])) ++i;
    std::uint64_t offset = 0;
    std::size_t digits = 0;
    while (i < bytes.size() && bytes[i] >= '0' && bytes[i] <= '9' && digits < 19) {
        offset = offset * 10 + static_cast<std::uint64_t>(bytes[i] - '0');
        ++i;
        ++digits;
    }
    if (digits == 0 || offset >= bytes.size() || !is_xref_section_at(bytes, offset)) {
        return fail("der letzte Verweis auf die Querverweistabelle (startxref) zeigt auf keine Querverweistabelle; "
                    "die Datei ist vermutlich unvollständig");
    }
    return offset;
}

// A page tree root without a Kids array: a source none of whose announced
// pages can be read when its Count announces some, else the missing list.
std::string missing_kids_error(QPDFObjectHandle root, const std::string& source_text) {
    const auto tree = pdf::summarize_page_tree(root, pdf::PageTreeWalk{}, 0);
    if (tree.count && *tree.count > 0) return pdf::judge_pages(tree, source_text).error().message;
    return pdf_error::kids_missing("der Seitenbaum hat kein Array /Kids");
}

// The source's page tree walked with the checks of the merge: a page that
// exists but cannot be read, a node met twice or a tree too deep makes the
// source unreadable, and so does a tree none of whose announced pages can
// be read. Pages announced but not read are the walk's loss.
struct SourcePages {
    pdf::PageTreeWalk walk;
    pdf::PageLosses losses;
};

Result<SourcePages> walk_source_pages(QPDFObjectHandle root, const pdf::ObjectExists& exists,
                                      const std::string& source_text) {
    auto walk = pdf::walk_page_tree(root, exists);
    if (!walk) return fail(pdf_error::read(source_text, walk.error().message));
    const auto readable = static_cast<long long>(walk->pages.size());
    auto judged = pdf::judge_pages(pdf::summarize_page_tree(root, *walk, readable), source_text);
    if (!judged) return judged.error();
    SourcePages pages{std::move(walk).value(), {}};
    if (*judged) pages.losses.push_back(std::move(**judged));
    return pages;
}

Result<pdf::StagedPdf> rewrite(const BankSignatureForm& form, const std::string& source_text,
                               const std::string& source_bytes, const std::filesystem::path& output) {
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
    const auto source = source_objects(document);
    if (auto problem = pdf::object_number_problem(source.highest)) return fail(pdf_error::read(source_text, *problem));
    std::set<QPDFObjGen> kept;
    std::map<int, int> removed;
    std::vector<std::pair<QPDFObjGen, QPDFObjectHandle>> objects;
    int previous_number = 0;
    for (const auto& objgen : source.existing) {
        // A classic table holds one generation per number: a repaired table
        // that found two cannot be written whole without losing one.
        if (objgen.getObj() == previous_number) {
            return fail(pdf_error::read(source_text, "das Objekt " + std::to_string(objgen.getObj()) +
                                                         " steht in mehreren Generationen in der Querverweistabelle"));
        }
        previous_number = objgen.getObj();
        auto object = document.getObject(objgen);
        if (objgen == encryption ||
            (object.isStream() && (pdf::has_type(object, "/ObjStm") || pdf::has_type(object, "/XRef")))) {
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
    // What the written file holds: the kept objects.
    const pdf::ObjectExists exists = [&kept](QPDFObjGen target) { return kept.count(target) != 0; };

    pdf::NewObjects added(source.highest + 1);
    auto new_pages = pdf::build_signature_pages(added, form, entry->root);
    if (!new_pages) return std::move(new_pages).take_error();

    auto root = document.getObject(entry->root);
    if (!root.isDictionary() || !kept.count(entry->root)) {
        return fail(pdf_error::page_tree_write("Objekt " + std::to_string(entry->root.getObj()) +
                                               " ist kein Dictionary, sondern " + std::string(root.getTypeName())));
    }
    if (!root.getKey("/Kids").isArray()) return fail(missing_kids_error(root, source_text));
    auto source_pages = walk_source_pages(root, exists, source_text);
    if (!source_pages) return source_pages.error();
    const auto changes = page_tree_changes(root, source_pages->walk, *new_pages, exists, map);

#ifdef KAVELO_TEST_HOOKS
    if (rewrite_fault()) return fail(pdf_error::save("Testfehler beim vollständigen Neuschreiben"));
#endif
    auto pending = platform::ReplacingWrite::begin(output);
    if (!pending) return fail(pdf_error::save(pending.error().message));
    pdf::ObjectWriter writer(*pending, 0);
    Status written = writer.header(document.getPDFVersion());
    static const std::vector<pdf::EntryChange> unchanged;
    for (auto& [objgen, object] : objects) {
        if (!written) break;
        const auto changed = changes.find(objgen);
        written = writer.source_object(objgen, object, map, changed != changes.end() ? changed->second : unchanged);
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
    if (written) written = pending->finish_writing();
    if (!written) return fail(pdf_error::save(written.error().message));
    return pdf::StagedPdf{std::move(pending).value(), std::move(source_pages->losses)};
}

Result<pdf::StagedPdf> incremental_update(const BankSignatureForm& form, const std::string& source_text,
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
    const auto source = source_objects(document);
    int highest = source.highest;
    if (auto size = trailer.getKey("/Size"); size.isInteger() && size.getIntValue() - 1 > highest) {
        highest = size.getIntValue() - 1 > pdf::largest_object_number ? pdf::largest_object_number + 1
                                                                        : static_cast<int>(size.getIntValue() - 1);
    }
    if (auto problem = pdf::object_number_problem(highest)) return fail(pdf_error::read(source_text, *problem));
    pdf::NewObjects added(highest + 1);
    auto new_pages = pdf::build_signature_pages(added, form, entry->root);
    if (!new_pages) return std::move(new_pages).take_error();

    if (!root.getKey("/Kids").isArray()) return fail(missing_kids_error(root, source_text));
    const pdf::ObjectExists exists = [&source](QPDFObjGen target) { return source.existing.count(target) != 0; };
    auto source_pages = walk_source_pages(root, exists, source_text);
    if (!source_pages) return source_pages.error();
    const pdf::ReferenceMap same = [](QPDFObjGen target) -> std::optional<QPDFObjGen> { return target; };
    const auto changes = page_tree_changes(root, source_pages->walk, *new_pages, exists, same);

    // New objects of an encrypted file would have to be encrypted too.
    if (document.isEncrypted()) {
        return fail(pdf_error::save("eine verschlüsselte PDF kann nicht durch einen Nachtrag ergänzt werden"));
    }
    const auto previous = last_xref_offset(source_bytes);
    if (!previous) return fail(pdf_error::read(source_text, previous.error().message));

    auto pending = platform::ReplacingWrite::begin(output);
    if (!pending) return fail(pdf_error::save(pending.error().message));
    Status written = pending->write(source_bytes);
    pdf::ObjectWriter writer(*pending, source_bytes.size());
    if (written) written = writer.raw("\n");
    for (const auto& object : added.objects()) {
        if (!written) break;
        written = writer.own_object(object);
    }
    // The changed page tree nodes under their own numbers.
    for (const auto& [objgen, node_changes] : changes) {
        if (!written) break;
        written = writer.source_object(objgen, document.getObject(objgen), same, node_changes);
    }
    const int size = added.next_number();
    if (written) {
        written = writer.section_xref_and_trailer("<< /Size " + std::to_string(size) +
                                                  kept_trailer_entries(trailer, same) + " /Prev " +
                                                  std::to_string(*previous) + " >>");
    }
    if (written) written = pending->finish_writing();
    if (!written) return fail(pdf_error::save(written.error().message));
    return pdf::StagedPdf{std::move(pending).value(), std::move(source_pages->losses)};
}

// Runs one way of appending; a fault of the library becomes a read error.
template <class Way>
Result<pdf::StagedPdf> guarded(Way way, const std::string& source_text) {
    try {
        return way();
    } catch (const std::exception& error) {
        return fail(pdf_error::read(source_text, pdf::damage_cause(error, source_text)));
    }
}

Result<pdf::PageLosses> placed(Result<pdf::StagedPdf> staged) {
    if (!staged) return std::move(staged).take_error();
    if (auto moved = staged->file.commit(); !moved) return fail(pdf_error::save(moved.error().message));
    return std::move(staged->losses);
}

}  // namespace

Result<pdf::PageLosses> append_by_rewrite(const BankSignatureForm& form, const std::filesystem::path& source,
                         const std::string& source_bytes, const std::filesystem::path& output) {
    const auto source_text = platform::path_text(source);
    return placed(guarded([&] { return rewrite(form, source_text, source_bytes, output); }, source_text));
}

Result<pdf::PageLosses> append_by_incremental_update(const BankSignatureForm& form, const std::filesystem::path& source,
                                    const std::string& source_bytes, const std::filesystem::path& output) {
    const auto source_text = platform::path_text(source);
    return placed(guarded([&] { return incremental_update(form, source_text, source_bytes, output); }, source_text));
}

Result<pdf::PageLosses> append_signature_pages(const BankSignatureForm& form, const std::filesystem::path& source,
                              const std::filesystem::path& output) {
    return placed(stage_signature_pages(form, source, output));
}

Result<pdf::StagedPdf> stage_signature_pages(const BankSignatureForm& form, const std::filesystem::path& source,
                                             const std::filesystem::path& output) {
    const auto source_text = platform::path_text(source);
    auto bytes = platform::read_whole_file(source);
    if (!bytes) {
        // Neither way can run without the source.
        const auto error = pdf_error::read(source_text, pdf::file_read_cause(bytes.error().message));
        return fail(pdf_error::fallback_failed(error, error));
    }
    auto first = guarded([&] { return rewrite(form, source_text, *bytes, output); }, source_text);
    if (first) return first;
    auto second = guarded([&] { return incremental_update(form, source_text, *bytes, output); }, source_text);
    if (second) return second;
    return fail(pdf_error::fallback_failed(first.error().message, second.error().message));
}

}  // namespace kavelo
