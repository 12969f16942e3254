// The copy that Ghostscript converts, its judgement of Ghostscript's words and
// the mend of its result, on small PDFs made by hand.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <memory>

#include <qpdf/Buffer.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>

#include "pdf/pdfa/ghostscript_report.hpp"
#include "pdf/pdfa/input_preparation.hpp"
#include "pdf/pdfa/result_mend.hpp"
#include "pdf/pdfa/type3_glyph_space.hpp"
#include "pdf_fixture.hpp"
#include "test_folder.hpp"

using namespace kavelo;
using kavelo::testing::hand_made_pdf;
using kavelo::testing::TestFolder;
namespace fs = std::filesystem;

namespace {

// Builds the text of one stream object from its dictionary entries, given without the angle
// brackets, and its content. /Length counts bytes, so an octal escape such as \240 counts as one,
// and the line break before endstream is not part of the content.
std::string stream(const std::string& dictionary, const std::string& content) {
    return "<< " + dictionary + " /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream";
}

// Undoes general filters such as Flate before the comparison, so the result does not depend on
// whether the stream is stored compressed. The buffer has no terminating zero, hence the explicit
// size.
std::string decoded(QPDFObjectHandle stream) {
    const std::shared_ptr<Buffer> data = stream.getStreamData(qpdf_dl_generalized);
    return std::string(reinterpret_cast<const char*>(data->getBuffer()), data->getSize());
}

}  // namespace

// Forms nested 20,000 deep (far deeper than any stack would take by
// recursion): the innermost one's no-break space (Helvetica, not embedded)
// is mended, and the page, which holds a graphics state with alpha 0.5 it
// never uses, keeps only what it draws.
TEST(PdfaPreparation, FormsNestedAtAnyDepthAreMendedAndTrimmed) {
    constexpr int depth = 20000;
    // The position in this list gives the object number, starting at 1. These six entries are
    // objects 1 to 6, so the first form pushed below becomes object 7, which is the /X that the
    // page names.
    std::vector<std::string> objects = {
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Resources << /XObject << /X 7 0 R >> "
        "/Font << /F1 5 0 R >> /ExtGState << /GS9 6 0 R >> >> /Contents 4 0 R >>",
        stream("", "BT /F1 12 Tf 72 760 Td (Tief) Tj ET q /X Do Q"),
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>",
        "<< /Type /ExtGState /ca 0.5 >>",
    };
    for (int level = 0; level < depth; ++level) {
        // Level 0 is object 7 and the innermost level, 19,999, is object 20006. Each form but the
        // last names the object after its own as /X; a new entry in the fixed list above would
        // shift the numbers and break this chain.
        const int number = 7 + level;
        if (level + 1 < depth) {
            objects.push_back(stream("/Type /XObject /Subtype /Form /BBox [0 0 595 842] /Resources << /XObject << /X " +
                                         std::to_string(number + 1) + " 0 R >> >>",
                                     "q /X Do Q"));
        } else {
            // Octal 240 is byte 160, the no-break space in the /WinAnsiEncoding of font object 5.
            // The innermost form names that font in its own resources, and has no /X, which ends
            // the chain.
            objects.push_back(stream("/Type /XObject /Subtype /Form /BBox [0 0 595 842] /Resources << /Font << /F1 5 0 R "
                                     ">> >>",
                                     "BT /F1 12 Tf 72 700 Td (Einlage\240" "123) Tj ET"));
        }
    }
    TestFolder files;
    const fs::path source = files / "tief.pdf";
    const fs::path prepared = files / "vorbereitet.pdf";
    // The temporary stream is closed at the end of this statement, so the whole file is on disk
    // before the preparation reads it. Binary mode keeps the bytes, and with them any offsets in
    // the PDF, as they were made.
    std::ofstream(source, std::ios::binary) << hand_made_pdf(objects);

    auto result = prepare_pdfa_input(source, prepared);
    ASSERT_TRUE(result) << result.error().message;

    QPDF copy;
    copy.processFile(prepared.string().c_str());
    QPDFPageObjectHelper page = QPDFPageDocumentHelper(copy).getAllPages().at(0);
    QPDFObjectHandle resources = page.getObjectHandle().getKey("/Resources");
    // /GS9 was the only graphics state, so the whole /ExtGState entry is expected to go, not just
    // its member. /F1 stays because the page's own content selects it with Tf, and /X because the
    // content draws it.
    EXPECT_FALSE(resources.hasKey("/ExtGState"));
    EXPECT_TRUE(resources.getKey("/Font").hasKey("/F1"));
    QPDFObjectHandle form = resources.getKey("/XObject").getKey("/X");
    // Starts at the form of level 0 and takes 19,999 steps down to the innermost one. A broken
    // chain ends the loop early on something that is no stream, which the assertion below then
    // reports.
    for (int level = 1; level < depth && form.isStream(); ++level) {
        form = form.getDict().getKey("/Resources").getKey("/XObject").getKey("/X");
    }
    ASSERT_TRUE(form.isStream());
    // The whole content is compared, so the one changed byte, 160 to an ordinary space, must be
    // the only difference.
    EXPECT_EQ(decoded(form), "BT /F1 12 Tf 72 700 Td (Einlage 123) Tj ET");
}

