/*
 * Unpacks image streams into plain samples and judges soft masks by them. read_image_samples
 * checks the dictionary before it has qpdf decode the stream, and keeps the rows packed as they
 * were stored; sample() picks single values out of them. read_soft_mask builds on both and yields
 * one byte of opacity per sample, which soft_mask_is_opaque then tests. Unsuitable input gives
 * none or false, while a failing filter throws through all of them.
 */
#include "pdf/pdfa/image_samples.hpp"

#include <algorithm>
#include <cmath>
#include <memory>

#include <qpdf/Buffer.hh>

namespace kavelo::pdf {

namespace {

// Larger images are not read: a soft-masked logo or icon is far smaller.
constexpr long long most_samples = 64LL * 1024 * 1024;

bool valid_bits(long long bits) { return bits == 1 || bits == 2 || bits == 4 || bits == 8 || bits == 16; }

}  // namespace

// Does not check its arguments: x, y and component must lie within width, height and components.
unsigned ImageSamples::sample(int x, int y, int component) const {
    const std::size_t index = static_cast<std::size_t>(x) * static_cast<std::size_t>(components) +
                              static_cast<std::size_t>(component);
    const auto* row = reinterpret_cast<const unsigned char*>(data.data()) + static_cast<std::size_t>(y) * row_bytes();
    switch (bits) {
        case 8:
            return row[index];
        case 16:
            return (static_cast<unsigned>(row[2 * index]) << 8) | row[2 * index + 1];
        default: {
            const std::size_t bit = index * static_cast<std::size_t>(bits);
            const unsigned byte = row[bit / 8];
            // The first sample sits in the highest bits. With 2 bits and index 5, bit is 10, so
            // byte 1 is shifted right by 8 - 2 - 2 = 4. Widths of 1, 2 and 4 divide 8, so no
            // sample crosses a byte.
            const unsigned shift = 8 - static_cast<unsigned>(bits) - static_cast<unsigned>(bit % 8);
            return (byte >> shift) & largest();
        }
    }
}

std::optional<ImageSamples> read_image_samples(QPDFObjectHandle image, int components) {
    if (!image.isStream()) return std::nullopt;
    QPDFObjectHandle dictionary = image.getDict();
    QPDFObjectHandle width = dictionary.getKey("/Width");
    QPDFObjectHandle height = dictionary.getKey("/Height");
    QPDFObjectHandle bits = dictionary.getKey("/BitsPerComponent");
    if (!width.isInteger() || !height.isInteger() || !bits.isInteger()) return std::nullopt;
    if (dictionary.getKey("/ImageMask").isBool() && dictionary.getKey("/ImageMask").getBoolValue()) return std::nullopt;
    ImageSamples samples;
    const long long w = width.getIntValue();
    const long long h = height.getIntValue();
    if (w <= 0 || h <= 0 || components <= 0 || !valid_bits(bits.getIntValue())) return std::nullopt;
    // Divided, not multiplied: a hostile size would overflow the product.
    if (w > most_samples / components || h > most_samples / components / w) return std::nullopt;
    // Both sizes are at most most_samples here, so they fit an int.
    samples.width = static_cast<int>(w);
    samples.height = static_cast<int>(h);
    samples.components = components;
    samples.bits = static_cast<int>(bits.getIntValue());
    const std::shared_ptr<Buffer> data = image.getStreamData(qpdf_dl_all);
    // row_bytes() reads the fields set above, so they must be filled first. Surplus data is
    // accepted and cut off below.
    if (data->getSize() < samples.row_bytes() * static_cast<std::size_t>(samples.height)) return std::nullopt;
    samples.data.assign(reinterpret_cast<const char*>(data->getBuffer()),
                        samples.row_bytes() * static_cast<std::size_t>(samples.height));
    return samples;
}

std::optional<ImageSamples> read_soft_mask(QPDFObjectHandle mask) {
    auto stored = read_image_samples(mask, 1);
    if (!stored) return std::nullopt;
    double low = 0;
    double high = 1;
    QPDFObjectHandle decode = mask.getDict().getKey("/Decode");
    if (decode.isArray() && decode.getArrayNItems() >= 2 && decode.getArrayItem(0).isNumber() &&
        decode.getArrayItem(1).isNumber()) {
        low = decode.getArrayItem(0).getNumericValue();
        high = decode.getArrayItem(1).getNumericValue();
    }
    ImageSamples opacity;
    opacity.width = stored->width;
    opacity.height = stored->height;
    opacity.components = 1;
    opacity.bits = 8;
    opacity.data.resize(static_cast<std::size_t>(opacity.width) * static_cast<std::size_t>(opacity.height));
    const double largest = stored->largest();
    std::size_t at = 0;
    for (int y = 0; y < stored->height; ++y) {
        for (int x = 0; x < stored->width; ++x) {
            // With Decode [1 0], a stored 255 of 8 bits gives 1 + 1 * (0 - 1) = 0, fully
            // transparent. The clamp keeps a Decode beyond 0 to 1 from overflowing the byte.
            const double value = low + stored->sample(x, y, 0) / largest * (high - low);
            opacity.data[at++] = static_cast<char>(static_cast<unsigned char>(std::lround(std::clamp(value, 0.0, 1.0) * 255)));
        }
    }
    return opacity;
}

bool soft_mask_is_opaque(QPDFObjectHandle mask) {
    auto opacity = read_soft_mask(mask);
    if (!opacity) return false;
    // Compared as unsigned, since a char holding 255 may read as -1.
    return std::all_of(opacity->data.begin(), opacity->data.end(),
                       [](char value) { return static_cast<unsigned char>(value) == 255; });
}

}  // namespace kavelo::pdf
