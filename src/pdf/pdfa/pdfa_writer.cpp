/*
 * Serialises a document through qpdf with stream bytes passed on as stored, neither decoded nor
 * recompressed; qpdf's exceptions reach the caller.
 */
#include "pdf/pdfa/pdfa_writer.hpp"

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFWriter.hh>

namespace kavelo::pdf {

void write_pdfa_file(QPDF& document, const std::filesystem::path& output) {
    QPDFWriter writer(document, output.c_str());
    writer.setStreamDataMode(qpdf_s_preserve);
    writer.setDecodeLevel(qpdf_dl_none);
    writer.setObjectStreamMode(qpdf_o_disable);
    writer.setNewlineBeforeEndstream(true);
    writer.write();
}

}  // namespace kavelo::pdf
