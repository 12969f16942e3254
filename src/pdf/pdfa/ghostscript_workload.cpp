/*
 * Adds up what a document gives Ghostscript to do: decoded content bytes, image samples, fonts
 * and, for pages with transparency, the pixels of a picture of the page.
 * measure_ghostscript_workload hands each page to one WorkloadCounter, which gathers the page's
 * figures in a PageWork and then adds them to the totals. Resources go through walk and
 * annotations through count_annotation, and both share the page's set of seen objects. Decoded
 * lengths and fonts are remembered across pages. Exceptions from damaged data are caught along the
 * way, so the result is an estimate of what could be read.
 */
#include "pdf/pdfa/ghostscript_workload.hpp"

#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include <qpdf/Pipeline.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFPageObjectHelper.hh>

#include "pdf/pdf_source.hpp"
#include "pdf/pdfa/transparent_state.hpp"

namespace kavelo::pdf {

namespace {

// A stream decodes to at most this much for the count: no real content is
// larger, and a stream that inflates without end is counted no further.
constexpr std::uint64_t largest_counted_stream = std::uint64_t{1} << 30;

// Ghostscript's resolution for a page that becomes a picture.
constexpr double picture_dpi = 300;

// Thrown by ByteCount to break off the decoding of a stream. It does not derive from
// std::exception, so a handler for that type lets it pass, and decoded_length needs a catch clause
// of its own for it.
struct CountedEnough {};

// Counts the bytes sent to it, up to largest_counted_stream.
class ByteCount : public Pipeline {
public:
    ByteCount() : Pipeline("count", nullptr) {}
    void write(unsigned char const*, size_t length) override {
        bytes_ += length;
        // The length is added before the throw, and bytes() cuts the sum, so a stream broken off
        // here counts with exactly the limit whatever the size of its last block.
        if (bytes_ >= largest_counted_stream) throw CountedEnough{};
    }
    void finish() override {}
    std::uint64_t bytes() const { return std::min(bytes_, largest_counted_stream); }

private:
    std::uint64_t bytes_ = 0;
};

// The test subtracts instead of adding, because a + b would wrap around to a small number before
// it could be compared.
std::uint64_t saturating_add(std::uint64_t a, std::uint64_t b) {
    return a > std::numeric_limits<std::uint64_t>::max() - b ? std::numeric_limits<std::uint64_t>::max() : a + b;
}

// A product of non-negative numbers as an integer, at most 2^62.
std::uint64_t product(double a, double b, double c = 1) {
    const double value = std::max(a, 0.0) * std::max(b, 0.0) * std::max(c, 0.0);
    constexpr double largest = 4.6e18;
    // Written as a negated comparison so that NaN, which is not less than anything, also gives the
    // limit. Converting a double beyond the integer's range would be undefined.
    if (!(value < largest)) return static_cast<std::uint64_t>(largest);
    return static_cast<std::uint64_t>(value);
}

double number_or(QPDFObjectHandle value, double fallback) { return value.isNumber() ? value.getNumericValue() : fallback; }

// A graphics state (or an annotation) that draws with transparency; a soft
// mask written as a stream, which is no valid graphics state entry, counts
// too, so that such a page is not estimated too low.
bool state_draws_transparency(QPDFObjectHandle state) {
    return draws_with_transparency(state) || (state.isDictionary() && state.getKey("/SMask").isStream());
}

// The colour components of an image's samples.
std::uint64_t components(QPDFObjectHandle image) {
    QPDFObjectHandle dictionary = image.getDict();
    // A stencil mask has one sample per pixel and carries no colour space; without this test it
    // would fall to the default of 3.
    if (dictionary.getKey("/ImageMask").isBool() && dictionary.getKey("/ImageMask").getBoolValue()) return 1;
    QPDFObjectHandle space = dictionary.getKey("/ColorSpace");
    if (space.isArray() && space.getArrayNItems() > 0) {
        QPDFObjectHandle family = space.getArrayItem(0);
        if (family.isNameAndEquals("/ICCBased") && space.getArrayNItems() > 1) {
            QPDFObjectHandle profile = space.getArrayItem(1);
            if (profile.isStream()) {
                const double n = number_or(profile.getDict().getKey("/N"), 3);
                if (n >= 1 && n <= 32) return static_cast<std::uint64_t>(n);
            }
            return 3;
        }
        if (family.isNameAndEquals("/DeviceN") && space.getArrayNItems() > 1 && space.getArrayItem(1).isArray()) {
            // [/DeviceN [/Cyan /Gold] ...] gives 2. An empty list of names still gives 1, so that
            // the image does not count as nothing.
            return std::max(1, space.getArrayItem(1).getArrayNItems());
        }
        if (family.isNameAndEquals("/Indexed") || family.isNameAndEquals("/Separation") ||
            family.isNameAndEquals("/CalGray")) {
            return 1;
        }
        if (family.isNameAndEquals("/DeviceCMYK")) return 4;
        return 3;
    }
    if (space.isNameAndEquals("/DeviceGray") || space.isNameAndEquals("/CalGray")) return 1;
    if (space.isNameAndEquals("/DeviceCMYK")) return 4;
    return 3;
}

// Whether Ghostscript passes the image's data through as they are stored
// (JPEG and JPEG 2000), rather than decoding and compressing them anew.
bool is_passed_through(QPDFObjectHandle image) {
    QPDFObjectHandle filter = image.getDict().getKey("/Filter");
    // Filters are listed in the order of decoding, so the last one names the format of the image
    // itself: [/ASCII85Decode /DCTDecode] is still a JPEG.
    if (filter.isArray() && filter.getArrayNItems() > 0) filter = filter.getArrayItem(filter.getArrayNItems() - 1);
    return filter.isNameAndEquals("/DCTDecode") || filter.isNameAndEquals("/JPXDecode");
}

// Counts one document's work; decoded lengths of streams that several pages
// draw are counted once and remembered.
class WorkloadCounter {
public:
    void count_page(QPDFPageObjectHelper page) {
        work_.pages += 1;
        // Stands outside the try block so that what was added before an exception survives and
        // reaches the totals below.
        PageWork here;
        try {
            QPDFObjectHandle object = page.getObjectHandle();
            QPDFObjectHandle contents = object.getKey("/Contents");
            if (contents.isArray()) {
                for (QPDFObjectHandle part : contents.aitems()) here.content_bytes += decoded_length(part);
            } else {
                here.content_bytes += decoded_length(contents);
            }
            walk(page.getAttribute("/Resources", false), here);
            QPDFObjectHandle annotations = object.getKey("/Annots");
            if (annotations.isArray()) {
                for (QPDFObjectHandle annotation : annotations.aitems()) count_annotation(annotation, here);
            }
            // Must follow the resources and the annotations, since either can set the flag.
            if (here.transparent) {
                QPDFObjectHandle box = page.getAttribute("/MediaBox", false);
                double width = 612, height = 792;
                if (box.isArray() && box.getArrayNItems() == 4) {
                    width = std::fabs(number_or(box.getArrayItem(2), 0) - number_or(box.getArrayItem(0), 0));
                    height = std::fabs(number_or(box.getArrayItem(3), 0) - number_or(box.getArrayItem(1), 0));
                }
                const double user_unit = std::max(number_or(object.getKey("/UserUnit"), 1), 1.0);
                // A point is 1/72 inch: a page of 612 by 792 points with a /UserUnit of 1 gets a
                // scale of about 4.17 and so about 2550 by 3300 pixels, some 8.4 million.
                const double scale = user_unit * picture_dpi / 72;
                here.picture_pixels = product(width * scale, height * scale);
            }
        } catch (const std::exception&) {
            // A damaged page counts with what could be read of it.
        }
        work_.content_bytes = saturating_add(work_.content_bytes, here.content_bytes);
        work_.image_samples = saturating_add(work_.image_samples, here.image_samples);
        work_.passed_through_image_samples = saturating_add(work_.passed_through_image_samples, here.passed_through);
        // The picture totals are a share of the totals above, not an addition to them: the bytes
        // and samples of such a page stand in both. Passed-through samples join the others here,
        // since drawing the page as a picture means decoding them as well.
        if (here.transparent) {
            work_.picture_pixels = saturating_add(work_.picture_pixels, here.picture_pixels);
            work_.picture_content_bytes = saturating_add(work_.picture_content_bytes, here.content_bytes);
            work_.picture_image_samples = saturating_add(
                work_.picture_image_samples, saturating_add(here.image_samples, here.passed_through));
        }
    }

