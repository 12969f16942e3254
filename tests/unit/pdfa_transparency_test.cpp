// Pages with transparency in the PDF/A-1b conversion: what asks for
// transparency without changing the look goes, soft-masked images on empty
// paper become opaque where the renderings agree, and pages that stay
// pictures keep their text invisibly. Expected samples are worked out by
// hand from the images' colours and the masks' opacity.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <qpdf/Buffer.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>

#include "lib/ghostscript.hpp"
#include "pdf/pdfa/conversion.hpp"
#include "pdf/pdfa/idle_transparency.hpp"
#include "pdf/pdfa/image_flattening.hpp"
#include "pdf/pdfa/page_look.hpp"
#include "pdf/pdfa/paper_images.hpp"
#include "pdf/pdfa/pictured_page_text.hpp"
#include "pdf/pdfa/text_only_copy.hpp"
#include "pdf_fixture.hpp"
#include "pdf_tools.hpp"
#include "scoped_env.hpp"
#include "test_folder.hpp"

using namespace kavelo;
using kavelo::testing::hand_made_pdf;
using kavelo::testing::helvetica;
using kavelo::testing::tool_output;
namespace fs = std::filesystem;

namespace {

std::string stream(const std::string& dictionary, const std::string& data) {
    return "<< " + dictionary + " /Length " + std::to_string(data.size()) + " >>\nstream\n" + data + "\nendstream";
}

std::string bytes(std::initializer_list<int> values) {
    std::string data;
    for (const int value : values) data += static_cast<char>(value);
    return data;
}

// A document read from bytes that it keeps (qpdf reads them as long as the
// document lives).
struct OpenedPdf {
    std::string bytes;
    QPDF document;
};

std::shared_ptr<QPDF> open_pdf(std::string pdf) {
    auto opened = std::make_shared<OpenedPdf>();
    opened->bytes = std::move(pdf);
    opened->document.processMemoryFile("test", opened->bytes.data(), opened->bytes.size());
    return std::shared_ptr<QPDF>(opened, &opened->document);
}

std::string samples_of(QPDFObjectHandle image) {
    const std::shared_ptr<Buffer> data = image.getStreamData(qpdf_dl_all);
    return std::string(reinterpret_cast<const char*>(data->getBuffer()), data->getSize());
}

// A one-page PDF whose page draws the content with the given resources
// (objects from 5 on follow).
std::string page_pdf(const std::string& resources, const std::string& content,
                     const std::vector<std::string>& more_objects = {}) {
    std::vector<std::string> objects = {
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Resources " + resources + " /Contents 4 0 R >>",
        stream("", content),
    };
    objects.insert(objects.end(), more_objects.begin(), more_objects.end());
    return hand_made_pdf(objects);
}

std::string image_dictionary(int width, int height, const std::string& space, int bits = 8) {
    return "/Type /XObject /Subtype /Image /Width " + std::to_string(width) + " /Height " + std::to_string(height) +
           " /ColorSpace " + space + " /BitsPerComponent " + std::to_string(bits);
}

}  // namespace

