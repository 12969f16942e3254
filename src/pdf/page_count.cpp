#include "pdf/page_count.hpp"

#include <exception>

#include "pdf/pdf_source.hpp"

namespace kavelo::pdf {

Result<long long> count_pages(const std::filesystem::path& file) {
    // Read from the file as needed (its cross-reference table and page
    // tree), never into memory whole.
    auto document = open_document_file(file);
    if (!document) return document.error();
    try {
        return static_cast<long long>((*document)->getAllPages().size());
    } catch (const std::exception& error) {
        return fail(error.what());
    }
}

}  // namespace kavelo::pdf