    GhostscriptWorkload result() const {
        GhostscriptWorkload work = work_;
        // Fonts are counted over the whole document and not per page, so their number is known
        // only now: an indirect font used on ten pages counts once.
        work.fonts = fonts_seen_.size() + direct_fonts_;
        return work;
    }

private:
    struct PageWork {
        std::uint64_t content_bytes = 0;
        std::uint64_t image_samples = 0;
        std::uint64_t passed_through = 0;
        std::uint64_t picture_pixels = 0;
        bool transparent = false;
        // The objects counted on this page.
        std::set<QPDFObjGen> seen;
    };

    // Whether the object is to be counted on the page: once per page for an
    // indirect object, every time for a direct one.
    static bool first_on_page(QPDFObjectHandle object, PageWork& here) {
        // One set serves resource dictionaries, forms, images, patterns, fonts and annotations
        // alike. It also ends cycles, since a loop among the objects of a PDF file has to pass
        // through an indirect one, and that is refused the second time.
        return !object.isIndirect() || here.seen.insert(object.getObjGen()).second;
    }

    std::uint64_t decoded_length(QPDFObjectHandle stream) {
        if (!stream.isStream()) return 0;
        const bool indirect = stream.isIndirect();
        if (indirect) {
            auto known = decoded_.find(object_key(stream.getObjGen()));
            // Only the decoding is saved, not the counting: a form drawn on 100 pages is decoded
            // once, but its length is added for each of the 100 pages.
            if (known != decoded_.end()) return known->second;
        }
        ByteCount count;
        try {
            bool filtered = false;
            // This decode level undoes general filters such as Flate and LZW but leaves JPEG data
            // as they are. The last argument suppresses qpdf's warnings about damaged data.
            stream.pipeStreamData(&count, &filtered, 0, qpdf_dl_generalized, true);
        } catch (const CountedEnough&) {
        } catch (const std::exception&) {
            // Damaged data: what was decoded counts.
        }
        // Stored after a failure or an early stop too, so that a damaged or endlessly inflating
        // stream is not decoded again for the next page.
        if (indirect) decoded_.emplace(object_key(stream.getObjGen()), count.bytes());
        return count.bytes();
    }