// What Ghostscript 10.00 prints, and what it means for the conversion.
TEST(PdfaPreparation, GhostscriptsWordsOfLostContentFailTheConversion) {
    // An empty reason means that the printed text tells of no lost content and the conversion may
    // stand.
    struct Case {
        std::string printed;
        std::optional<std::string> reason;
    };
    // This notice is added to several outputs to show that its asterisks and the word Warning do
    // not count as a loss by themselves, nor hide a real one.
    const std::string legacy =
        "   **** Warning: You are using the legacy PDF interpreter (-dNEWPDF=false) which is now deprecated and "
        "unsupported\n";
    // In the third case the missing fonts take precedence over the content stream error printed
    // between them. They are named in the order of their first mention, and Ryumin-Light, reported
    // twice, appears once. In the last case the message about the glyph is broken over two lines.
    const Case cases[] = {
        {legacy + "Loading NimbusSans-Regular font from /usr/share/ghostscript/10.00.0/Resource/Font/NimbusSans-Regular"
                  "... 4984840 3513401 2322696 942433 3 done.\n",
         std::nullopt},
        // A damaged file that Ghostscript repairs is no loss of content.
        {"   **** Error:  An error occurred while reading an XREF table.\n   **** The file has been damaged.\n" + legacy,
         std::nullopt},
        {"Can't find CID font \"Ryumin-Light\".\nAttempting to substitute CID font /Adobe-Japan1 for /Ryumin-Light, see "
         "doc/Use.htm#CIDFontSubstitution.\nThe substitute CID font \"Adobe-Japan1\" is not provided either. attempting "
         "to use fallback CIDFont.See doc/Use.htm#CIDFontSubstitution.\nThe fallback CID font \"CIDFallBack\" is not "
         "provided.  Finally attempting to use ArtifexBullet.\n   **** Error reading a content stream. The page may be "
         "incomplete.\n               Output may be incorrect.\nCan't find CID font \"GothicBBB-Medium\".\n"
         "Finally attempting to use ArtifexBullet.\nCan't find CID font \"Ryumin-Light\".\n" + legacy,
         "Die Schriften Ryumin-Light und GothicBBB-Medium sind nicht eingebettet und stehen Ghostscript nicht zur "
         "Verfügung; ihre Zeichen und der Rest der Seite würden im Ergebnis fehlen."},
        {"   **** Error reading a content stream. The page may be incomplete.\n               Output may be "
         "incorrect.\n   **** Error: Form stream has unbalanced q/Q operators (too many q's)\n",
         "Ghostscript konnte den Inhalt einer Seite nicht vollständig lesen; im Ergebnis würde ein Teil der Seite "
         "fehlen."},
        {"   **** Error: File did not complete the page properly and may be damaged.\n",
         "Ghostscript konnte den Inhalt einer Seite nicht vollständig lesen; im Ergebnis würde ein Teil der Seite "
         "fehlen."},
        {"GPL Ghostscript 10.00.0: Requested glyph not present in source font,\n not permitted in PDF/A, glyph will not "
         "be present in output file\n" + legacy,
         "Ghostscript fand Zeichen einer Schrift nicht und hätte sie im Ergebnis weggelassen."},
    };
    for (const Case& c : cases) EXPECT_EQ(pdf::lost_content_reason(c.printed), c.reason) << c.printed;
}

