#include "pdf/pdfa_join.hpp"

#include <exception>
#include <memory>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

namespace kavelo::pdf {

Status join_pdfa_parts(const std::vector<std::filesystem::path>& parts, const std::filesystem::path& output) {
    if (parts.empty()) return fail("keine Teile");
    try {
        QPDF joined;
        joined.setSuppressWarnings(true);
        joined.processFile(parts.front().c_str());
        QPDFPageDocumentHelper joined_pages(joined);
        // The parts are read while the joined file is written: they stay
        // open until then.
        std::vector<std::unique_ptr<QPDF>> sources;
        for (std::size_t index = 1; index < parts.size(); ++index) {
            auto part = std::make_unique<QPDF>();
            part->setSuppressWarnings(true);
            part->processFile(parts[index].c_str());
            for (auto& page : QPDFPageDocumentHelper(*part).getAllPages()) joined_pages.addPage(page, false);
            sources.push_back(std::move(part));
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