    void count_image(QPDFObjectHandle image, PageWork& here) {
        QPDFObjectHandle dictionary = image.getDict();
        // 1000 by 2000 pixels in RGB make 6,000,000 samples; a missing width or height makes 0.
        const std::uint64_t samples = product(number_or(dictionary.getKey("/Width"), 0),
                                              number_or(dictionary.getKey("/Height"), 0),
                                              static_cast<double>(components(image)));
        if (is_passed_through(image)) {
            here.passed_through = saturating_add(here.passed_through, samples);
        } else {
            here.image_samples = saturating_add(here.image_samples, samples);
        }
        QPDFObjectHandle mask = dictionary.getKey("/SMask");
        if (mask.isStream()) {
            // The flag is set even when the mask was already counted. The mask is an image with
            // samples of its own, so the same method counts it, and the test for seen objects ends
            // a chain of masks that leads back to itself.
            here.transparent = true;
            if (first_on_page(mask, here)) count_image(mask, here);
        }
        QPDFObjectHandle in_data = dictionary.getKey("/SMaskInData");
        if (in_data.isInteger() && in_data.getIntValue() != 0) here.transparent = true;
    }

    // A form, a tiling pattern or a glyph: its content, then its resources.
    void count_drawing(QPDFObjectHandle stream, PageWork& here, std::vector<QPDFObjectHandle>& pending) {
        here.content_bytes = saturating_add(here.content_bytes, decoded_length(stream));
        QPDFObjectHandle resources = stream.getDict().getKey("/Resources");
        // Put on the caller's list rather than walked here, so that forms nested in forms do not
        // deepen the call stack.
        if (resources.isDictionary()) pending.push_back(resources);
    }

    void count_font(QPDFObjectHandle font, PageWork& here, std::vector<QPDFObjectHandle>& pending) {
        if (!font.isDictionary()) return;
        if (font.isIndirect()) {
            fonts_seen_.insert(font.getObjGen());
        } else {
            // A direct font has no object number to know it by, so it counts each time it is met.
            ++direct_fonts_;
        }
        // Only a Type3 font draws its glyphs with content streams and can bring resources of its
        // own; for other fonts the count ends here.
        if (!font.getKey("/Subtype").isNameAndEquals("/Type3")) return;
        QPDFObjectHandle glyphs = font.getKey("/CharProcs");
        if (glyphs.isDictionary()) {
            for (auto [name, glyph] : glyphs.ditems()) {
                if (glyph.isStream() && first_on_page(glyph, here)) {
                    here.content_bytes = saturating_add(here.content_bytes, decoded_length(glyph));
                }
            }
        }
        QPDFObjectHandle resources = font.getKey("/Resources");
        if (resources.isDictionary()) pending.push_back(resources);
    }

