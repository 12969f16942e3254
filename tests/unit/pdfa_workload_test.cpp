// What the time limit weighs: the work a PDF gives Ghostscript, counted from
// the document.
#include <gtest/gtest.h>
#include <zlib.h>

#include <string>

#include "pdf/pdf_source.hpp"
#include "pdf/pdfa/ghostscript_workload.hpp"
#include "pdf_fixture.hpp"
#include "test_folder.hpp"

using namespace kavelo;
using kavelo::testing::hand_made_pdf;
using kavelo::testing::TestFolder;

namespace {

std::string stream(const std::string& dictionary_entries, const std::string& data) {
    return "<< " + dictionary_entries + " /Length " + std::to_string(data.size()) + " >>\nstream\n" + data +
           "\nendstream";
}

std::string deflated(const std::string& data) {
    uLongf size = compressBound(data.size());
    std::string out(size, '\0');
    compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(data.data()), data.size(), 9);
    out.resize(size);
    return out;
}

}  // namespace

// Worked out by hand:
// page 1 (content of 30 bytes) draws the form 7 (20 bytes) twice under two
// names (counted once) and an RGB image of 10 x 20 (600 samples) and a grey
// JPEG of 4 x 5 (20 samples, passed through), in font 9;
// page 2 (40 bytes) draws the same form (20) with a graphics state of alpha
// 0.5 and the font 9 again: a picture of 72 x 144 pt, 300 x 600 pixels at
// 300 dpi, its 60 content bytes composited;
// page 3's content is 1000 bytes stored with Flate; its annotation draws an
// appearance of 15 bytes with an alpha of 0.5 (a picture of 30 x 30 pixels,
// 1015 content bytes) and names a font held directly (a second font);
// page 4 draws an image of 2 x 3 with a soft mask of 2 x 3 (6 + 6 samples):
// a picture of 100 x 100 pt, (1250 / 3)^2 = 173611.1 pixels (counted as
// 173611), 15 bytes.
TEST(GhostscriptWorkload, ContentImagesPicturesAndFontsAsGhostscriptMeetsThem) {
    TestFolder folder;
    const std::string page = "<< /Type /Page /Parent 2 0 R ";
    const std::string thousand(1000, 'a');
    const std::string pdf = hand_made_pdf({
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R 4 0 R 5 0 R 6 0 R] /Count 4 /MediaBox [0 0 72 144] >>",
        page + "/Contents 10 0 R /Resources << /XObject << /Fa 7 0 R /Fb 7 0 R /Im 8 0 R /Jp 13 0 R >> "
               "/Font << /F1 9 0 R >> >> >>",
        page + "/Contents 11 0 R /Resources << /XObject << /Fa 7 0 R >> /Font << /F1 9 0 R >> "
               "/ExtGState << /G1 << /ca 0.5 >> >> >> >>",
        page + "/MediaBox [0 0 7.2 7.2] /Contents 12 0 R /Annots [14 0 R] >>",
        page + "/MediaBox [0 0 100 100] /Contents 16 0 R /Resources << /XObject << /Im 17 0 R >> >> >>",
        stream("/Type /XObject /Subtype /Form /BBox [0 0 10 10]", std::string(20, ' ')),
        stream("/Type /XObject /Subtype /Image /Width 10 /Height 20 /ColorSpace /DeviceRGB /BitsPerComponent 8",
               std::string(600, 'x')),
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
        stream("", std::string(30, ' ')),
        stream("", std::string(40, ' ')),
        stream("/Filter /FlateDecode", deflated(thousand)),
        stream("/Type /XObject /Subtype /Image /Width 4 /Height 5 /ColorSpace /DeviceGray /BitsPerComponent 8 "
               "/Filter /DCTDecode",
               "jpeg"),
        "<< /Type /Annot /Subtype /Stamp /Rect [0 0 5 5] /CA 0.5 /AP << /N 15 0 R >> >>",
        stream("/Type /XObject /Subtype /Form /BBox [0 0 5 5] /Resources << /Font << /F2 << /Type /Font "
               "/Subtype /Type1 /BaseFont /Courier >> >> >>",
               std::string(15, ' ')),
        stream("", std::string(15, ' ')),
        stream("/Type /XObject /Subtype /Image /Width 2 /Height 3 /ColorSpace /DeviceGray /BitsPerComponent 8 "
               "/SMask 18 0 R",
               std::string(6, 'x')),
        stream("/Type /XObject /Subtype /Image /Width 2 /Height 3 /ColorSpace /DeviceGray /BitsPerComponent 8",
               std::string(6, 'x')),
    });
    auto document = pdf::open_document_file(folder.write("arbeit.pdf", pdf));
    ASSERT_TRUE(document) << document.error().message;
    GhostscriptWorkload expected;
    expected.pages = 4;
    expected.content_bytes = (30 + 20) + (40 + 20) + (1000 + 15) + 15;
    expected.image_samples = 600 + 6 + 6;
    expected.passed_through_image_samples = 20;
    expected.picture_pixels = 300 * 600 + 30 * 30 + 173611;
    expected.picture_content_bytes = (40 + 20) + (1000 + 15) + 15;
    expected.picture_image_samples = 6 + 6;
    expected.fonts = 2;
    const GhostscriptWorkload found = pdf::measure_ghostscript_workload(**document);
    EXPECT_EQ(found.pages, expected.pages);
    EXPECT_EQ(found.content_bytes, expected.content_bytes);
    EXPECT_EQ(found.image_samples, expected.image_samples);
    EXPECT_EQ(found.passed_through_image_samples, expected.passed_through_image_samples);
    EXPECT_EQ(found.picture_pixels, expected.picture_pixels);
    EXPECT_EQ(found.picture_content_bytes, expected.picture_content_bytes);
    EXPECT_EQ(found.picture_image_samples, expected.picture_image_samples);
    EXPECT_EQ(found.fonts, expected.fonts);
    EXPECT_EQ(found, expected);
}

// Forms that draw each other in a ring, and a chain of 5000 forms: every
// form counts once per page, and no depth ends the count.
TEST(GhostscriptWorkload, FormsInARingAndDeepChainsAreCountedOnce) {
    TestFolder folder;
    std::vector<std::string> objects = {
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 10 10] /Contents 4 0 R "
        "/Resources << /XObject << /X 5 0 R >> >> >>",
        stream("", "/X Do"),
    };
    constexpr int chain = 5000;
    for (int i = 0; i < chain; ++i) {
        const int next = i + 1 < chain ? 5 + i + 1 : 5;  // the last draws the first again
        objects.push_back(stream("/Type /XObject /Subtype /Form /BBox [0 0 10 10] /Resources << /XObject << /X " +
                                     std::to_string(next) + " 0 R >> >>",
                                 "/X Do"));
    }
    auto document = pdf::open_document_file(folder.write("ring.pdf", hand_made_pdf(objects)));
    ASSERT_TRUE(document) << document.error().message;
    const GhostscriptWorkload found = pdf::measure_ghostscript_workload(**document);
    EXPECT_EQ(found.content_bytes, 5u + 5u * chain);
}
