#include "pdf/pdfa_join.hpp"

#include <exception>
#include <memory>
#include <string>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include "pdf/pdf_source.hpp"
#include "platform/file_io.hpp"
#include "platform/folders.hpp"

namespace kavelo::pdf {

namespace {

// A part read whole into memory: qpdf then copies its objects and streams
// without a seek and a read for each of them. The bytes outlive the document.
struct PartInMemory {
    std::string bytes;
    std::unique_ptr<QPDF> document;
};

Status read_part(const std::filesystem::path& path, PartInMemory& part) {
    auto bytes = platform::read_whole_file(path);
    if (!bytes) return bytes.error();
    part.bytes = std::move(bytes).value();
    auto document = open_document(part.bytes, platform::path_text(path));
    if (!document) return document.error();
    part.document = std::move(document).value();
    return {};
}

}  // namespace

Status join_pdfa_parts(const std::vector<std::filesystem::path>& parts, const std::filesystem::path& output) {
    if (parts.empty()) return fail("keine Teile");
    try {
        // The parts are read while the joined file is written: they stay in
        // memory until then.
        std::vector<std::unique_ptr<PartInMemory>> sources;
        for (const auto& path : parts) {
            auto part = std::make_unique<PartInMemory>();
            if (auto read = read_part(path, *part); !read) return read;
            sources.push_back(std::move(part));
        }
        QPDF& joined = *sources.front()->document;
        QPDFPageDocumentHelper joined_pages(joined);
        for (std::size_t index = 1; index < sources.size(); ++index) {
            for (auto& page : QPDFPageDocumentHelper(*sources[index]->document).getAllPages()) {
                joined_pages.addPage(page, false);
            }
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