    // Everything a resource dictionary leads to, with a list of its own.
    void walk(QPDFObjectHandle resources, PageWork& here) {
        std::vector<QPDFObjectHandle> pending{resources};
        while (!pending.empty()) {
            QPDFObjectHandle current = pending.back();
            pending.pop_back();
            if (!current.isDictionary() || !first_on_page(current, here)) continue;
            QPDFObjectHandle states = current.getKey("/ExtGState");
            if (states.isDictionary()) {
                for (auto [name, state] : states.ditems()) {
                    if (state_draws_transparency(state)) here.transparent = true;
                }
            }
            QPDFObjectHandle objects = current.getKey("/XObject");
            if (objects.isDictionary()) {
                for (auto [name, object] : objects.ditems()) {
                    if (!object.isStream() || !first_on_page(object, here)) continue;
                    QPDFObjectHandle subtype = object.getDict().getKey("/Subtype");
                    if (subtype.isNameAndEquals("/Image")) {
                        count_image(object, here);
                    } else if (subtype.isNameAndEquals("/Form")) {
                        count_drawing(object, here, pending);
                    }
                }
            }
            QPDFObjectHandle patterns = current.getKey("/Pattern");
            if (patterns.isDictionary()) {
                for (auto [name, pattern] : patterns.ditems()) {
                    if (!first_on_page(pattern, here)) continue;
                    if (pattern.isStream()) {
                        // A tiling pattern is a stream with content and resources like a form. A
                        // shading pattern is a plain dictionary and matters here only for the
                        // graphics state it may carry.
                        count_drawing(pattern, here, pending);
                    } else if (pattern.isDictionary() && state_draws_transparency(pattern.getKey("/ExtGState"))) {
                        here.transparent = true;
                    }
                }
            }
            QPDFObjectHandle fonts = current.getKey("/Font");
            if (fonts.isDictionary()) {
                for (auto [name, font] : fonts.ditems()) {
                    if (first_on_page(font, here)) count_font(font, here, pending);
                }
            }
        }
    }

    // What Ghostscript draws of an annotation: its normal appearance.
    void count_annotation(QPDFObjectHandle annotation, PageWork& here) {
        if (!annotation.isDictionary() || !first_on_page(annotation, here)) return;
        if (state_draws_transparency(annotation)) here.transparent = true;
        QPDFObjectHandle appearance = annotation.getKey("/AP");
        if (!appearance.isDictionary()) return;
        QPDFObjectHandle normal = appearance.getKey("/N");
        std::vector<QPDFObjectHandle> pending;
        // The normal appearance is either one stream or a dictionary with a stream per state, such
        // as the on and off looks of a check box. All states are counted although one is shown at
        // a time, so the figure errs on the high side.
        if (normal.isStream()) {
            if (first_on_page(normal, here)) count_drawing(normal, here, pending);
        } else if (normal.isDictionary()) {
            for (auto [state, stream] : normal.ditems()) {
                if (stream.isStream() && first_on_page(stream, here)) count_drawing(stream, here, pending);
            }
        }
        for (QPDFObjectHandle& resources : pending) walk(resources, here);
    }

    GhostscriptWorkload work_;
    std::unordered_map<std::uint64_t, std::uint64_t> decoded_;
    std::set<QPDFObjGen> fonts_seen_;
    std::uint64_t direct_fonts_ = 0;
};

}  // namespace

GhostscriptWorkload measure_ghostscript_workload(QPDF& document) {
    WorkloadCounter counter;
    std::vector<QPDFObjectHandle> pages;
    try {
        // When this throws, the assignment does not happen: the list stays empty, no page is
        // counted, and the counter's untouched figures are returned.
        pages = document.getAllPages();
    } catch (const std::exception&) {
        // No readable page tree: Ghostscript's work cannot be told.
    }
    for (QPDFObjectHandle& page : pages) counter.count_page(QPDFPageObjectHelper(page));
    return counter.result();
}

}  // namespace kavelo::pdf