// Objects 5 to 8: images whose masks are opaque everywhere (plain, and with
// Decode [1 0] over samples of 0) or not (one sample of 254); 9 to 12:
// forms with transparency groups around opaque drawing, around a half
// transparent graphics state, around the opaque form 9, and around the
// image with the real mask.
TEST(IdleTransparency, OpaqueMasksAndGroupsAroundOpaqueDrawingGo) {
    const std::string resources = "<< /XObject << /A 5 0 R /B 6 0 R /C 7 0 R >> >>";
    const std::string group = "/Group << /S /Transparency /CS /DeviceRGB >>";
    const std::string form = "/Type /XObject /Subtype /Form /BBox [0 0 100 100] " + group;
    auto document = open_pdf(page_pdf(resources, "/A Do", {
        stream(image_dictionary(2, 1, "/DeviceGray") + " /SMask 8 0 R", bytes({0, 0})),
        stream(image_dictionary(2, 1, "/DeviceGray") + " /SMask 13 0 R", bytes({0, 0})),
        stream(image_dictionary(2, 1, "/DeviceGray") + " /SMask 14 0 R", bytes({0, 0})),
        stream(image_dictionary(2, 1, "/DeviceGray"), bytes({255, 255})),
        stream(form + " /Resources << >>", "0 0 1 rg 0 0 50 50 re f"),
        stream(form + " /Resources << /ExtGState << /H << /ca 0.5 >> >> >>", "/H gs 0 0 50 50 re f"),
        stream(form + " /Resources << /XObject << /F 9 0 R >> >>", "/F Do"),
        stream(form + " /Resources << /XObject << /I 6 0 R >> >>", "/I Do"),
        stream(image_dictionary(2, 1, "/DeviceGray"), bytes({255, 254})),
        stream(image_dictionary(2, 1, "/DeviceGray") + " /Decode [1 0]", bytes({0, 0})),
    }));
    const pdf::IdleTransparencyReport report = pdf::remove_idle_transparency(*document);
    EXPECT_EQ(report.opaque_soft_masks, 2u);
    EXPECT_EQ(report.opaque_groups, 2u);
    const auto has = [&](int object, const char* key) { return document->getObjectByID(object, 0).getDict().hasKey(key); };
    EXPECT_FALSE(has(5, "/SMask"));
    EXPECT_TRUE(has(6, "/SMask"));
    EXPECT_FALSE(has(7, "/SMask"));
    EXPECT_FALSE(has(9, "/Group"));
    EXPECT_TRUE(has(10, "/Group"));
    EXPECT_FALSE(has(11, "/Group"));
    EXPECT_TRUE(has(12, "/Group"));
}

// Groups that matter from outside stay: form 5 is drawn at half opacity
// (its overlapping squares are blended once, as one), form 6 draws form 7
// under that opacity, form 8 is the group of a soft mask, and form 9 is the
// appearance of an annotation of half opacity; form 10, drawn only from
// resources without transparency, loses its group.
TEST(IdleTransparency, GroupsDrawnWithTransparencyFromOutsideStay) {
    const std::string group = "/Group << /S /Transparency /CS /DeviceRGB >>";
    const std::string form = "/Type /XObject /Subtype /Form /BBox [0 0 100 100] " + group;
    const std::string squares = "0 0 1 rg 0 0 50 50 re f 1 0 0 rg 25 25 50 50 re f";
    const std::string resources =
        "<< /ExtGState << /H << /ca 0.5 >> /M << /SMask << /S /Luminosity /G 8 0 R >> >> >> "
        "/XObject << /A 5 0 R /B 6 0 R >> >>";
    // Page 3 has the annotation (11); page 13 draws form 10 alone.
    auto document = open_pdf(hand_made_pdf({
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R 13 0 R] /Count 2 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Resources " + resources +
            " /Contents 4 0 R /Annots [11 0 R] >>",
        stream("", "q /H gs /A Do /B Do Q"),
        stream(form + " /Resources << >>", squares),
        stream(form + " /Resources << /XObject << /C 7 0 R >> >>", "/C Do"),
        stream(form + " /Resources << >>", squares),
        stream(form + " /Resources << >>", "0.5 g 0 0 100 100 re f"),
        stream(form + " /Resources << >>", squares),
        stream(form + " /Resources << >>", squares),
        "<< /Type /Annot /Subtype /Square /Rect [0 0 100 100] /CA 0.5 /AP << /N 9 0 R >> >>",
        stream("", "/D Do"),
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Resources << /XObject << /D 10 0 R >> >> "
        "/Contents 12 0 R >>",
    }));

    const pdf::IdleTransparencyReport report = pdf::remove_idle_transparency(*document);
    const auto has_group = [&](int object) { return document->getObjectByID(object, 0).getDict().hasKey("/Group"); };
    EXPECT_TRUE(has_group(5));
    EXPECT_TRUE(has_group(6));
    EXPECT_TRUE(has_group(7));
    EXPECT_TRUE(has_group(8));
    EXPECT_TRUE(has_group(9));
    EXPECT_FALSE(has_group(10));
    EXPECT_EQ(report.opaque_groups, 1u);
}

