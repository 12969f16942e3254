#include "pdf/pdfa/join.hpp"

#include <exception>
#include <map>
#include <numeric>
#include <string>
#include <vector>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>

#include "pdf/pdf_source.hpp"
#include "pdf/pdfa/equal_objects.hpp"
#include "pdf/pdfa/pdfa_writer.hpp"

namespace kavelo::pdf {

namespace {

// A part opened from its file; its stream data are read from the file when
// the joined file is written.
struct Part {
    std::unique_ptr<QPDF> document;
    // Its pages copied into the frame, once that is there.
    std::vector<QPDFObjectHandle> copied_pages;
};

std::string part_name(std::size_t index) { return "Teil " + std::to_string(index + 1); }

}  // namespace

struct PdfaPartJoiner::Parts {
    FrameSource frame_source = FrameSource::own_file;
    std::vector<std::size_t> expected_pages;
    std::vector<std::unique_ptr<Part>> parts;
    // The frame: a file of its own, or the first part's document.
    std::unique_ptr<QPDF> frame_file;
    QPDF* frame = nullptr;

    // Copies the pages of a part into the frame, as adding a page of
    // another document does (inherited attributes first).
    void copy_pages(Part& part) {
        QPDFPageDocumentHelper pages(*part.document);
        pages.pushInheritedAttributesToPage();
        for (auto& page : pages.getAllPages()) {
            part.copied_pages.push_back(frame->copyForeignObject(page.getObjectHandle()));
        }
    }

    // Copies the pages of the parts that ended before the frame was there.
    void copy_waiting_parts() {
        for (auto& part : parts) {
            if (part && part->document.get() != frame) copy_pages(*part);
        }
    }
};

PdfaPartJoiner::PdfaPartJoiner(std::vector<std::size_t> part_pages, FrameSource frame)
    : parts_(std::make_unique<Parts>()) {
    parts_->frame_source = frame;
    parts_->parts.resize(part_pages.size());
    parts_->expected_pages = std::move(part_pages);
}

PdfaPartJoiner::~PdfaPartJoiner() = default;

Status PdfaPartJoiner::set_frame(const std::filesystem::path& path, std::size_t frame_pages) {
    if (parts_->frame_source != FrameSource::own_file) return fail("der erste Teil ist der Rahmen");
    if (parts_->frame) return fail("Rahmen doppelt");
    try {
        auto frame = open_document_file(path);
        if (!frame) return frame.error();
        const std::size_t found = (*frame)->getAllPages().size();
        if (found != frame_pages) {
            return fail("der Rahmen hat " + std::to_string(found) + " statt " + std::to_string(frame_pages) + " Seiten");
        }
        parts_->frame_file = std::move(frame).value();
        parts_->frame = parts_->frame_file.get();
        parts_->copy_waiting_parts();
        return {};
    } catch (const std::exception& error) {
        return fail(error.what());
    }
}

Status PdfaPartJoiner::add(std::size_t index, const std::filesystem::path& path) {
    if (index >= parts_->parts.size()) return fail(part_name(index) + " gibt es nicht");
    if (parts_->parts[index]) return fail(part_name(index) + " doppelt");
    try {
        auto part = std::make_unique<Part>();
        auto document = open_document_file(path);
        if (!document) return document.error();
        part->document = std::move(document).value();
        const std::size_t found = part->document->getAllPages().size();
        if (found != parts_->expected_pages[index]) {
            return fail(part_name(index) + " hat " + std::to_string(found) + " statt " +
                        std::to_string(parts_->expected_pages[index]) + " Seiten");
        }
        if (index == 0 && parts_->frame_source == FrameSource::first_part) {
            // Its own pages stay where they are; the others come to it.
            for (auto& page : part->document->getAllPages()) part->copied_pages.push_back(page);
            parts_->frame = part->document.get();
            parts_->parts[index] = std::move(part);
            parts_->copy_waiting_parts();
            return {};
        }
        if (parts_->frame) parts_->copy_pages(*part);
        parts_->parts[index] = std::move(part);
        return {};
    } catch (const std::exception& error) {
        return fail(error.what());
    }
}

Status PdfaPartJoiner::write(const std::filesystem::path& output) {
    if (!parts_->frame) return fail("der Rahmen fehlt");
    for (std::size_t index = 0; index < parts_->parts.size(); ++index) {
        if (!parts_->parts[index]) return fail(part_name(index) + " fehlt");
    }
    try {
        QPDF& joined = *parts_->frame;
        std::vector<QPDFObjectHandle> pages;
        for (auto& part : parts_->parts) pages.insert(pages.end(), part->copied_pages.begin(), part->copied_pages.end());
        const std::vector<QPDFObjectHandle> frame_pages = joined.getAllPages();
        if (frame_pages.size() > pages.size()) return fail("der Rahmen hat mehr Seiten als die Teile");

        // One flat page tree of the parts' pages under the frame's root.
        QPDFObjectHandle root = joined.getRoot().getKey("/Pages");
        if (!root.isDictionary() || !root.isIndirect()) return fail("der Rahmen hat keinen Seitenbaum");
        QPDFObjectHandle kids = QPDFObjectHandle::newArray();
        for (QPDFObjectHandle& page : pages) {
            page.replaceKey("/Parent", root);
            kids.appendItem(page);
        }
        root.replaceKey("/Kids", kids);
        root.replaceKey("/Count", QPDFObjectHandle::newInteger(static_cast<long long>(pages.size())));
        // Every page holds its own size, orientation and resources: the
        // root hands none down.
        for (const char* inherited : {"/Resources", "/MediaBox", "/CropBox", "/Rotate"}) root.removeKey(inherited);
        joined.updateAllPagesCache();

        // What named the frame's pages (bookmarks) names the joined pages.
        std::map<QPDFObjGen, QPDFObjectHandle> page_for;
        for (std::size_t index = 0; index < frame_pages.size(); ++index) {
            if (!frame_pages[index].isSameObjectAs(pages[index])) {
                page_for.emplace(frame_pages[index].getObjGen(), pages[index]);
            }
        }
        redirect_references(joined, page_for);
        store_equal_objects_once(joined);

        write_pdfa_file(joined, output);
        return {};
    } catch (const std::exception& error) {
        return fail(error.what());
    }
}

}  // namespace kavelo::pdf
