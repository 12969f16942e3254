// Whether pages look alike: Ghostscript renders them, and the renderings
// are compared pixel by pixel.
#pragma once

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "lib/result.hpp"

namespace kavelo::pdf {

// Judges a PDF whose pages come in pairs (the page as it is, then the page
// changed): for every pair, whether the two look alike.
using LookCheck = std::function<Result<std::vector<bool>>(const std::string& pairs_pdf, std::size_t pairs)>;

// The resolution of the renderings, in dots per inch.
inline constexpr int look_resolution = 150;

// How far a colour component of one rendering's pixel may lie from the
// other's (of 255) for the two to look alike. Measured on the soft-masked
// images of LibreOffice, ReportLab, cairo and htmldoc against their
// composites: no component moved at all once edges may lie one pixel off.
inline constexpr int look_tolerance = 4;

struct Renderer {
    std::filesystem::path program;
    std::vector<std::pair<std::string, std::string>> environment;
    // A folder for the PDF and its renderings; they are removed again.
    std::filesystem::path folder;
    std::chrono::milliseconds time_limit{0};
};

// For every pair of pages of the PDF (pages 1 and 2, 3 and 4, …): whether
// their renderings at look_resolution, without image interpolation, agree
// (renderings_agree with look_tolerance). The error is a detail for a
// German sentence.
Result<std::vector<bool>> pairs_look_alike(const Renderer& renderer, const std::string& pdf, std::size_t pairs);

// Whether two binary PPM images (P6, 8 bits) of the same size agree: every
// pixel of each has one in the other, at the same place or one pixel
// beside it, whose components lie within the tolerance (Ghostscript places
// the edges of an image with a soft mask one pixel off those of the same
// image without it). False when either cannot be read.
bool renderings_agree(std::string_view first, std::string_view second, int tolerance);

}  // namespace kavelo::pdf