// A Type 3 font of 1000 units to the em (bounding box 600 by 700) shrinks by
// 10: its matrix grows tenfold, box, widths and d1 shrink, the drawing is
// scaled by 0.1 after d1. A font of 100 units, and one whose glyph does not
// begin with d1, stay as they are.
TEST(PdfaPreparation, LargeType3GlyphSpacesShrinkByAPowerOfTen) {
    const auto glyph = [](const std::string& content) {
        return "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream";
    };
    // All three fonts share the same matrix, so only the box, the widths and the glyph procedure
    // tell them apart. The names /A and /B lead to the same procedure, which must therefore be
    // scaled once only: a second pass would turn the 600 of d1 into 6 instead of 60.
    const auto font = [](const std::string& box, const std::string& widths, int procedure) {
        return "<< /Type /Font /Subtype /Type3 /FontMatrix [0.001 0 0 0.001 0 0] /FontBBox " + box +
               " /FirstChar 65 /LastChar 66 /Widths " + widths + " /Encoding << /Differences [65 /A /B] >>" +
               " /CharProcs << /A " + std::to_string(procedure) + " 0 R /B " + std::to_string(procedure) +
               " 0 R >> >>";
    };
    // Objects 5, 6 and 7 are the fonts /G, /K and /N; objects 8, 9 and 10 are their glyph
    // procedures, in the same order.
    const std::string pdf = hand_made_pdf({
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Resources << /Font << /G 5 0 R /K 6 0 R /N 7 0 R >> "
        ">> /Contents 4 0 R >>",
        glyph("BT /G 24 Tf 72 700 Td (AB) Tj /K 24 Tf (AB) Tj /N 24 Tf (AB) Tj ET"),
        font("[0 0 600 700]", "[600 500]", 8),
        font("[0 0 100 100]", "[100 80]", 9),
        font("[0 0 600 700]", "[600 500]", 10),
        glyph("600 0 0 0 600 700 d1 0 0 m 300 700 l 600 0 l f"),
        glyph("100 0 0 0 100 100 d1 0 0 100 100 re f"),
        glyph("0 0 m 300 700 l 600 0 l f"),
    });
    QPDF document;
    document.processMemoryFile("type3", pdf.data(), pdf.size());
    // The return value counts the fonts changed, here /G alone.
    EXPECT_EQ(pdf::shrink_large_type3_glyph_spaces(document), 1u);
    QPDFObjectHandle large = document.getObjectByID(5, 0);
    // Matrix and glyph space change in opposite directions, so the size on the page stays the
    // same: 600 x 0.001 and 60 x 0.01 are both 0.6.
    EXPECT_EQ(large.getKey("/FontMatrix").unparse(), "[ 0.01 0 0 0.01 0 0 ]");
    EXPECT_EQ(large.getKey("/FontBBox").unparse(), "[ 0 0 60 70 ]");
    EXPECT_EQ(large.getKey("/Widths").unparse(), "[ 60 50 ]");
    // The operands of d1 are divided themselves because they stand before the cm, and d1 has to
    // remain the first operator of the glyph. The path keeps its numbers and is scaled by the cm:
    // 300 x 0.1 x 0.01 is 0.3, as 300 x 0.001 was before.
    const std::shared_ptr<Buffer> drawing = document.getObjectByID(8, 0).getStreamData(qpdf_dl_all);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(drawing->getBuffer()), drawing->getSize()),
              "60 0 0 0 60 70 d1\n0.1 0 0 0.1 0 0 cm\n 0 0 m 300 700 l 600 0 l f");
    EXPECT_EQ(document.getObjectByID(6, 0).getKey("/FontMatrix").unparse(), "[ 0.001 0 0 0.001 0 0 ]");
    // /N has the same box and widths as /G, so its glyph without d1 is what holds it back. Its
    // matrix must then stay too, since a tenfold matrix over an unscaled drawing would enlarge the
    // text.
    EXPECT_EQ(document.getObjectByID(7, 0).getKey("/FontMatrix").unparse(), "[ 0.001 0 0 0.001 0 0 ]");
}