// Patterns that each name the next one twice, 30 deep: each is judged once
// (judged along every path, the walk would take 2^30 steps).
TEST(IdleTransparency, SharedPatternsAreJudgedOnce) {
    const std::string group = "/Group << /S /Transparency /CS /DeviceRGB >>";
    const auto pattern_names = [](int next) {
        const std::string ref = std::to_string(next) + " 0 R";
        return "/Resources << /Pattern << /A " + ref + " /B " + ref + " >> >>";
    };
    std::vector<std::string> objects = {
        stream("/Type /XObject /Subtype /Form /BBox [0 0 100 100] " + group + " " + pattern_names(6),
               "/Pattern cs /A scn 0 0 50 50 re f"),
    };
    const std::string tiling = "/PatternType 1 /PaintType 1 /TilingType 1 /BBox [0 0 10 10] /XStep 10 /YStep 10 ";
    for (int object = 6; object < 36; ++object) {
        objects.push_back(stream(tiling + (object < 35 ? pattern_names(object + 1) : "/Resources << >>"),
                                 "/Pattern cs /A scn 0 0 10 10 re f"));
    }
    auto document = open_pdf(page_pdf("<< /XObject << /F 5 0 R >> >>", "/F Do", objects));
    const pdf::IdleTransparencyReport report = pdf::remove_idle_transparency(*document);
    EXPECT_EQ(report.opaque_groups, 1u);
    EXPECT_FALSE(document->getObjectByID(5, 0).getDict().hasKey("/Group"));
}

struct CompositeCase {
    const char* name;
    std::string image;       // dictionary entries
    std::string image_data;
    std::string mask;        // dictionary entries
    std::string mask_data;
    std::string expected;    // samples of the composite; empty: none
    int width;
    int height;
    const char* space;       // the composite's colour space, unparsed
};

class Composite : public ::testing::TestWithParam<CompositeCase> {};

