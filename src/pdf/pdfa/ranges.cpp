/*
 * Estimates the work in each page, turns the estimates into contiguous page ranges and writes a
 * range out as a PDF. Data runs one way: page_weights adds font costs to what page_weight finds,
 * plan_page_ranges cuts that list, heaviest_first orders the ranges and write_page_range copies
 * their pages. A PageRange holds positions in the page list, so the list that was weighed must
 * also be the one written. Weighing swallows errors and goes on with a lower estimate, whereas
 * writing reports them.
 */
#include "pdf/pdfa/ranges.hpp"

#include <algorithm>
#include <exception>
#include <numeric>
#include <set>

#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include "pdf/pdfa/transparent_state.hpp"

namespace kavelo::pdf {

namespace {

// Takes the length from the stream's dictionary, so an estimate reads and decodes no data.
// Anything but a stream with a positive integer /Length counts 0.
std::uint64_t stored_length(QPDFObjectHandle stream) {
    if (!stream.isStream()) return 0;
    QPDFObjectHandle length = stream.getDict().getKey("/Length");
    if (!length.isInteger()) return 0;
    const long long value = length.getIntValueAsInt();
    return value > 0 ? static_cast<std::uint64_t>(value) : 0;
}

// Whether the page draws with transparency (through its graphics states or
// an image with a soft mask), which Ghostscript turns into a picture of the
// page. A transparency group alone (cairo gives one to every page) costs
// nothing.
bool uses_transparency(QPDFObjectHandle resources) {
    if (!resources.isDictionary()) return false;
    QPDFObjectHandle states = resources.getKey("/ExtGState");
    if (states.isDictionary()) {
        for (auto& [name, state] : states.ditems()) {
            if (draws_with_transparency(state)) return true;
        }
    }
    QPDFObjectHandle objects = resources.getKey("/XObject");
    if (objects.isDictionary()) {
        for (auto& [name, object] : objects.ditems()) {
            if (!object.isStream()) continue;
            QPDFObjectHandle dictionary = object.getDict();
            if (dictionary.getKey("/SMask").isStream()) return true;
        }
    }
    return false;
}

}  // namespace

std::uint64_t page_weight(QPDFPageObjectHelper page) {
    // With 3000 bytes of content and one image of 50000 bytes, a page weighs 8192 + 3000 + 50000 =
    // 61192; a soft mask on the image adds a flat 229376.
    std::uint64_t weight = page_base_weight;
    try {
        QPDFObjectHandle contents = page.getObjectHandle().getKey("/Contents");
        if (contents.isArray()) {
            for (auto& part : contents.aitems()) weight += stored_length(part);
        } else {
            weight += stored_length(contents);
        }
        QPDFObjectHandle resources = page.getAttribute("/Resources", false);
        if (uses_transparency(resources)) weight += page_transparency_weight;
        if (resources.isDictionary()) {
            QPDFObjectHandle objects = resources.getKey("/XObject");
            if (objects.isDictionary()) {
                for (auto& [name, object] : objects.ditems()) weight += stored_length(object);
            }
        }
    } catch (const std::exception&) {
        // A damaged page counts with what could be read of it.
    }
    return weight;
}

std::vector<std::uint64_t> page_weights(const std::vector<QPDFPageObjectHelper>& pages) {
    std::vector<std::uint64_t> weights;
    weights.reserve(pages.size());
    std::set<QPDFObjGen> fonts_seen;
    for (const QPDFPageObjectHelper& page : pages) {
        std::uint64_t weight = page_weight(page);
        try {
            QPDFObjectHandle resources = QPDFPageObjectHelper(page).getAttribute("/Resources", false);
            QPDFObjectHandle fonts = resources.isDictionary() ? resources.getKey("/Font") : QPDFObjectHandle::newNull();
            if (fonts.isDictionary()) {
                bool composite = false;
                for (auto& [name, font] : fonts.ditems()) {
                    if (!font.isDictionary()) continue;
                    // Direct fonts share one empty object number, so they must not reach the set:
                    // the second would pass for one already seen. Two pages that share one
                    // indirect Type0 font and have no content weigh 8192 + 32768 + 3072 = 44032
                    // and 8192 + 3072 = 11264.
                    if (!font.isIndirect() || fonts_seen.insert(font.getObjGen()).second) weight += font_weight;
                    if (font.getKey("/Subtype").isNameAndEquals("/Type0")) composite = true;
                }
                if (composite) weight += composite_font_page_weight;
            }
        } catch (const std::exception&) {
            // A damaged page counts with what could be read of it.
        }
        weights.push_back(weight);
    }
    return weights;
}

std::vector<PageRange> plan_page_ranges(const std::vector<std::uint64_t>& page_weights, std::size_t range_count) {
    std::vector<PageRange> ranges;
    const std::size_t pages = page_weights.size();
    if (pages == 0 || range_count == 0) return ranges;
    // Sums as long double: no overflow for any realistic file.
    long double total = std::accumulate(page_weights.begin(), page_weights.end(), 0.0L);
    const bool by_count = total <= 0;
    if (by_count) total = static_cast<long double>(pages);
    long double before = 0;
    std::size_t current_share = 0;
    for (std::size_t page = 0; page < pages; ++page) {
        const long double weight = by_count ? 1.0L : static_cast<long double>(page_weights[page]);
        const long double middle = before + weight / 2;
        before += weight;
        // Weights 10, 80, 10 with range_count 4: the middles 5, 50 and 95 of 100 fall into shares
        // 0, 2 and 3, which gives three ranges of one page. Middles never decrease from page to
        // page, so a share's pages are contiguous.
        auto share = static_cast<std::size_t>(middle * static_cast<long double>(range_count) / total);
        // Pages of weight 0 at the end have their middle at the total, which gives range_count,
        // one past the last share.
        if (share >= range_count) share = range_count - 1;
        // The test for empty opens the first range even when the first page falls into share 0,
        // where current_share starts.
        if (ranges.empty() || share != current_share) {
            ranges.push_back(PageRange{page, 0, 0});
            current_share = share;
        }
        ++ranges.back().count;
        // The real weight is summed, so when pages count alike the ranges keep weight 0 and
        // heaviest_first leaves them in page order.
        ranges.back().weight += page_weights[page];
    }
    return ranges;
}

std::vector<std::size_t> heaviest_first(const std::vector<PageRange>& ranges) {
    std::vector<std::size_t> order(ranges.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return ranges[a].weight > ranges[b].weight; });
    return order;
}

Status write_page_range(const std::vector<QPDFPageObjectHelper>& pages, const PageRange& range,
                        const std::filesystem::path& output) {
    try {
        QPDF part;
        part.emptyPDF();
        QPDFPageDocumentHelper helper(part);
        // The second bound cuts off a range that reaches past the end of the list.
        for (std::size_t page = range.first; page < range.first + range.count && page < pages.size(); ++page) {
            helper.addPage(pages[page], false);
        }
        QPDFWriter writer(part, output.c_str());
        if (!pages.empty()) {
            if (QPDF* source = pages.front().getObjectHandle().getOwningQPDF()) {
                // The new document does not take over the source's version by itself, and the
                // copied objects may need it.
                writer.setMinimumPDFVersion(source->getPDFVersion());
            }
        }
        // Streams as they are stored: nothing is decoded or compressed again.
        writer.setStreamDataMode(qpdf_s_preserve);
        writer.setDecodeLevel(qpdf_dl_none);
        writer.setObjectStreamMode(qpdf_o_disable);
        writer.write();
        return {};
    } catch (const std::exception& error) {
        return fail(error.what());
    }
}

}  // namespace kavelo::pdf
