// What the conversion in page ranges keeps of a document: the frame with the
// document's own data, the join of the parts into it, and the objects that
// the parts hold alike, stored once.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <qpdf/Buffer.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>

#include "pdf/pdf_source.hpp"
#include "pdf/pdfa/cff_identity.hpp"
#include "pdf/pdfa/document_frame.hpp"
#include "pdf/pdfa/equal_objects.hpp"
#include "pdf/pdfa/join.hpp"
#include "pdf_fixture.hpp"
#include "test_folder.hpp"

using namespace kavelo;
using kavelo::testing::hand_made_pdf;
using kavelo::testing::TestFolder;
namespace fs = std::filesystem;

namespace {

std::string stream(const std::string& dictionary_entries, const std::string& data) {
    return "<< " + dictionary_entries + " /Length " + std::to_string(data.size()) + " >>\nstream\n" + data +
           "\nendstream";
}

std::unique_ptr<QPDF> opened(const fs::path& file) {
    auto document = pdf::open_document_file(file);
    EXPECT_TRUE(document) << (document ? "" : document.error().message);
    return document ? std::move(document).value() : std::make_unique<QPDF>();
}

std::string stream_text(QPDFObjectHandle stream_object) {
    auto data = stream_object.getStreamData(qpdf_dl_generalized);
    return std::string(reinterpret_cast<const char*>(data->getBuffer()), data->getSize());
}

// The content of every page of a file, in page order.
std::vector<std::string> page_contents(QPDF& document) {
    std::vector<std::string> contents;
    for (QPDFObjectHandle page : document.getAllPages()) contents.push_back(stream_text(page.getKey("/Contents")));
    return contents;
}

std::set<std::string> keys_of(QPDFObjectHandle dictionary) { return dictionary.getKeys(); }

// A document of three pages under a node that hands down its size and
// rotation; the catalog holds bookmarks (one to page 2) and page labels, the
// trailer the document information.
std::string document_with_data() {
    return hand_made_pdf(
        {
            "<< /Type /Catalog /Pages 2 0 R /Outlines 9 0 R /PageLabels << /Nums [0 << /S /r >> 2 << /S /D >>] >> "
            "/PageMode /UseOutlines >>",
            "<< /Type /Pages /Kids [3 0 R 4 0 R 5 0 R] /Count 3 /MediaBox [0 0 200 300] /Rotate 90 "
            "/Resources << /Font << /F1 8 0 R >> >> >>",
            "<< /Type /Page /Parent 2 0 R /Contents 6 0 R >>",
            "<< /Type /Page /Parent 2 0 R /Contents 7 0 R /CropBox [10 10 190 290] /Annots [11 0 R] >>",
            "<< /Type /Page /Parent 2 0 R /Contents 6 0 R /Rotate 0 /UserUnit 2 /Thumb 7 0 R >>",
            kavelo::testing::text_stream("Seite"),
            kavelo::testing::text_stream("Zwei"),
            kavelo::testing::helvetica,
            "<< /Type /Outlines /First 10 0 R /Last 10 0 R /Count 1 >>",
            "<< /Title (Kapitel) /Parent 9 0 R /Dest [4 0 R /Fit] >>",
            "<< /Type /Annot /Subtype /Text /Rect [0 0 10 10] /Contents (Notiz) >>",
            "<< /Title (Vertrag) /Author (Notariat) >>",
        },
        "/Root 1 0 R /Info 12 0 R");
}

}  // namespace

