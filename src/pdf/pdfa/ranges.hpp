// Page ranges for a PDF/A-1b conversion in parallel: how much work each page
// is likely to give Ghostscript, how the pages are cut into contiguous
// ranges of about equal work, and one range written as a PDF of its own.
// C++17, like every source that includes qpdf (see src/CMakeLists.txt).
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <vector>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageObjectHelper.hh>

#include "lib/result.hpp"
#include "pdf/pdfa/page_range.hpp"

namespace kavelo::pdf {

// The work a page is likely to give Ghostscript, in bytes: a fixed share for
// every page, the stored length of its content streams and of the images
// and forms its resources name (counted on every page that uses them, as
// Ghostscript draws them again on every page), and a large share for a page
// that draws with transparency (a graphics state with alpha below 1, a soft
// mask or another blend mode, an image with a soft mask), which Ghostscript
// turns into a picture at 300 dpi: measured on an A4 page, that takes as
// long as some 20 pages of plain text (a plain page of a manual, with its
// content, weighs about 11 KiB).
inline constexpr std::uint64_t page_base_weight = 8192;
inline constexpr std::uint64_t page_transparency_weight = 224 * 1024;
std::uint64_t page_weight(QPDFPageObjectHelper page);

// Ghostscript reads and embeds every font once per run: measured on manuals
// from pdfTeX, groff and cairo, a font costs about as much as three plain
// pages.
inline constexpr std::uint64_t font_weight = 32 * 1024;

// Text shown in a composite (Type0) font, as cairo and many office programs
// write it, costs Ghostscript more than the same text in simple fonts:
// measured on manual pages drawn by groff and again by cairo, about a
// quarter of a plain page more for every page.
inline constexpr std::uint64_t composite_font_page_weight = 3 * 1024;

// page_weight of every page, font_weight for each font that the page's
// resources name and no earlier page named (a font held directly in a
// resource dictionary counts on every page that holds it), and
// composite_font_page_weight for a page whose resources name a composite
// font.
std::vector<std::uint64_t> page_weights(const std::vector<QPDFPageObjectHelper>& pages);

// Cuts the pages into at most range_count contiguous ranges of about equal
// work, in page order: the whole work is cut into range_count equal shares,
// and each page goes to the share in which the middle of its own work lies
// (counted from the first page); shares that receive no page give no range.
// So a page with much work stands alone and the light pages around it form
// ranges of their own. When every weight is 0, pages count alike. No pages
// or a count of 0 give no ranges.
std::vector<PageRange> plan_page_ranges(const std::vector<std::uint64_t>& page_weights, std::size_t range_count);

// The positions of the ranges, the one with the most work first (equal work:
// the earlier range first): the order in which they are handed out, so that
// the largest are not left for the end.
std::vector<std::size_t> heaviest_first(const std::vector<PageRange>& ranges);

// Writes the pages of the range, copied with every object they use, as a
// PDF of their own. References to pages outside the range become null. The
// error is qpdf's description.
Status write_page_range(const std::vector<QPDFPageObjectHelper>& pages, const PageRange& range,
                        const std::filesystem::path& output);

}  // namespace kavelo::pdf
