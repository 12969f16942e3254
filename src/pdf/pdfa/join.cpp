#include "pdf/pdfa/join.hpp"

#include <exception>
#include <string>
#include <vector>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include "pdf/pdf_source.hpp"
#include "platform/file_io.hpp"
#include "platform/folders.hpp"

namespace kavelo::pdf {

namespace {

// A part read whole into memory: qpdf then copies its objects and streams
// without a seek and a read for each of them. The bytes and the document
// stay until the joined file is written, which reads the copied streams
// from them.
struct PartInMemory {
    std::string bytes;
    std::unique_ptr<QPDF> document;
    // Its pages copied into the first part, once that is there.
    std::vector<QPDFObjectHandle> copied_pages;
};

}  // namespace

struct PdfaPartJoiner::Parts {
    std::vector<std::unique_ptr<PartInMemory>> parts;

    QPDF* first() { return !parts.empty() && parts.front() ? parts.front()->document.get() : nullptr; }

    // Copies the pages of a further part into the first one, as adding a
    // page of another document does (inherited attributes first).
    void copy_pages(PartInMemory& part) {
        QPDF& joined = *first();
        QPDFPageDocumentHelper pages(*part.document);
        pages.pushInheritedAttributesToPage();
        for (auto& page : pages.getAllPages()) {
            part.copied_pages.push_back(joined.copyForeignObject(page.getObjectHandle()));
        }
    }
};

PdfaPartJoiner::PdfaPartJoiner(std::size_t part_count) : parts_(std::make_unique<Parts>()) {
    parts_->parts.resize(part_count);
}

PdfaPartJoiner::~PdfaPartJoiner() = default;

Status PdfaPartJoiner::add(std::size_t index, const std::filesystem::path& path) {
    if (index >= parts_->parts.size()) return fail("Teil " + std::to_string(index + 1) + " gibt es nicht");
    if (parts_->parts[index]) return fail("Teil " + std::to_string(index + 1) + " doppelt");
    try {
        auto part = std::make_unique<PartInMemory>();
        auto bytes = platform::read_whole_file(path);
        if (!bytes) return bytes.error();
        part->bytes = std::move(bytes).value();
        auto document = open_document(part->bytes, platform::path_text(path));
        if (!document) return document.error();
        part->document = std::move(document).value();
        parts_->parts[index] = std::move(part);
        if (index == 0) {
            // The parts that ended before the first one waited for it.
            for (std::size_t other = 1; other < parts_->parts.size(); ++other) {
                if (parts_->parts[other]) parts_->copy_pages(*parts_->parts[other]);
            }
        } else if (parts_->first()) {
            parts_->copy_pages(*parts_->parts[index]);
        }
        return {};
    } catch (const std::exception& error) {
        return fail(error.what());
    }
}

Status PdfaPartJoiner::write(const std::filesystem::path& output) {
    for (std::size_t index = 0; index < parts_->parts.size(); ++index) {
        if (!parts_->parts[index]) return fail("Teil " + std::to_string(index + 1) + " fehlt");
    }
    if (parts_->parts.empty()) return fail("keine Teile");
    try {
        QPDF& joined = *parts_->first();
        QPDFPageDocumentHelper joined_pages(joined);
        for (std::size_t index = 1; index < parts_->parts.size(); ++index) {
            for (auto& page : parts_->parts[index]->copied_pages) joined_pages.addPage(page, false);
        }
        QPDFWriter writer(joined, output.c_str());
        writer.setStreamDataMode(qpdf_s_preserve);
        writer.setDecodeLevel(qpdf_dl_none);
        writer.setObjectStreamMode(qpdf_o_disable);
        writer.setNewlineBeforeEndstream(true);
        writer.write();
        return {};
    } catch (const std::exception& error) {
        return fail(error.what());
    }
}

}  // namespace kavelo::pdf