// The frame keeps the catalog (bookmarks, page labels), the document
// information, and of each page only what sets its size and orientation,
// inherited ones included, with empty resources.
TEST(DocumentFrame, KeepsTheDocumentsDataAndBlanksThePages) {
    TestFolder folder;
    auto document = opened(folder.write("quelle.pdf", document_with_data()));
    EXPECT_EQ(pdf::document_frame_pages(*document), 3u);
    const fs::path frame_file = folder / "rahmen.pdf";
    ASSERT_TRUE(pdf::write_document_frame(*document, 3, frame_file));

    auto frame = opened(frame_file);
    std::vector<QPDFObjectHandle> pages = frame->getAllPages();
    ASSERT_EQ(pages.size(), 3u);
    EXPECT_EQ(keys_of(pages[0]), (std::set<std::string>{"/Type", "/Parent", "/MediaBox", "/Rotate", "/Resources"}));
    EXPECT_EQ(keys_of(pages[1]),
              (std::set<std::string>{"/Type", "/Parent", "/MediaBox", "/CropBox", "/Rotate", "/Resources"}));
    EXPECT_EQ(keys_of(pages[2]),
              (std::set<std::string>{"/Type", "/Parent", "/MediaBox", "/Rotate", "/UserUnit", "/Resources"}));
    EXPECT_EQ(pages[0].getKey("/MediaBox").unparseResolved(), "[ 0 0 200 300 ]");
    EXPECT_EQ(pages[0].getKey("/Rotate").getIntValue(), 90);
    EXPECT_EQ(pages[2].getKey("/Rotate").getIntValue(), 0);
    EXPECT_EQ(pages[1].getKey("/CropBox").unparseResolved(), "[ 10 10 190 290 ]");
    EXPECT_TRUE(pages[0].getKey("/Resources").isDictionary());
    EXPECT_TRUE(pages[0].getKey("/Resources").getKeys().empty());
    // The tree hands nothing down any more.
    EXPECT_FALSE(frame->getRoot().getKey("/Pages").hasKey("/Rotate"));
    EXPECT_FALSE(frame->getRoot().getKey("/Pages").hasKey("/Resources"));

    QPDFObjectHandle catalog = frame->getRoot();
    EXPECT_EQ(catalog.getKey("/PageLabels").unparse(), "<< /Nums [ 0 << /S /r >> 2 << /S /D >> ] >>");
    EXPECT_EQ(catalog.getKey("/PageMode").unparse(), "/UseOutlines");
    QPDFObjectHandle bookmark = catalog.getKey("/Outlines").getKey("/First");
    EXPECT_EQ(bookmark.getKey("/Title").getUTF8Value(), "Kapitel");
    EXPECT_TRUE(bookmark.getKey("/Dest").getArrayItem(0).isSameObjectAs(pages[1]));
    QPDFObjectHandle information = frame->getTrailer().getKey("/Info");
    EXPECT_EQ(information.getKey("/Title").getUTF8Value(), "Vertrag");
    EXPECT_EQ(information.getKey("/Author").getUTF8Value(), "Notariat");
}

