// The samples of an image XObject, decoded from its filters. C++17 (its
// source includes qpdf).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include <qpdf/QPDFObjectHandle.hh>

namespace kavelo::pdf {

// Rows of width × components samples of `bits` bits each, every row
// starting on a byte.
struct ImageSamples {
    int width = 0;
    int height = 0;
    int components = 0;
    int bits = 0;
    std::string data;

    std::size_t row_bytes() const {
        return (static_cast<std::size_t>(width) * static_cast<std::size_t>(components) * static_cast<std::size_t>(bits) +
                7) / 8;
    }
    // The sample as stored, from 0 to 2^bits − 1.
    unsigned sample(int x, int y, int component) const;
    unsigned largest() const { return (1u << bits) - 1u; }
};

// The image's samples with the given number of components; none when its
// dictionary does not describe such an image (size, bits of 1, 2, 4, 8 or
// 16) or its data is shorter than the size asks for. Throws what qpdf
// throws when a filter cannot be decoded.
std::optional<ImageSamples> read_image_samples(QPDFObjectHandle image, int components);

// A soft mask's opacity at every sample, from 0 to 255, with its Decode
// array; none as read_image_samples.
std::optional<ImageSamples> read_soft_mask(QPDFObjectHandle mask);

// Whether every sample of the soft mask means full opacity. False when it
// cannot be read; throws as read_image_samples.
bool soft_mask_is_opaque(QPDFObjectHandle mask);

}  // namespace kavelo::pdf
