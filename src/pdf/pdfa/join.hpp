// Joins the PDF/A-1b files that Ghostscript wrote for consecutive page
// ranges of one document, and for the document's frame
// (pdf/pdfa/document_frame.hpp), into one PDF/A-1b file.
#pragma once

#include <cstddef>
#include <filesystem>
#include <memory>
#include <vector>

#include "lib/result.hpp"

namespace kavelo::pdf {

// Takes the parts as their conversions finish, in any order, and copies
// each one's pages at once, so that only the last part and the writing are
// left when the last conversion ends. The joined file is the converted
// frame (its catalog with the output intent, the XMP metadata and what one
// Ghostscript run keeps of the document's own catalog, such as bookmarks
// and page labels, and its document information) with the pages of the
// parts in order in place of the frame's blank pages: every reference to
// the frame's n-th page (a bookmark's destination) names the joined file's
// n-th page. References from a part to pages of another part become null
// (Ghostscript keeps no links in PDF/A-1b output anyway). Objects that the
// parts hold alike (font programs, colour profiles, images) are stored once
// (pdf/pdfa/equal_objects.hpp). It is written as PDF/A-1 requires: no
// object streams, a classic cross-reference table, an end-of-line before
// every "endstream"; stream data are copied as they are.
//
// Every file is read from disk as it is needed, never held in memory whole:
// the files must stay until the joined file has been written. A part or
// frame whose page count is not the one expected is refused. Errors are
// qpdf's description or a phrase that names the part. One thread at a time.
class PdfaPartJoiner {
public:
    // Where the frame comes from: a file of its own (set_frame), or the
    // first part, for a document without data of its own (as after the
    // program's own merge), whose first range Ghostscript gives what one run
    // gives the whole file.
    enum class FrameSource { own_file, first_part };

    // part_pages: how many pages each part holds, in page order.
    explicit PdfaPartJoiner(std::vector<std::size_t> part_pages, FrameSource frame = FrameSource::own_file);
    ~PdfaPartJoiner();
    PdfaPartJoiner(const PdfaPartJoiner&) = delete;
    PdfaPartJoiner& operator=(const PdfaPartJoiner&) = delete;

    // Reads the converted frame, which holds the document's first
    // frame_pages pages (at most all of them).
    Status set_frame(const std::filesystem::path& frame, std::size_t frame_pages);
    // Reads part number `index` (from 0) from its finished file.
    Status add(std::size_t index, const std::filesystem::path& part);
    // Writes the joined file once the frame and every part have been read.
    Status write(const std::filesystem::path& output);

private:
    struct Parts;
    std::unique_ptr<Parts> parts_;
};

}  // namespace kavelo::pdf
