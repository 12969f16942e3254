/*
 * Opens the source once and takes everything the conversion needs from that one document: the time
 * limit, the prepared file, the page count and the range plan. The steps depend on their order,
 * and the first one that reports an error ends the preparation.
 */
#include "pdf/pdfa/prepared_source.hpp"

#include <exception>
#include <string>

#include <qpdf/QPDF.hh>

#include "pdf/pdf_source.hpp"
#include "pdf/pdfa/ghostscript_workload.hpp"
#include "pdf/pdfa/input_preparation.hpp"
#include "pdf/pdfa/time_limit.hpp"

namespace kavelo::pdf {

Result<PreparedSource> prepare_source(const std::filesystem::path& source, const std::filesystem::path& prepared,
                                      const std::filesystem::path& work_folder, const ConversionPolicy& policy,
                                      const std::function<LookCheck(std::chrono::seconds)>& look_check) {
    auto document = open_document_file(source);
    if (!document) return fail("PDF/A-1b-Konvertierung konnte die Eingabedatei nicht lesen: " + document.error().message);
    QPDF& pdf = **document;
    PreparedSource result;
    // Measured before the preparation, because look_check needs the limit to build the check that
    // is handed to it.
    result.time_limit = pdfa_time_limit(measure_ghostscript_workload(pdf));
    if (auto written = prepare_pdfa_input(pdf, prepared, look_check(result.time_limit)); !written) {
        return written.error();
    }
    try {
        // Counted before the planning, which may change the document's pages while it writes the
        // frame.
        result.pages = static_cast<long long>(pdf.getAllPages().size());
    } catch (const std::exception& error) {
        return fail(std::string("PDF/A-1b-Konvertierung konnte die Seitenzahl nicht prüfen: ") + error.what());
    }
    result.plan = plan_range_conversion(pdf, work_folder, policy);
    return result;
}

}  // namespace kavelo::pdf
