#include "pdf/page_count.hpp"

#include <exception>

#include "pdf/pdf_source.hpp"
#include "platform/file_io.hpp"
#include "platform/folders.hpp"

namespace kavelo::pdf {

Result<long long> count_pages(const std::filesystem::path& file) {
    auto bytes = platform::read_whole_file(file);
    if (!bytes) return bytes.error();
    auto document = open_document(*bytes, platform::path_text(file));
    if (!document) return document.error();
    try {
        return static_cast<long long>((*document)->getAllPages().size());
    } catch (const std::exception& error) {
        return fail(error.what());
    }
}

}  // namespace kavelo::pdf