// A catalog with nothing but its page tree and document information needs
// one page of the frame; the others are left out. Without the information
// (as the program's merge writes it) there is nothing to keep apart from
// the pages, and no frame is needed.
TEST(DocumentFrame, OnePageWhenTheCatalogHoldsOnlyThePages) {
    TestFolder folder;
    auto document = opened(folder.write(
        "quelle.pdf", hand_made_pdf({"<< /Type /Catalog /Pages 2 0 R >>",
                                     "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>",
                                     "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] /Contents 5 0 R >>",
                                     "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 100] /Contents 5 0 R >>",
                                     kavelo::testing::text_stream("Seite"), "<< /Title (Vertrag) >>"},
                                    "/Root 1 0 R /Info 6 0 R")));
    EXPECT_EQ(pdf::document_frame_pages(*document), 1u);
    const fs::path frame_file = folder / "rahmen.pdf";
    ASSERT_TRUE(pdf::write_document_frame(*document, 1, frame_file));
    auto frame = opened(frame_file);
    ASSERT_EQ(frame->getAllPages().size(), 1u);
    EXPECT_EQ(frame->getRoot().getKey("/Pages").getKey("/Count").getIntValue(), 1);
    QPDFObjectHandle page = frame->getAllPages()[0];
    EXPECT_EQ(page.getKey("/MediaBox").unparseResolved(), "[ 0 0 100 100 ]");

    auto merged = opened(folder.write(
        "zusammengefuehrt.pdf", hand_made_pdf({"<< /Type /Catalog /Pages 2 0 R >>",
                                               "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                                               "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] >>"})));
    EXPECT_EQ(pdf::document_frame_pages(*merged), 0u);
}

namespace {

// A converted frame of three pages with a bookmark to page 3, and two parts
// of two pages and one page.
struct JoinFiles {
    fs::path frame;
    fs::path first_part;
    fs::path second_part;
};

std::string blank_pages(std::size_t count, const std::string& catalog_extra, const std::vector<std::string>& more) {
    std::vector<std::string> objects = {"<< /Type /Catalog /Pages 2 0 R " + catalog_extra + " >>"};
    std::string kids;
    for (std::size_t i = 0; i < count; ++i) kids += std::to_string(3 + i) + " 0 R ";
    objects.push_back("<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(count) + " >>");
    for (std::size_t i = 0; i < count; ++i) {
        objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] /Resources << >> >>");
    }
    objects.insert(objects.end(), more.begin(), more.end());
    return hand_made_pdf(objects, "/Root 1 0 R /Info " + std::to_string(objects.size()) + " 0 R");
}

// A part whose pages draw the texts given, each with the same embedded
// font program (the same bytes in every part).
std::string part_pages(const std::vector<std::string>& texts) {
    const std::size_t count = texts.size();
    std::vector<std::string> objects = {"<< /Type /Catalog /Pages 2 0 R >>"};
    std::string kids;
    for (std::size_t i = 0; i < count; ++i) kids += std::to_string(3 + i) + " 0 R ";
    objects.push_back("<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(count) + " /MediaBox [0 0 100 100] >>");
    const std::size_t font = 3 + 2 * count;
    for (std::size_t i = 0; i < count; ++i) {
        objects.push_back("<< /Type /Page /Parent 2 0 R /Contents " + std::to_string(3 + count + i) +
                          " 0 R /Resources << /Font << /F1 " + std::to_string(font) + " 0 R >> >> >>");
    }
    for (const std::string& text : texts) objects.push_back(kavelo::testing::text_stream(text));
    objects.push_back("<< /Type /Font /Subtype /Type1 /BaseFont /Schrift /FontDescriptor " + std::to_string(font + 1) +
                      " 0 R >>");
    objects.push_back("<< /Type /FontDescriptor /FontName /Schrift /Flags 32 /FontFile3 " + std::to_string(font + 2) +
                      " 0 R >>");
    objects.push_back(stream("/Subtype /OpenType", "Schriftprogramm"));
    return hand_made_pdf(objects);
}

JoinFiles join_files(const TestFolder& folder) {
    return {folder.write("rahmen-pdfa.pdf",
                         blank_pages(3, "/Outlines 6 0 R",
                                     {"<< /Type /Outlines /First 7 0 R /Last 7 0 R /Count 1 >>",
                                      "<< /Title (Anhang) /Parent 6 0 R /Dest [5 0 R /Fit] >>",
                                      "<< /Title (Vertrag) /Producer (Ghostscript) >>"})),
            folder.write("seiten-1-pdfa.pdf", part_pages({"eins", "zwei"})),
            folder.write("seiten-2-pdfa.pdf", part_pages({"drei"}))};
}

}  // namespace

// The parts' pages take the frame's places, in order, whichever part ends
// first; the bookmark to the frame's third page leads to the joined third
// page; the document information is the frame's; the font that every part
// embeds is stored once.
TEST(PdfaPartJoiner, PartsTakeTheFramesPlaces) {
    TestFolder folder;
    const JoinFiles files = join_files(folder);
    pdf::PdfaPartJoiner joiner({2, 1});
    ASSERT_TRUE(joiner.add(1, files.second_part));
    ASSERT_TRUE(joiner.set_frame(files.frame, 3));
    ASSERT_TRUE(joiner.add(0, files.first_part));
    const fs::path joined_file = folder / "gesamt.pdf";
    const auto written = joiner.write(joined_file);
    ASSERT_TRUE(written) << written.error().message;

    auto joined = opened(joined_file);
    const std::vector<std::string> expected = {"BT /F1 12 Tf 10 20 Td (eins) Tj ET", "BT /F1 12 Tf 10 20 Td (zwei) Tj ET",
                                               "BT /F1 12 Tf 10 20 Td (drei) Tj ET"};
    EXPECT_EQ(page_contents(*joined), expected);
    std::vector<QPDFObjectHandle> pages = joined->getAllPages();
    ASSERT_EQ(pages.size(), 3u);
    EXPECT_EQ(joined->getRoot().getKey("/Pages").getKey("/Count").getIntValue(), 3);
    QPDFObjectHandle bookmark = joined->getRoot().getKey("/Outlines").getKey("/First");
    EXPECT_EQ(bookmark.getKey("/Title").getUTF8Value(), "Anhang");
    EXPECT_TRUE(bookmark.getKey("/Dest").getArrayItem(0).isSameObjectAs(pages[2]));
    EXPECT_EQ(joined->getTrailer().getKey("/Info").getKey("/Title").getUTF8Value(), "Vertrag");
    // One font for all pages.
    QPDFObjectHandle font = pages[0].getKey("/Resources").getKey("/Font").getKey("/F1");
    EXPECT_TRUE(pages[2].getKey("/Resources").getKey("/Font").getKey("/F1").isSameObjectAs(font));
    std::size_t font_programs = 0;
    for (QPDFObjectHandle object : joined->getAllObjects()) {
        if (object.isStream() && object.getDict().getKey("/Subtype").isNameAndEquals("/OpenType")) ++font_programs;
    }
    EXPECT_EQ(font_programs, 1u);
}

// A frame that holds the first page only (a document without data of its
// own) still gives every page of the parts.
TEST(PdfaPartJoiner, AFrameOfOnePage) {
    TestFolder folder;
    const JoinFiles files = join_files(folder);
    const fs::path frame = folder.write("rahmen-1.pdf", blank_pages(1, "", {"<< /Title (PDF/A-1b) >>"}));
    pdf::PdfaPartJoiner joiner({2, 1});
    ASSERT_TRUE(joiner.set_frame(frame, 1));
    ASSERT_TRUE(joiner.add(0, files.first_part));
    ASSERT_TRUE(joiner.add(1, files.second_part));
    const fs::path joined_file = folder / "gesamt.pdf";
    ASSERT_TRUE(joiner.write(joined_file));
    auto joined = opened(joined_file);
    EXPECT_EQ(page_contents(*joined).size(), 3u);
    EXPECT_EQ(joined->getTrailer().getKey("/Info").getKey("/Title").getUTF8Value(), "PDF/A-1b");
}

// Without a frame of its own, the first part is the frame: the other
// parts' pages follow its own, whichever ends first.
TEST(PdfaPartJoiner, TheFirstPartAsTheFrame) {
    TestFolder folder;
    const JoinFiles files = join_files(folder);
    pdf::PdfaPartJoiner joiner({2, 1}, pdf::PdfaPartJoiner::FrameSource::first_part);
    const auto own = joiner.set_frame(files.frame, 3);
    ASSERT_FALSE(own);
    EXPECT_EQ(own.error().message, "der erste Teil ist der Rahmen");
    ASSERT_TRUE(joiner.add(1, files.second_part));
    ASSERT_TRUE(joiner.add(0, files.first_part));
    const fs::path joined_file = folder / "gesamt.pdf";
    const auto written = joiner.write(joined_file);
    ASSERT_TRUE(written) << written.error().message;
    auto joined = opened(joined_file);
    const std::vector<std::string> expected = {"BT /F1 12 Tf 10 20 Td (eins) Tj ET", "BT /F1 12 Tf 10 20 Td (zwei) Tj ET",
                                               "BT /F1 12 Tf 10 20 Td (drei) Tj ET"};
    EXPECT_EQ(page_contents(*joined), expected);
    EXPECT_EQ(joined->getRoot().getKey("/Pages").getKey("/Count").getIntValue(), 3);
}

// A part or frame with other pages than planned, a missing part and a
// missing frame are refused, naming what is wrong.
TEST(PdfaPartJoiner, WrongPageCountsAndMissingPartsAreRefused) {
    TestFolder folder;
    const JoinFiles files = join_files(folder);
    {
        pdf::PdfaPartJoiner joiner({1, 1});
        const auto added = joiner.add(0, files.first_part);
        ASSERT_FALSE(added);
        EXPECT_EQ(added.error().message, "Teil 1 hat 2 statt 1 Seiten");
        const auto frame = joiner.set_frame(files.frame, 2);
        ASSERT_FALSE(frame);
        EXPECT_EQ(frame.error().message, "der Rahmen hat 3 statt 2 Seiten");
    }
    {
        pdf::PdfaPartJoiner joiner({2, 1});
        ASSERT_TRUE(joiner.add(0, files.first_part));
        const auto twice = joiner.add(0, files.first_part);
        ASSERT_FALSE(twice);
        EXPECT_EQ(twice.error().message, "Teil 1 doppelt");
        const auto no_frame = joiner.write(folder / "gesamt.pdf");
        ASSERT_FALSE(no_frame);
        EXPECT_EQ(no_frame.error().message, "der Rahmen fehlt");
        ASSERT_TRUE(joiner.set_frame(files.frame, 3));
        const auto missing = joiner.write(folder / "gesamt.pdf");
        ASSERT_FALSE(missing);
        EXPECT_EQ(missing.error().message, "Teil 2 fehlt");
        EXPECT_FALSE(fs::exists(folder / "gesamt.pdf"));
    }
}

// Two pages with fonts, font descriptors, font programs and images of equal
// content, and annotations of equal content. Worked out by hand: the image
// 10 equals 9, the font program 14 equals 13, so then the descriptor 8
// equals 7 and the font 6 equals 5: four objects are no longer referenced.
// The font program 15 has other bytes, so its descriptor 17 and font 16
// stay; annotations and pages are never taken for one another.
TEST(EqualObjects, EqualContentIsStoredOnceStepByStep) {
    TestFolder folder;
    const std::string image = "/Type /XObject /Subtype /Image /Width 1 /Height 1 /ColorSpace /DeviceGray "
                              "/BitsPerComponent 8";
    auto document = opened(folder.write(
        "gleich.pdf",
        hand_made_pdf({
            "<< /Type /Catalog /Pages 2 0 R >>",
            "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>",
            "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 10 10] /Resources << /Font << /F1 5 0 R >> "
            "/XObject << /Im 9 0 R >> >> /Annots [11 0 R] >>",
            "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 10 10] /Resources << /Font << /F1 6 0 R /F2 16 0 R >> "
            "/XObject << /Im 10 0 R >> >> /Annots [12 0 R] >>",
            "<< /Type /Font /Subtype /Type1 /BaseFont /Schrift /FontDescriptor 7 0 R >>",
            "<< /Type /Font /Subtype /Type1 /BaseFont /Schrift /FontDescriptor 8 0 R >>",
            "<< /Type /FontDescriptor /FontName /Schrift /FontFile3 13 0 R >>",
            "<< /Type /FontDescriptor /FontName /Schrift /FontFile3 14 0 R >>",
            stream(image, "a"),
            stream(image, "a"),
            "<< /Type /Annot /Subtype /Text /Rect [0 0 5 5] >>",
            "<< /Type /Annot /Subtype /Text /Rect [0 0 5 5] >>",
            stream("/Subtype /OpenType", "xyz"),
            stream("/Subtype /OpenType", "xyz"),
            stream("/Subtype /OpenType", "xyw"),
            "<< /Type /Font /Subtype /Type1 /BaseFont /Schrift /FontDescriptor 17 0 R >>",
            "<< /Type /FontDescriptor /FontName /Schrift /FontFile3 15 0 R >>",
        })));
    EXPECT_EQ(pdf::store_equal_objects_once(*document), 4u);
    std::vector<QPDFObjectHandle> pages = document->getAllPages();
    QPDFObjectHandle second = pages[1].getKey("/Resources");
    EXPECT_EQ(second.getKey("/Font").getKey("/F1").getObjGen(), QPDFObjGen(5, 0));
    EXPECT_EQ(second.getKey("/Font").getKey("/F2").getObjGen(), QPDFObjGen(16, 0));
    EXPECT_EQ(second.getKey("/XObject").getKey("/Im").getObjGen(), QPDFObjGen(9, 0));
    EXPECT_EQ(pages[1].getKey("/Annots").getArrayItem(0).getObjGen(), QPDFObjGen(12, 0));
    EXPECT_EQ(document->getObject(16, 0).getKey("/FontDescriptor").getObjGen(), QPDFObjGen(17, 0));
    EXPECT_EQ(document->getObject(17, 0).getKey("/FontFile3").getObjGen(), QPDFObjGen(15, 0));
    EXPECT_FALSE(pages[0].isSameObjectAs(pages[1]));
    // Nothing more to find the second time.
    EXPECT_EQ(pdf::store_equal_objects_once(*document), 0u);
}

namespace {

// A name-keyed CFF program, built byte by byte: the glyphs in the order
// given (after .notdef), each with its name's string number (numbers from 391
// are stored strings, in the order of `stored`) and its charstring; a
// built-in encoding from codes to glyph positions (from 1) when given.
struct Glyph {
    unsigned sid;
    std::string charstring;
};

std::string card16(unsigned value) { return {static_cast<char>(value >> 8), static_cast<char>(value & 0xff)}; }

std::string cff_index(const std::vector<std::string>& entries) {
    if (entries.empty()) return card16(0);
    std::string index = card16(static_cast<unsigned>(entries.size())) + std::string(1, '\x04');
    std::uint32_t offset = 1;
    auto put = [&](std::uint32_t value) {
        for (int shift = 24; shift >= 0; shift -= 8) index += static_cast<char>((value >> shift) & 0xff);
    };
    put(offset);
    for (const std::string& entry : entries) put(offset += static_cast<std::uint32_t>(entry.size()));
    for (const std::string& entry : entries) index += entry;
    return index;
}

// An integer as a DICT operand of five bytes.
std::string dict_int(std::int32_t value) {
    const auto v = static_cast<std::uint32_t>(value);
    return std::string(1, '\x1d') + static_cast<char>(v >> 24) + static_cast<char>((v >> 16) & 0xff) +
           static_cast<char>((v >> 8) & 0xff) + static_cast<char>(v & 0xff);
}

std::string cff_program(const std::vector<Glyph>& glyphs, const std::vector<std::string>& stored,
                        const std::vector<std::pair<unsigned, unsigned>>& encoding, const std::string& top_extra = "") {
    const std::string header("\x01\x00\x04\x04", 4);
    const std::string names = cff_index({"Testschrift"});
    const std::string strings = cff_index(stored);
    const std::string global_subrs = cff_index({});
    std::string charset(1, '\x00');
    for (const Glyph& glyph : glyphs) charset += card16(glyph.sid);
    std::string encoding_data;
    if (!encoding.empty()) {
        // Format 0 gives the glyphs 1..n their codes in order.
        std::vector<unsigned> codes(glyphs.size(), 0);
        for (const auto& [code, position] : encoding) codes[position - 1] = code;
        encoding_data = std::string(1, '\x00') + static_cast<char>(codes.size());
        for (unsigned code : codes) encoding_data += static_cast<char>(code);
    }
    std::vector<std::string> charstrings = {std::string("\x0e", 1)};
    for (const Glyph& glyph : glyphs) charstrings.push_back(glyph.charstring);
    const std::string charstrings_index = cff_index(charstrings);
    const std::string private_dict = dict_int(500) + std::string(1, '\x14');  // defaultWidthX

    // The top dictionary's size does not depend on the offsets (five-byte
    // operands), so its length is known before they are.
    auto top_dict = [&](std::int32_t charset_at, std::int32_t encoding_at, std::int32_t charstrings_at,
                        std::int32_t private_at) {
        std::string dict = top_extra + dict_int(charset_at) + std::string(1, '\x0f');
        if (!encoding.empty()) dict += dict_int(encoding_at) + std::string(1, '\x10');
        dict += dict_int(charstrings_at) + std::string(1, '\x11');
        dict += dict_int(static_cast<std::int32_t>(private_dict.size())) + dict_int(private_at) + std::string(1, '\x12');
        return dict;
    };
    const std::size_t fixed = header.size() + names.size() + cff_index({top_dict(0, 0, 0, 0)}).size() +
                              strings.size() + global_subrs.size();
    const auto charset_at = static_cast<std::int32_t>(fixed);
    const auto encoding_at = static_cast<std::int32_t>(charset_at + charset.size());
    const auto charstrings_at = static_cast<std::int32_t>(encoding_at + encoding_data.size());
    const auto private_at = static_cast<std::int32_t>(charstrings_at + charstrings_index.size());
    return header + names + cff_index({top_dict(charset_at, encoding_at, charstrings_at, private_at)}) + strings +
           global_subrs + charset + encoding_data + charstrings_index + private_dict;
}

}  // namespace

// Ghostscript stores the glyphs of the same font in another order from run
// to run: such programs are the same; another charstring, another name or
// another built-in encoding makes them differ. What is no name-keyed CFF
// has no identity.
TEST(CffIdentity, SameGlyphsInAnotherOrderAreTheSameProgram) {
    // "A" is the standard string 34; "uni0496" is stored (391).
    const Glyph a{34, "\x8c\x0e"};
    const Glyph stored{391, "\x8d\x0e"};
    const std::vector<std::string> names = {"uni0496"};
    auto text = [](const std::string& program) {
        const auto identity = pdf::cff_identity(program);
        EXPECT_TRUE(identity);
        return identity ? identity->text : std::string();
    };
    const std::string first = text(cff_program({a, stored}, names, {}));
    EXPECT_EQ(first, text(cff_program({stored, a}, names, {})));
    EXPECT_NE(first, text(cff_program({a, Glyph{391, "\x8e\x0e"}}, names, {})));
    EXPECT_NE(first, text(cff_program({a, stored}, {"uni0497"}, {})));

    // Code 65 draws "A", 66 the stored glyph: in either order of the glyphs.
    const std::string encoded = text(cff_program({a, stored}, names, {{65, 1}, {66, 2}}));
    EXPECT_EQ(encoded, text(cff_program({stored, a}, names, {{66, 1}, {65, 2}})));
    EXPECT_NE(encoded, text(cff_program({stored, a}, names, {{65, 1}, {66, 2}})));
    EXPECT_NE(encoded, first);

    // A CID-keyed program (ROS in its top dictionary), a cut program and
    // something else entirely.
    const std::string ros = dict_int(391) + dict_int(391) + dict_int(0) + std::string("\x0c\x1e", 2);
    EXPECT_FALSE(pdf::cff_identity(cff_program({a, stored}, {"Adobe"}, {}, ros)));
    const std::string whole = cff_program({a, stored}, names, {});
    EXPECT_FALSE(pdf::cff_identity(whole.substr(0, whole.size() - 10)));
    EXPECT_FALSE(pdf::cff_identity("%!PS-AdobeFont-1.0"));
    EXPECT_FALSE(pdf::cff_identity(""));
}

namespace {

// A FontBBox operand list: integers of five bytes and, for the left edge,
// a real number ("-12.5" as the nibbles e 1 2 a 5 f).
std::string font_box(bool real_left, std::int32_t left, std::int32_t bottom, std::int32_t right, std::int32_t top) {
    const std::string first = real_left ? std::string("\x1e\xe1\x2a\x5f", 4) : dict_int(left);
    return first + dict_int(bottom) + dict_int(right) + dict_int(top) + std::string(1, '\x05');
}

}  // namespace

// The bounding box, which Ghostscript draws around the glyphs a run used,
// is read apart and does not make programs differ.
TEST(CffIdentity, TheBoundingBoxIsReadApart) {
    const Glyph a{34, "\x8c\x0e"};
    const auto small = pdf::cff_identity(cff_program({a}, {}, {}, font_box(false, 0, 0, 500, 700)));
    const auto large = pdf::cff_identity(cff_program({a}, {}, {}, font_box(true, 0, -100, 600, 700)));
    const auto none = pdf::cff_identity(cff_program({a}, {}, {}));
    ASSERT_TRUE(small && large && none);
    EXPECT_EQ(small->text, large->text);
    EXPECT_EQ(small->text, none->text);
    EXPECT_EQ(small->bounding_box, (std::array<double, 4>{0, 0, 500, 700}));
    EXPECT_EQ(large->bounding_box, (std::array<double, 4>{-12.5, -100, 600, 700}));
    EXPECT_EQ(none->bounding_box, (std::array<double, 4>{0, 0, 0, 0}));
}

// Font programs of the same glyphs whose bounding boxes differ: the one
// kept is the first whose box holds the other's; when neither box holds
// the other, both stay.
TEST(EqualObjects, FontProgramsWithTheSameGlyphsKeepTheLargestBox) {
    TestFolder folder;
    const Glyph a{34, "\x8c\x0e"};
    const Glyph stored{391, "\x8d\x0e"};
    const std::vector<std::string> names = {"uni0496"};
    auto program = [&](const std::vector<Glyph>& glyphs, const std::string& box) {
        return stream("/Subtype /Type1C", cff_program(glyphs, names, {}, box));
    };
    auto font_page = [](int font) {
        return "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 10 10] /Resources << /Font << /F1 " + std::to_string(font) +
               " 0 R >> >> >>";
    };
    auto font = [](int descriptor) {
        return "<< /Type /Font /Subtype /Type1 /BaseFont /Schrift /FontDescriptor " + std::to_string(descriptor) +
               " 0 R >>";
    };
    auto descriptor = [](int file) {
        return "<< /Type /FontDescriptor /FontName /Schrift /FontFile3 " + std::to_string(file) + " 0 R >>";
    };
    auto document = opened(folder.write(
        "schriften.pdf",
        hand_made_pdf({
            "<< /Type /Catalog /Pages 2 0 R >>",
            "<< /Type /Pages /Kids [3 0 R 4 0 R 5 0 R 6 0 R] /Count 4 >>",
            font_page(7), font_page(8), font_page(9), font_page(10),
            font(11), font(12), font(13), font(14),
            descriptor(15), descriptor(16), descriptor(17), descriptor(18),
            // 15 lies within 16: 16 stays for both.
            program({a, stored}, font_box(false, 0, 0, 500, 700)),
            program({stored, a}, font_box(false, 0, -100, 600, 700)),
            // Neither of 17 and 18 holds the other: both stay.
            program({a, stored}, font_box(false, -50, 0, 500, 800)),
            program({stored, a}, font_box(false, 0, -50, 500, 900)),
        })));
    pdf::store_equal_objects_once(*document);
    auto program_of = [&](int font_object) {
        return document->getObject(font_object, 0).getKey("/FontDescriptor").getKey("/FontFile3").getObjGen();
    };
    EXPECT_EQ(program_of(7), QPDFObjGen(16, 0));
    EXPECT_EQ(program_of(8), QPDFObjGen(16, 0));
    EXPECT_EQ(program_of(9), QPDFObjGen(17, 0));
    EXPECT_EQ(program_of(10), QPDFObjGen(18, 0));
}
