// Joins PDF/A-1b files that Ghostscript wrote for consecutive page ranges
// into one PDF/A-1b file.
#pragma once

#include <cstddef>
#include <filesystem>
#include <memory>

#include "lib/result.hpp"

namespace kavelo::pdf {

// Takes the parts as their conversions finish, in any order, and copies
// each one's pages at once, so that only the last part and the writing are
// left when the last conversion ends. The joined file is the first part as
// it is (its catalog with the output intent and the XMP metadata, its
// document information, which agree with each other) with the pages of
// every further part appended in order, each with the objects it uses
// (fonts are embedded once per part). References to pages of another part
// become null (Ghostscript keeps no links in PDF/A-1b output anyway). It is
// written as PDF/A-1 requires: no object streams, a classic cross-reference
// table, an end-of-line before every "endstream"; stream data are copied as
// they are. Errors are qpdf's description. One thread at a time.
class PdfaPartJoiner {
public:
    explicit PdfaPartJoiner(std::size_t part_count);
    ~PdfaPartJoiner();
    PdfaPartJoiner(const PdfaPartJoiner&) = delete;
    PdfaPartJoiner& operator=(const PdfaPartJoiner&) = delete;

    // Reads part number `index` (from 0) from its finished file; the file
    // may be removed afterwards.
    Status add(std::size_t index, const std::filesystem::path& part);
    // Writes the joined file once every part has been added.
    Status write(const std::filesystem::path& output);

private:
    struct Parts;
    std::unique_ptr<Parts> parts_;
};

}  // namespace kavelo::pdf
