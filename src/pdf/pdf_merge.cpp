/*
 * Builds one PDF from several inputs in a staged file. For each input the objects are numbered,
 * the page tree is walked and the objects that are not pages are written at once. The page bodies
 * wait in MergeState until the last input is through, because their Parent is the new root, which
 * takes the first number left over. Pages, root, catalog and cross-reference table then follow.
 * merge_pdf_documents commits the result itself, while stage_merged_pdf leaves that to its caller.
 */
#include "pdf/pdf_merge.hpp"

#include <exception>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "pdf/page_tree.hpp"
#include "pdf/pdf_errors.hpp"
#include "pdf/pdf_serializer.hpp"
#include "pdf/pdf_source.hpp"
#include "platform/file_io.hpp"
#include "platform/replacing_write.hpp"
#include "platform/folders.hpp"

namespace kavelo {

namespace {

// A page whose dictionary is written last, once the number of the new page
// tree root is known: its body without Parent.
struct HeldPage {
    int number;
    std::string body;
};

// What is carried from one input to the next. The writer is built on the object inside output, so
// output has to be filled first; being declared first, it is also destroyed after the writer.
struct MergeState {
    std::optional<platform::ReplacingWrite> output;
    std::optional<pdf::ObjectWriter> writer;
    int next_number = 1;
    std::vector<int> page_numbers;  // Kids of the new root, in order
    std::vector<HeldPage> held_pages;
    pdf::PageLosses losses;  // inputs that lost announced pages
};

// Objects that are not carried over: page tree nodes, catalogs, and the
// containers that only describe the input file's layout.
bool is_left_behind(QPDFObjectHandle object, QPDFObjGen encryption) {
    if (object.getObjGen() == encryption) return true;
    if (object.isStream()) return pdf::has_type(object, "/ObjStm") || pdf::has_type(object, "/XRef");
    return pdf::has_type(object, "/Pages") || pdf::has_type(object, "/Catalog");
}

// Why copying an input failed: reading it, or writing the output; or the
// whole sentence already made.
enum class FailedStep { Reading, Saving, Judged };

struct InputFailure {
    FailedStep step;
    std::string detail;
};

// Copies one opened input into the output: its objects under new numbers,
// its pages held back until the new root's number is known.
std::optional<InputFailure> copy_input(QPDF& document, const std::string& input_text, MergeState& state) {
    auto trailer = document.getTrailer();
    // An Encrypt dictionary that stands directly in the trailer is not an object of its own. The
    // default QPDFObjGen then matches none of the objects numbered from 1.
    const auto encryption = trailer.getKey("/Encrypt").isIndirect() ? trailer.getKey("/Encrypt").getObjGen()
                                                                     : QPDFObjGen();
    // New numbers for every object that is carried over, in the order of
    // the input's numbers.
    std::unordered_map<std::uint64_t, int> numbers;
    // Unlike numbers, this also holds the objects left behind: the walk has to pass through page
    // tree nodes, which get no new number.
    std::unordered_set<std::uint64_t> existing;
    std::vector<std::pair<QPDFObjGen, QPDFObjectHandle>> objects;
    for (const auto& [objgen, entry] : document.getXRefTable()) {
        existing.insert(pdf::object_key(objgen));
        auto object = document.getObject(objgen);
        if (is_left_behind(object, encryption)) continue;
        // The counter runs on across inputs without gaps: if the first input takes 1 to 40, the
        // second starts at 41.
        numbers.emplace(pdf::object_key(objgen), state.next_number++);
        objects.emplace_back(objgen, object);
    }

    auto catalog = trailer.getKey("/Root");
    auto root = catalog.isDictionary() ? catalog.getKey("/Pages") : QPDFObjectHandle::newNull();
    const pdf::ObjectExists exists = [&existing](QPDFObjGen objgen) {
        return existing.count(pdf::object_key(objgen)) != 0;
    };
    auto walk = pdf::walk_page_tree(root, exists);
    if (!walk) return InputFailure{FailedStep::Reading, walk.error().message};
    const auto& pages = walk->pages;
    const pdf::ObjectExists written = [&numbers](QPDFObjGen objgen) {
        return numbers.count(pdf::object_key(objgen)) != 0;
    };
    // New objects all have generation 0. A reference to something left behind finds no number, and
    // append_value writes null for it.
    const pdf::ReferenceMap map = [&numbers](QPDFObjGen target) -> std::optional<QPDFObjGen> {
        const auto found = numbers.find(pdf::object_key(target));
        if (found == numbers.end()) return std::nullopt;
        return QPDFObjGen(found->second, 0);
    };

    std::set<QPDFObjGen> page_objects;
    // Counts the pages that really go into the new root. A page without a new number is not
    // counted and so is missing from the figure given to judge_pages.
    long long taken = 0;
    for (auto page : pages) {
        const auto found = numbers.find(pdf::object_key(page.getObjGen()));
        if (found == numbers.end()) continue;  // a page typed as a node or catalog
        state.page_numbers.push_back(found->second);
        ++taken;
        // A page listed twice would stand twice in Kids, but its body is held once, since one
        // number may have only one body.
        if (!page_objects.insert(page.getObjGen()).second) continue;
        // A change without a value drops the entry. The old Parent points to a node that is not
        // carried over; the new one is put in front when the held page is written.
        std::vector<pdf::EntryChange> changes{{"/Parent", std::nullopt}, {"/Kids", std::nullopt}};
        for (const char* key : pdf::inheritable_attributes) {
            // The ancestors are not copied, so a value that stayed with them would be lost to the
            // page. It is turned into text here, while this input's map is at hand.
            if (auto value = pdf::inherited_attribute(page, key)) {
                std::string text;
                pdf::append_value(text, *value, map);
                changes.push_back({key, std::move(text)});
            }
        }
        // Contents entries that are no streams (or are not written) draw
        // nothing and would make the file invalid.
        if (auto streams = pdf::content_streams_only(page, written)) {
            std::optional<std::string> contents;
            // With no stream left, contents stays without a value and the entry is dropped
            // altogether.
            if (!streams->empty()) {
                contents.emplace("[");
                for (const auto& stream : *streams) {
                    // A size above 1 means that something already follows the bracket.
                    if (contents->size() > 1) *contents += ' ';
                    pdf::append_value(*contents, stream, map);
                }
                *contents += ']';
            }
            changes.push_back({"/Contents", std::move(contents)});
        }
        std::string body;
        pdf::append_dictionary(body, page, map, changes);
        state.held_pages.push_back({found->second, std::move(body)});
    }
    // Judged before the loop below, so a refused input has none of its objects written.
    auto judged = pdf::judge_pages(pdf::summarize_page_tree(root, *walk, taken), input_text);
    if (!judged) return InputFailure{FailedStep::Judged, judged.error().message};
    if (*judged) state.losses.push_back(std::move(**judged));

    // Pages are skipped because they are held with their changes; written here too, their numbers
    // would get two bodies. numbers.at finds each object, as both containers were filled together.
    for (auto& [objgen, object] : objects) {
        if (page_objects.count(objgen)) continue;
        if (auto written = state.writer->source_object(QPDFObjGen(numbers.at(pdf::object_key(objgen)), 0), object, map); !written) {
            return InputFailure{FailedStep::Saving, written.error().message};
        }
    }
    return std::nullopt;
}

}  // namespace

Result<pdf::PageLosses> merge_pdf_documents(const std::vector<std::filesystem::path>& inputs, const std::filesystem::path& output) {
    auto staged = stage_merged_pdf(inputs, output);
    if (!staged) return std::move(staged).take_error();
    if (auto placed = staged->file.commit(); !placed) return fail(pdf_error::save(placed.error().message));
    return std::move(staged->losses);
}

Result<pdf::StagedPdf> stage_merged_pdf(const std::vector<std::filesystem::path>& inputs,
                                        const std::filesystem::path& output) {
    MergeState state;
    {
        // The output is checked only when it is committed, so that every
        // input is read and checked first.
        auto created = platform::ReplacingWrite::begin(output, platform::TargetCheck::AtCommit);
        if (!created) return fail(pdf_error::save(created.error().message));
        state.output.emplace(std::move(created).value());
    }
    // Base offset 0: the file is new, so its offsets count from its first byte.
    state.writer.emplace(*state.output, 0);
    if (auto status = state.writer->header("1.5"); !status) return fail(pdf_error::save(status.error().message));

    for (const auto& input : inputs) {
        const auto input_text = platform::path_text(input);
        auto bytes = platform::read_whole_file(input);
        if (!bytes) return fail(pdf_error::read(input_text, pdf::file_read_cause(bytes.error().message)));
        auto document = pdf::open_document(*bytes, input_text);
        if (!document) return fail(pdf_error::read(input_text, document.error().message));
        std::optional<InputFailure> failure;
        // qpdf reports damage by throwing, for instance when source_object fetches stream data.
        // Such an exception is put down to reading the input, even if it comes up while objects
        // are being written.
        try {
            failure = copy_input(**document, input_text, state);
        } catch (const std::exception& error) {
            failure = InputFailure{FailedStep::Reading, pdf::damage_cause(error, input_text)};
        }
        if (failure) {
            switch (failure->step) {
                case FailedStep::Reading: return fail(pdf_error::read(input_text, failure->detail));
                case FailedStep::Saving: return fail(pdf_error::save(failure->detail));
                case FailedStep::Judged: return fail(failure->detail);
            }
        }
    }
    // An empty list of inputs ends here too.
    if (state.page_numbers.empty()) return fail("Die ausgewählten PDFs enthalten keine Seiten.");

    // With inputs that use 1 to 57, the root is 58, the catalog 59 and Size 60, one above the
    // highest number.
    const int root = state.next_number;
    const int catalog = root + 1;
    auto& writer = *state.writer;
    const std::string parent = " /Parent " + std::to_string(root) + " 0 R";
    for (const auto& page : state.held_pages) {
        // append_dictionary begins with "<<" and puts a space before each entry, so two characters
        // are cut: "<< /Type /Page >>" becomes "<< /Parent 58 0 R /Type /Page >>".
        std::string body = "<<" + parent + page.body.substr(2);
        if (auto status = writer.own_object(QPDFObjGen(page.number, 0), body); !status) {
            return fail(pdf_error::save(status.error().message));
        }
    }
    std::string kids;
    for (const int number : state.page_numbers) {
        if (!kids.empty()) kids += ' ';
        kids += std::to_string(number) + " 0 R";
    }
    // The tree is flat, so Count equals the number of Kids.
    const std::string root_body = "<< /Type /Pages /Kids [" + kids + "] /Count " +
                                  std::to_string(state.page_numbers.size()) + " >>";
    const std::string catalog_body = "<< /Type /Catalog /Pages " + std::to_string(root) + " 0 R >>";
    const std::string trailer =
        "<< /Size " + std::to_string(catalog + 1) + " /Root " + std::to_string(catalog) + " 0 R >>";
    // Each step runs only after the one before succeeded, so written keeps the first error.
    Status written = writer.own_object(QPDFObjGen(root, 0), root_body);
    if (written) written = writer.own_object(QPDFObjGen(catalog, 0), catalog_body);
    if (written) written = writer.full_xref_and_trailer(catalog + 1, trailer);
    // full_xref_and_trailer has emptied the writer's buffer by now, so no bytes are pending when
    // the output is finished and moved out.
    if (written) written = state.output->finish_writing();
    if (!written) return fail(pdf_error::save(written.error().message));
    return pdf::StagedPdf{std::move(*state.output), std::move(state.losses)};
}

}  // namespace kavelo
