/*
 * Paints soft-masked images onto white and puts the opaque results in place of the originals on
 * pages that still look the same afterwards. A page's candidates come from
 * soft_masked_images_on_paper; composited_on_white turns each into a new 8-bit image, with
 * colour_model telling it how samples become colours. The new images first go into copies of the
 * page's resources. Pairs of test pages, before and after, are then written to a PDF in memory for
 * look_alike to compare, and a page gets its changed resources after its own pair has passed.
 */
#include "pdf/pdfa/image_flattening.hpp"

#include <algorithm>
#include <cmath>
#include <exception>
#include <map>
#include <memory>

#include <qpdf/Buffer.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include "pdf/pdfa/image_samples.hpp"
#include "pdf/pdfa/paper_images.hpp"

namespace kavelo::pdf {

namespace {

// How an image's samples become colours.
struct ColourModel {
    // Components of a colour (of the palette's space for an indexed image).
    int components = 0;
    // CMYK: white is no ink.
    bool subtractive = false;
    // The colour space of the composite.
    QPDFObjectHandle space;
    // An indexed image: its palette, `components` bytes per entry.
    std::optional<std::string> palette;
};

// Accepts the device, CalGray, CalRGB and ICCBased spaces, whose samples can be blended with white
// component by component. Anything else, such as Lab or Separation, gives no model, and the image
// keeps its soft mask.
std::optional<ColourModel> direct_model(QPDFObjectHandle space) {
    ColourModel model;
    model.space = space;
    if (space.isNameAndEquals("/DeviceGray")) {
        model.components = 1;
    } else if (space.isNameAndEquals("/DeviceRGB")) {
        model.components = 3;
    } else if (space.isNameAndEquals("/DeviceCMYK")) {
        model.components = 4;
    } else if (space.isArray() && space.getArrayNItems() == 2) {
        QPDFObjectHandle family = space.getArrayItem(0);
        QPDFObjectHandle parameters = space.getArrayItem(1);
        if (family.isNameAndEquals("/CalGray")) {
            model.components = 1;
        } else if (family.isNameAndEquals("/CalRGB")) {
            model.components = 3;
        } else if (family.isNameAndEquals("/ICCBased") && parameters.isStream() &&
                   parameters.getDict().getKey("/N").isInteger()) {
            // Checked as a 64-bit number before the cast, so that a huge /N cannot shrink into an
            // accepted count.
            const long long n = parameters.getDict().getKey("/N").getIntValue();
            if (n != 1 && n != 3 && n != 4) return std::nullopt;
            model.components = static_cast<int>(n);
        } else {
            return std::nullopt;
        }
    } else {
        return std::nullopt;
    }
    model.subtractive = model.components == 4;
    return model;
}

// For an indexed space the model describes the base space, since blended colours need not be in
// the palette. An indexed base is itself refused, because direct_model knows no array of four
// items.
std::optional<ColourModel> colour_model(QPDFObjectHandle space) {
    if (!space.isArray() || space.getArrayNItems() != 4 || !space.getArrayItem(0).isNameAndEquals("/Indexed")) {
        return direct_model(space);
    }
    auto model = direct_model(space.getArrayItem(1));
    QPDFObjectHandle highest = space.getArrayItem(2);
    QPDFObjectHandle lookup = space.getArrayItem(3);
    if (!model || !highest.isInteger() || highest.getIntValue() < 0 || highest.getIntValue() > 255) return std::nullopt;
    std::string palette;
    if (lookup.isString()) {
        palette = lookup.getStringValue();
    } else if (lookup.isStream()) {
        // Throws when the stream's filters cannot be decoded; the caller's handler for the page
        // catches that.
        const std::shared_ptr<Buffer> data = lookup.getStreamData(qpdf_dl_all);
        palette.assign(reinterpret_cast<const char*>(data->getBuffer()), data->getSize());
    } else {
        return std::nullopt;
    }
    // A highest index of 255 over RGB needs 256 * 3 = 768 bytes. A longer table is accepted, a
    // shorter one refused.
    const std::size_t needed = static_cast<std::size_t>(highest.getIntValue() + 1) * model->components;
    if (palette.size() < needed) return std::nullopt;
    model->palette = std::move(palette);
    return model;
}

unsigned char byte_of(double value) {
    return static_cast<unsigned char>(std::lround(std::clamp(value, 0.0, 1.0) * 255));
}

}  // namespace

// Builds a new stream in the document and leaves the image itself untouched. Returns nothing where
// the image cannot be composited, and may also throw on data that cannot be read.
std::optional<QPDFObjectHandle> composited_on_white(QPDF& document, QPDFObjectHandle image) {
    if (!image.isStream()) return std::nullopt;
    QPDFObjectHandle dictionary = image.getDict();
    QPDFObjectHandle mask = dictionary.getKey("/SMask");
    // The blending below reads samples as running from 0 to the largest value, which an image's
    // own /Decode array would change.
    if (!mask.isStream() || dictionary.hasKey("/Decode")) return std::nullopt;
    auto model = colour_model(dictionary.getKey("/ColorSpace"));
    if (!model) return std::nullopt;
    // An indexed image has one component per sample, the palette index, however many its colours
    // have.
    auto samples = read_image_samples(image, model->palette ? 1 : model->components);
    auto opacity = read_soft_mask(mask);
    if (!samples || !opacity) return std::nullopt;

    std::vector<double> matte;
    QPDFObjectHandle matte_array = mask.getDict().getKey("/Matte");
    if (matte_array.isArray()) {
        // The matte is read per component in the loop, so its length has to match that of the
        // colour.
        if (model->palette || matte_array.getArrayNItems() != model->components) return std::nullopt;
        for (QPDFObjectHandle value : matte_array.aitems()) {
            if (!value.isNumber()) return std::nullopt;
            matte.push_back(value.getNumericValue());
        }
    }

    // The finer of the two grids, so that neither loses detail.
    const bool mask_finer = opacity->width >= samples->width && opacity->height >= samples->height;
    // An image of 100 x 50 with a mask of 200 x 100 gives 200 x 100. The mask has to be at least
    // as large in both directions; otherwise the image's grid is used.
    const int width = mask_finer ? opacity->width : samples->width;
    const int height = mask_finer ? opacity->height : samples->height;
    const double largest = samples->largest();
    const int components = model->components;
    std::string composite(static_cast<std::size_t>(width) * height * components, '\0');
    std::size_t at = 0;
    std::vector<double> colour(static_cast<std::size_t>(components));
    for (int y = 0; y < height; ++y) {
        // Nearest sample, rounded down: row 3 of 4 over an image of 2 rows reads row 3 * 2 / 4 =
        // 1. As y stays below height, the result stays inside the source; the 64-bit product
        // cannot overflow.
        const int image_y = static_cast<int>(static_cast<long long>(y) * samples->height / height);
        const int mask_y = static_cast<int>(static_cast<long long>(y) * opacity->height / height);
        for (int x = 0; x < width; ++x) {
            const int image_x = static_cast<int>(static_cast<long long>(x) * samples->width / width);
            const int mask_x = static_cast<int>(static_cast<long long>(x) * opacity->width / width);
            const double alpha = opacity->sample(mask_x, mask_y, 0) / 255.0;
            if (model->palette) {
                const unsigned index = samples->sample(image_x, image_y, 0);
                // colour_model guarantees at least one full entry, so the subtraction cannot wrap.
                // An index past the end of the palette takes its last entry.
                const std::size_t highest = model->palette->size() / components - 1;
                const std::size_t entry = std::min<std::size_t>(index, highest) * components;
                for (int c = 0; c < components; ++c) {
                    colour[c] = static_cast<unsigned char>((*model->palette)[entry + c]) / 255.0;
                }
            } else {
                for (int c = 0; c < components; ++c) colour[c] = samples->sample(image_x, image_y, c) / largest;
            }
            for (int c = 0; c < components; ++c) {
                // With a matte of 0, a stored 0.25 at alpha 0.5 is first restored to 0.5, then
                // blended to 0.5 * 0.5 + 0.5 * 1 = 0.75, byte 191. At alpha 0 the division is
                // skipped, and the result is plain white whatever the colour.
                double value = colour[c];
                // A matted image holds its colours premultiplied with the
                // matte colour.
                if (!matte.empty() && alpha > 0) value = matte[c] + (value - matte[c]) / alpha;
                const double white = model->subtractive ? 0.0 : 1.0;
                composite[at++] = static_cast<char>(byte_of(alpha * value + (1 - alpha) * white));
            }
        }
    }

    QPDFObjectHandle flat = QPDFObjectHandle::newStream(&document, composite);
    QPDFObjectHandle flat_dictionary = flat.getDict();
    flat_dictionary.replaceKey("/Type", QPDFObjectHandle::newName("/XObject"));
    flat_dictionary.replaceKey("/Subtype", QPDFObjectHandle::newName("/Image"));
    flat_dictionary.replaceKey("/Width", QPDFObjectHandle::newInteger(width));
    flat_dictionary.replaceKey("/Height", QPDFObjectHandle::newInteger(height));
    // The base space for an indexed image, as the composite holds colours and no indexes. No
    // /SMask is set, which is what makes the result opaque.
    flat_dictionary.replaceKey("/ColorSpace", model->space);
    flat_dictionary.replaceKey("/BitsPerComponent", QPDFObjectHandle::newInteger(8));
    for (const char* key : {"/Interpolate", "/Intent"}) {
        if (dictionary.hasKey(key)) flat_dictionary.replaceKey(key, dictionary.getKey(key));
    }
    return flat;
}

namespace {

// A page dictionary of its own for the look check: the page's content and
// group with the given resources, cut to the area (only there can the
// composites change anything), nothing that links to other pages.
QPDFObjectHandle look_page(QPDF& document, QPDFPageObjectHelper& page, QPDFObjectHandle resources, const Box& area) {
    QPDFObjectHandle copy = QPDFObjectHandle::newDictionary();
    copy.replaceKey("/Type", QPDFObjectHandle::newName("/Page"));
    copy.replaceKey("/MediaBox", QPDFObjectHandle::newFromRectangle({area.x0, area.y0, area.x1, area.y1}));
    // These entries are not inherited from the page tree, so reading the page's own dictionary is
    // enough. The content is shared with the real page and keeps its coordinates; the smaller
    // MediaBox just cuts it.
    for (const char* key : {"/Group", "/UserUnit", "/Contents"}) {
        QPDFObjectHandle value = page.getObjectHandle().getKey(key);
        if (!value.isNull()) copy.replaceKey(key, value);
    }
    copy.replaceKey("/Resources", resources);
    return document.makeIndirectObject(copy);
}

// A proposed change, held back until its verdict is known. Its position in the list ties it to its
// pair of test pages and to its verdict.
struct PageChange {
    QPDFPageObjectHelper page;
    QPDFObjectHandle resources;
    // Where the changed images lie, with a margin of two points.
    Box area;
};

bool names_a_soft_masked_image(QPDFObjectHandle objects) {
    for (auto& [name, object] : objects.ditems()) {
        if (object.isStream() && object.getDict().getKey("/Subtype").isNameAndEquals("/Image") &&
            object.getDict().getKey("/SMask").isStream()) {
            return true;
        }
    }
    return false;
}

}  // namespace

// The report counts pages, not images: accepted ones in pages, rejected ones in refused. A page
// that drops out before the comparison is counted in neither.
FlatteningReport flatten_soft_masked_images(QPDF& document, const LookCheck& look_alike) {
    FlatteningReport report;
    std::vector<QPDFPageObjectHelper> pages = QPDFPageDocumentHelper(document).getAllPages();
    // Each image is composited once, however many pages draw it.
    std::map<QPDFObjGen, std::optional<QPDFObjectHandle>> composites;
    std::vector<PageChange> changes;
    for (QPDFPageObjectHelper& page : pages) {
        try {
            QPDFObjectHandle resources = page.getAttribute("/Resources", false);
            QPDFObjectHandle objects = resources.isDictionary() ? resources.getKey("/XObject") : QPDFObjectHandle::newNull();
            // Only the page's own images with a soft mask are flattened: a
            // page without one needs no reading of its content.
            if (!objects.isDictionary() || !names_a_soft_masked_image(objects)) continue;
            const std::vector<PaperImage> images = soft_masked_images_on_paper(page);
            if (images.empty()) continue;
            // The original dictionary may be shared with other pages and is still needed for the
            // "before" page, so the replacements go into a copy.
            QPDFObjectHandle changed_objects = objects.shallowCopy();
            Box area;
            for (const PaperImage& drawn : images) {
                QPDFObjectHandle image = objects.getKey(drawn.name);
                if (!image.isIndirect()) continue;
                // The entry exists before compositing starts. If that throws, this page is given
                // up and the entry stays empty, so later pages skip the image without trying
                // again.
                auto [entry, added] = composites.try_emplace(image.getObjGen());
                if (added) entry->second = composited_on_white(document, image);
                // An image that cannot be composited keeps its mask, while the others on the page
                // are still replaced.
                if (!entry->second) continue;
                changed_objects.replaceKey(drawn.name, *entry->second);
                area.add(drawn.area);
            }
            if (area.empty()) continue;
            area.grow(2);
            // A form without resources of its own draws with the page's,
            // wherever it lies: then the whole page is compared.
            for (auto& [name, object] : objects.ditems()) {
                if (object.isStream() && object.getDict().getKey("/Subtype").isNameAndEquals("/Form") &&
                    !object.getDict().getKey("/Resources").isDictionary()) {
                    const QPDFObjectHandle::Rectangle box = page.getMediaBox().getArrayAsRectangle();
                    area = Box::of(Matrix{}, box.llx, box.lly, box.urx, box.ury);
                    break;
                }
            }
            QPDFObjectHandle changed_resources = resources.shallowCopy();
            changed_resources.replaceKey("/XObject", changed_objects);
            changes.push_back({page, changed_resources, area});
        } catch (const std::exception&) {
            // Content or an image that cannot be read: the page stays as it is.
        }
    }
    if (changes.empty()) return report;

    std::string pairs_pdf;
    try {
        QPDF pairs;
        pairs.emptyPDF();
        QPDFPageDocumentHelper pair_pages(pairs);
        for (PageChange& change : changes) {
            QPDFObjectHandle before =
                look_page(document, change.page, change.page.getAttribute("/Resources", false), change.area);
            QPDFObjectHandle after = look_page(document, change.page, change.resources, change.area);
            // Appended as before, then after: the change at index 2 becomes the fifth and sixth
            // pages. qpdf copies the foreign pages with everything they refer to into the new
            // file.
            pair_pages.addPage(QPDFPageObjectHelper(before), false);
            pair_pages.addPage(QPDFPageObjectHelper(after), false);
        }
        QPDFWriter writer(pairs);
        writer.setOutputMemory();
        writer.setObjectStreamMode(qpdf_o_disable);
        writer.setStreamDataMode(qpdf_s_preserve);
        writer.write();
        const std::shared_ptr<Buffer> written = writer.getBufferSharedPointer();
        pairs_pdf.assign(reinterpret_cast<const char*>(written->getBuffer()), written->getSize());
    } catch (const std::exception&) {
        // Without a file to compare nothing can be confirmed, so every change is refused and no
        // page is altered.
        report.refused = changes.size();
        return report;
    }
    auto verdicts = look_alike(pairs_pdf, changes.size());
    // Verdicts are matched to changes by index, so a list of another length cannot be used even in
    // part.
    if (!verdicts || verdicts->size() != changes.size()) {
        report.refused = changes.size();
        return report;
    }
    for (std::size_t i = 0; i < changes.size(); ++i) {
        if ((*verdicts)[i]) {
            // Set on the page's own dictionary, where it overrides resources inherited from the
            // page tree without affecting sibling pages.
            changes[i].page.getObjectHandle().replaceKey("/Resources", changes[i].resources);
            ++report.pages;
        } else {
            ++report.refused;
        }
    }
    return report;
}

}  // namespace kavelo::pdf