TEST_P(Composite, IsTheImageOverWhitePaper) {
    const CompositeCase& c = GetParam();
    auto document = open_pdf(page_pdf("<< >>", "", {
        stream(c.image + " /SMask 6 0 R", c.image_data),
        stream(c.mask, c.mask_data),
    }));
    auto flat = pdf::composited_on_white(*document, document->getObjectByID(5, 0));
    if (c.expected.empty()) {
        EXPECT_FALSE(flat.has_value());
        return;
    }
    ASSERT_TRUE(flat.has_value());
    QPDFObjectHandle dictionary = flat->getDict();
    EXPECT_EQ(dictionary.getKey("/Width").getIntValue(), c.width);
    EXPECT_EQ(dictionary.getKey("/Height").getIntValue(), c.height);
    EXPECT_EQ(dictionary.getKey("/BitsPerComponent").getIntValue(), 8);
    EXPECT_EQ(dictionary.getKey("/ColorSpace").unparse(), c.space);
    EXPECT_FALSE(dictionary.hasKey("/SMask"));
    EXPECT_EQ(samples_of(*flat), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Composite,
    ::testing::Values(
        // Opaque where the mask is 255, white paper where it is 0.
        CompositeCase{"rgb", image_dictionary(2, 1, "/DeviceRGB"), bytes({10, 20, 30, 200, 100, 50}),
                      image_dictionary(2, 1, "/DeviceGray"), bytes({255, 0}),
                      bytes({10, 20, 30, 255, 255, 255}), 2, 1, "/DeviceRGB"},
        // Black at 128/255 over white: 255 × 127/255 = 127.
        CompositeCase{"half", image_dictionary(1, 1, "/DeviceRGB"), bytes({0, 0, 0}),
                      image_dictionary(1, 1, "/DeviceGray"), bytes({128}), bytes({127, 127, 127}), 1, 1,
                      "/DeviceRGB"},
        // Black grey at 0.2: 0.8 × 255 = 204.
        CompositeCase{"gray", image_dictionary(1, 1, "/DeviceGray"), bytes({0}), image_dictionary(1, 1, "/DeviceGray"),
                      bytes({51}), bytes({204}), 1, 1, "/DeviceGray"},
        // In CMYK white is no ink: full cyan at 0.2 leaves 51.
        CompositeCase{"cmyk", image_dictionary(1, 1, "/DeviceCMYK"), bytes({255, 0, 0, 0}),
                      image_dictionary(1, 1, "/DeviceGray"), bytes({51}), bytes({51, 0, 0, 0}), 1, 1, "/DeviceCMYK"},
        // An indexed image becomes one in its palette's space.
        CompositeCase{"indexed", image_dictionary(2, 1, "[/Indexed /DeviceRGB 1 <FF00000000FF>]"), bytes({1, 0}),
                      image_dictionary(2, 1, "/DeviceGray"), bytes({255, 0}), bytes({0, 0, 255, 255, 255, 255}), 2, 1,
                      "/DeviceRGB"},
        // Decode [1 0]: a sample of 0 is opaque.
        CompositeCase{"inverted mask", image_dictionary(1, 1, "/DeviceGray"), bytes({40}),
                      image_dictionary(1, 1, "/DeviceGray") + " /Decode [1 0]", bytes({0}), bytes({40}), 1, 1,
                      "/DeviceGray"},
        // A mask finer than the image: the composite takes the mask's grid.
        CompositeCase{"finer mask", image_dictionary(1, 1, "/DeviceGray"), bytes({0}),
                      image_dictionary(2, 1, "/DeviceGray"), bytes({255, 0}), bytes({0, 255}), 2, 1, "/DeviceGray"},
        // Colours premultiplied with a white matte are already the
        // composite: black at 128/255 is stored as 128.
        CompositeCase{"white matte", image_dictionary(1, 1, "/DeviceGray"), bytes({128}),
                      image_dictionary(1, 1, "/DeviceGray") + " /Matte [1]", bytes({128}), bytes({128}), 1, 1,
                      "/DeviceGray"},
        // One bit per sample: 1 is white, 0 black at full opacity.
        CompositeCase{"one bit", image_dictionary(2, 1, "/DeviceGray", 1), bytes({0x40}),
                      image_dictionary(2, 1, "/DeviceGray"), bytes({255, 255}), bytes({0, 255}), 2, 1, "/DeviceGray"},
        // What the composite cannot stand for: a Decode array on the image,
        // a Lab image.
        CompositeCase{"decode", image_dictionary(1, 1, "/DeviceGray") + " /Decode [1 0]", bytes({0}),
                      image_dictionary(1, 1, "/DeviceGray"), bytes({255}), "", 0, 0, ""},
        CompositeCase{"lab", image_dictionary(1, 1, "[/Lab << /WhitePoint [0.95 1 1.09] >>]"), bytes({50, 0, 0}),
                      image_dictionary(1, 1, "/DeviceGray"), bytes({255}), "", 0, 0, ""}),
    [](const ::testing::TestParamInfo<CompositeCase>& info) {
        std::string name = info.param.name;
        for (char& c : name) {
            if (c == ' ') c = '_';
        }
        return name;
    });

struct PaperCase {
    const char* name;
    std::string before;  // drawn before the image
    std::string after;   // drawn after it
    bool on_paper;
};

class PaperImages : public ::testing::TestWithParam<PaperCase> {};

// The image fills 100 by 50 points from (100, 600).
TEST_P(PaperImages, AreThoseWithNothingBeneath) {
    const PaperCase& c = GetParam();
    const std::string resources =
        "<< /XObject << /Im1 5 0 R >> /Font << /F1 7 0 R >> /ExtGState << /Half << /ca 0.5 >> >> >>";
    auto document = open_pdf(page_pdf(resources, c.before + " q 100 0 0 50 100 600 cm /Im1 Do Q " + c.after, {
        stream(image_dictionary(1, 1, "/DeviceGray") + " /SMask 6 0 R", bytes({0})),
        stream(image_dictionary(1, 1, "/DeviceGray"), bytes({128})),
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /FirstChar 32 /LastChar 126 /Widths [" +
            [] {
                std::string widths;
                for (int code = 32; code <= 126; ++code) widths += "500 ";
                return widths;
            }() + "] >>",
    }));
    const auto pages = QPDFPageDocumentHelper(*document).getAllPages();
    const std::vector<pdf::PaperImage> found = pdf::soft_masked_images_on_paper(pages.front());
    if (!c.on_paper) {
        EXPECT_TRUE(found.empty());
        return;
    }
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found.front().name, "/Im1");
    EXPECT_DOUBLE_EQ(found.front().area.x0, 100);
    EXPECT_DOUBLE_EQ(found.front().area.y0, 600);
    EXPECT_DOUBLE_EQ(found.front().area.x1, 200);
    EXPECT_DOUBLE_EQ(found.front().area.y1, 650);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PaperImages,
    ::testing::Values(
        PaperCase{"alone", "", "", true},
        PaperCase{"box beneath", "0 0 1 rg 90 590 50 50 re f", "", false},
        PaperCase{"white page beneath", "1 1 1 rg 0 0 595 842 re f", "", true},
        PaperCase{"box elsewhere", "0 0 1 rg 300 100 50 50 re f", "", true},
        PaperCase{"box touching the edge", "0 0 1 rg 100 550 100 50 re f", "", true},
        // 12-point text from (110, 620): 5 glyphs of 6 points.
        PaperCase{"text beneath", "BT /F1 12 Tf 110 620 Td (Hallo) Tj ET", "", false},
        PaperCase{"text beside", "BT /F1 12 Tf 210 620 Td (Hallo) Tj ET", "", true},
        PaperCase{"text below", "BT /F1 12 Tf 110 300 Td (Hallo) Tj ET", "", true},
        // Moved there by the line before: 620 − (−15) … by Td and TL.
        PaperCase{"second line beneath", "BT /F1 12 Tf 14 TL 110 660 Td (Hallo) Tj T* (Welt) Tj T* T* (da) Tj ET", "",
                  false},
        PaperCase{"invisible text", "BT 3 Tr /F1 12 Tf 110 620 Td (Hallo) Tj ET", "", true},
        PaperCase{"text over it", "", "BT /F1 12 Tf 110 620 Td (Hallo) Tj ET", true},
        PaperCase{"half opacity", "/Half gs", "", false},
        PaperCase{"line beneath", "0 0 1 RG 4 w 90 610 m 300 610 l S", "", false},
        PaperCase{"line below", "0 0 1 RG 4 w 90 590 m 300 590 l S", "", true},
        PaperCase{"shading", "/Sh1 sh", "", false},
        PaperCase{"drawn twice", "q 100 0 0 50 120 600 cm /Im1 Do Q", "", false}),
    [](const ::testing::TestParamInfo<PaperCase>& info) {
        std::string name = info.param.name;
        for (char& c : name) {
            if (c == ' ') c = '_';
        }
        return name;
    });

namespace {

// A binary PPM of the size, white but for the given pixels.
std::string ppm(int width, int height, const std::vector<std::pair<int, int>>& dark, int grey = 0) {
    std::string data = "P6\n# test\n" + std::to_string(width) + " " + std::to_string(height) + "\n255\n";
    std::string pixels(static_cast<std::size_t>(width * height * 3), static_cast<char>(255));
    for (auto [x, y] : dark) {
        for (int c = 0; c < 3; ++c) pixels[static_cast<std::size_t>((y * width + x) * 3 + c)] = static_cast<char>(grey);
    }
    return data + pixels;
}

std::vector<std::pair<int, int>> block(int x0, int y0, int x1, int y1) {
    std::vector<std::pair<int, int>> pixels;
    for (int y = y0; y <= y1; ++y) {
        for (int x = x0; x <= x1; ++x) pixels.emplace_back(x, y);
    }
    return pixels;
}

}  // namespace

TEST(PageLook, AgreesWhereEdgesLieOnePixelOffButNotWhereMarksDiffer) {
    const std::string square = ppm(10, 10, block(2, 2, 5, 5));
    using pdf::renderings_agree;
    EXPECT_TRUE(renderings_agree(square, square, pdf::look_tolerance));
    // The same square one pixel to the right and down.
    EXPECT_TRUE(renderings_agree(square, ppm(10, 10, block(3, 3, 6, 6)), pdf::look_tolerance));
    // Grey 4 is within the tolerance, 5 is not.
    EXPECT_TRUE(renderings_agree(square, ppm(10, 10, block(2, 2, 5, 5), 4), 4));
    EXPECT_FALSE(renderings_agree(square, ppm(10, 10, block(2, 2, 5, 5), 5), 4));
    // Two pixels off, a mark more, a mark less, another size, no PPM.
    EXPECT_FALSE(renderings_agree(square, ppm(10, 10, block(4, 2, 7, 5)), pdf::look_tolerance));
    auto more = block(2, 2, 5, 5);
    more.emplace_back(8, 8);
    EXPECT_FALSE(renderings_agree(square, ppm(10, 10, more), pdf::look_tolerance));
    EXPECT_FALSE(renderings_agree(square, ppm(10, 10, block(2, 2, 5, 2)), pdf::look_tolerance));
    EXPECT_FALSE(renderings_agree(square, ppm(10, 11, block(2, 2, 5, 5)), pdf::look_tolerance));
    EXPECT_FALSE(renderings_agree(square, "P5\n10 10\n255\n", pdf::look_tolerance));
}

namespace {

// The text with every run of white space as one space.
std::string text_of(const fs::path& pdf) {
    std::string text;
    bool space = false;
    for (const char c : tool_output("pdftotext", {pdf.string(), "-"})) {
        if (c == ' ' || c == '\n' || c == '\f') {
            space = !text.empty();
            continue;
        }
        if (space) text += ' ';
        text += c;
        space = false;
    }
    return text;
}

std::string rendering(const fs::path& pdf) {
    return tool_output("pdftoppm", {"-r", "100", "-gray", pdf.string()});
}

}  // namespace

// A page that draws a box, an image, a line of text in fill mode and a form
// with a second line and a path; a second page with a box only.
TEST(TextOnlyCopy, KeepsTheTextInvisibleAndNothingElse) {
    kavelo::testing::TestFolder files;
    const std::string resources = "<< /XObject << /Im1 6 0 R /Fm1 7 0 R >> /Font << /F1 8 0 R >> >>";
    auto document = open_pdf(hand_made_pdf({
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R 9 0 R] /Count 2 /MediaBox [0 0 595 842] /Rotate 90 >>",
        "<< /Type /Page /Parent 2 0 R /Resources " + resources + " /Contents 4 0 R >>",
        stream("", "0 0 1 rg 72 650 200 100 re f q 50 0 0 50 300 650 cm /Im1 Do Q "
                   "BT /F1 12 Tf 0 Tr 72 600 Td (Erste Zeile) Tj ET /Fm1 Do"),
        "<< >>",
        stream(image_dictionary(1, 1, "/DeviceGray"), bytes({0})),
        stream("/Type /XObject /Subtype /Form /BBox [0 0 595 842] /Resources << /Font << /F1 8 0 R >> >>",
               "1 0 0 RG 72 550 m 300 550 l S BT /F1 12 Tf 72 500 Td (Zweite Zeile) Tj ET"),
        helvetica,
        "<< /Type /Page /Parent 2 0 R /Resources << >> /Contents 10 0 R >>",
        stream("", "0 0 1 rg 72 650 200 100 re f"),
    }));
    const pdf::TextOnlyCopy copy = pdf::text_only_copy(*document, {0, 1});
    EXPECT_EQ(copy.pages, (std::vector<std::size_t>{0}));
    const fs::path file = files / "text.pdf";
    std::ofstream(file, std::ios::binary) << copy.pdf;
    EXPECT_EQ(text_of(file), "Erste Zeile Zweite Zeile");
    // Nothing is drawn: the page renders white. The rotation stays.
    const fs::path blank = files / "blank.pdf";
    std::ofstream(blank, std::ios::binary) << hand_made_pdf({
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Rotate 90 >>",
    });
    EXPECT_TRUE(rendering(file) == rendering(blank));
    EXPECT_EQ(pdf::text_only_copy(*document, {1}).pages, std::vector<std::size_t>{});
}