// The words of a failed run in the warning: standard error first, each line
// once, at most 20 lines and the rest counted.
TEST(PdfaPreparation, GhostscriptsWordsAreGivenOnceAndShort) {
    // The input ends every line with a line break, while the expected text has breaks only between
    // lines, so the two are built differently.
    std::string thirty;
    std::string twenty;
    for (int line = 1; line <= 30; ++line) {
        thirty += "Zeile " + std::to_string(line) + "\n";
        if (line <= 20) twenty += (line > 1 ? "\n" : "") + std::string("Zeile ") + std::to_string(line);
    }
    std::string repeated;
    for (int line = 0; line < 500; ++line) repeated += "   **** Error reading a content stream.\n";
    struct Case {
        std::string out;
        std::string err;
        std::string words;
    };
    const std::vector<Case> cases = {
        {" auf stdout \n", "\nauf stderr\n", "auf stderr\nauf stdout"},
        {"nur stdout", "", "nur stdout"},
        {"", "", "Ghostscript konnte die PDF nicht in PDF/A-1b umwandeln."},
        {"", repeated + "GPL Ghostscript 10.00.0: Unrecoverable error, exit code 1",
         "**** Error reading a content stream.\nGPL Ghostscript 10.00.0: Unrecoverable error, exit code 1"},
        {thirty, "", twenty + "\n… und 10 weitere Zeilen"},
        {thirty.substr(0, thirty.find("Zeile 22")), "", twenty + "\n… und 1 weitere Zeile"},
    };
    for (const Case& c : cases) EXPECT_EQ(pdf::ghostscript_words(c.out, c.err), c.words) << c.out << c.err;
}

// Ghostscript's /Widths of a Type 3 font rounded (9.57 where the glyph says
// 9.565) and /BaseEncoding in its encoding: the widths become the glyphs'
// own, and the base names that lead to a glyph procedure (65 -> /A under
// StandardEncoding) become /Differences entries before the entry goes.
TEST(PdfaPreparation, Type3WidthsAndBaseEncodingOfTheResultAreMended) {
    // Code 65 reaches its glyph /A only through the base encoding, while /Differences gives 66 to
    // /g1 and 67 to /g2. The procedures state their widths as the first operand of d1 or, for /g2,
    // of d0.
    const std::string pdf = hand_made_pdf({
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Resources << /Font << /T3 5 0 R >> >> "
        "/Contents 4 0 R >>",
        stream("", "BT /T3 1 Tf 10 10 Td (ABC) Tj ET"),
        "<< /Type /Font /Subtype /Type3 /FontBBox [0 0 10 10] /FontMatrix [1 0 0 1 0 0] /FirstChar 65 /LastChar 67 "
        "/Widths [9 9.57 12] /Encoding << /Type /Encoding /BaseEncoding /StandardEncoding /Differences [66 /g1 /g2] >> "
        "/CharProcs << /A 6 0 R /g1 7 0 R /g2 8 0 R >> >>",
        stream("", "8.25 0 0 0 8 8 d1 0 0 8 8 re f"),
        stream("", "9.565 0 0 0 8 8 d1 0 0 8 8 re f"),
        stream("", "12 0 d0 0 0 8 8 re f"),
    });
    QPDF document;
    document.processMemoryFile("type3", pdf.data(), pdf.size());
    // True says that the document was changed.
    EXPECT_TRUE(pdf::mend_converted_pdfa(document));
    QPDFObjectHandle font = document.getObjectByID(5, 0);
    // The 9 of code 65 gives way to 8.25 and the 9.57 of code 66 to 9.565; the 12 already agreed
    // with its glyph.
    EXPECT_EQ(font.getKey("/Widths").unparse(), "[ 8.25 9.565 12 ]");
    QPDFObjectHandle encoding = font.getKey("/Encoding");
    EXPECT_FALSE(encoding.hasKey("/BaseEncoding"));
    // A number in /Differences starts a new run, so 65 /A may follow the run from 66 without
    // moving /g1 and /g2. Without this entry code 65 would lose its glyph once /BaseEncoding is
    // gone.
    EXPECT_EQ(encoding.getKey("/Differences").unparse(), "[ 66 /g1 /g2 65 /A ]");
    // A second pass finds nothing left to mend, so the function can be run again on its own
    // result.
    EXPECT_FALSE(pdf::mend_converted_pdfa(document));
}
