#include "pdf/pdfa/time_limit.hpp"

#include "pdf/page_count.hpp"

namespace kavelo {

namespace {

constexpr std::chrono::seconds base{60};
constexpr std::chrono::seconds per_page{2};
constexpr std::chrono::seconds per_mebibyte{2};
constexpr std::uint64_t mebibyte = 1024 * 1024;

}  // namespace

std::chrono::seconds pdfa_time_limit(std::uint64_t pages, std::uint64_t bytes) {
    return base + per_page * static_cast<long long>(pages) + per_mebibyte * static_cast<long long>(bytes / mebibyte);
}

std::chrono::seconds pdfa_time_limit(const std::filesystem::path& file) {
    const auto counted = pdf::count_pages(file);
    const std::uint64_t pages = counted && *counted > 0 ? static_cast<std::uint64_t>(*counted) : 1;
    std::error_code error;
    const auto size = std::filesystem::file_size(file, error);
    return pdfa_time_limit(pages, error ? 0 : static_cast<std::uint64_t>(size));
}

std::string time_limit_text(std::chrono::seconds limit) {
    if (limit <= std::chrono::seconds(120)) return std::to_string(limit.count()) + " Sekunden";
    return std::to_string((limit.count() + 59) / 60) + " Minuten";
}

}  // namespace kavelo