namespace {

class PicturedPages : public ::testing::Test {
protected:
    kavelo::testing::TestFolder files;
    kavelo::testing::ScopedEnvVar tz{"TZ", "Europe/Vienna"};
    kavelo::testing::ScopedEnvVar gs_variable{"KAVELO_GHOSTSCRIPT", std::nullopt};
    kavelo::testing::ScopedEnvVar icc_variable{"KAVELO_DEFAULT_RGB_ICC", std::nullopt};
};

}  // namespace

// A page with a half-transparent box over its text: Ghostscript makes it a
// picture; the text laid over it adds nothing to what is seen, and gives
// the text back.
TEST_F(PicturedPages, GetTheirTextBackWithoutAnyChangeToTheLook) {
    const fs::path source = files / "quelle.pdf";
    std::ofstream(source, std::ios::binary) << page_pdf(
        "<< /Font << /F1 5 0 R >> /ExtGState << /Half 6 0 R >> >>",
        "BT /F1 14 Tf 72 700 Td (Text unter einem halb durchsichtigen Feld) Tj ET "
        "/Half gs 1 0 0 rg 60 680 300 60 re f",
        {helvetica, "<< /Type /ExtGState /ca 0.4 >>"});
    auto program = find_ghostscript(platform_ghostscript_search());
    ASSERT_TRUE(program);
    auto profile = find_colour_profile(platform_colour_profile_search());
    ASSERT_TRUE(profile);
    const fs::path definition = files / "pdfa_def.ps";
    std::ofstream(definition) << pdfa_definition(escape_postscript_path(profile->string()));
    pdf::GhostscriptJob job{*program,
                            [&](const fs::path& input, const fs::path& output) {
                                return pdfa_ghostscript_arguments(*profile, output, definition, input);
                            },
                            std::chrono::minutes(2),
                            {}};
    const fs::path picture = files / "bild.pdf";
    auto run = platform::run_process({program->string(), job.arguments(source, picture), {}, job.time_limit});
    ASSERT_TRUE(run && run->succeeded());
    ASSERT_EQ(text_of(picture), "");
    const fs::path with_text = files / "bild-mit-text.pdf";
    fs::copy_file(picture, with_text);

    auto kept = pdf::keep_text_of_pictured_pages(source, with_text, files.path(), job);
    ASSERT_TRUE(kept) << kept.error().message;
    EXPECT_EQ(*kept, 1u);
    EXPECT_EQ(text_of(with_text), "Text unter einem halb durchsichtigen Feld");
    EXPECT_TRUE(rendering(with_text) == rendering(picture));
    EXPECT_EQ(kavelo::testing::pdfa_complaints(with_text), "");
}
