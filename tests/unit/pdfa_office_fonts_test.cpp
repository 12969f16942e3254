// The fonts that the PDF/A-1b conversion gives Ghostscript for office fonts
// that PDFs do not embed, and the judgement of a run that left PDF/A.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>

#include <qpdf/QPDF.hh>

#include "pdf/pdfa/conversion.hpp"
#include "pdf/pdfa/ghostscript_report.hpp"
#include "pdf/pdfa/office_fonts.hpp"
#include "pdf/pdfa/result_mend.hpp"
#include "pdf_fixture.hpp"
#include "test_folder.hpp"

using namespace kavelo;
using kavelo::testing::TestFolder;
using ::testing::ElementsAre;
namespace fs = std::filesystem;

namespace {

std::vector<std::string> entry_texts(const std::vector<pdf::FontMapEntry>& entries) {
    std::vector<std::string> texts;
    for (const auto& entry : entries) texts.push_back(entry.name + " " + entry.file.filename().string());
    return texts;
}

}  // namespace

// The family's own file comes first (its name compared without regard to
// case, as on Windows), then the metric-compatible one; a style without a
// file has no entries; the first folder that holds a file wins.
TEST(PdfaOfficeFonts, EachNameGetsTheFirstFileFound) {
    TestFolder own, free;
    std::ofstream(own / "CALIBRIB.TTF") << "ttf";
    std::ofstream(free / "Carlito-Regular.ttf") << "ttf";
    std::ofstream(free / "Carlito-Bold.ttf") << "ttf";
    std::ofstream(free / "LiberationSerif-Italic.ttf") << "ttf";
    fs::create_directories(free / "Carlito-Italic.ttf");  // a folder, not a font
    EXPECT_THAT(entry_texts(pdf::office_font_map({own.path(), free.path()})),
                ElementsAre("Calibri Carlito-Regular.ttf", "Calibri,Bold CALIBRIB.TTF", "Calibri-Bold CALIBRIB.TTF",
                            "TimesNewRoman,Italic LiberationSerif-Italic.ttf",
                            "TimesNewRoman-Italic LiberationSerif-Italic.ttf",
                            "TimesNewRomanPS,Italic LiberationSerif-Italic.ttf",
                            "TimesNewRomanPS-Italic LiberationSerif-Italic.ttf",
                            "TimesNewRomanPS-ItalicMT LiberationSerif-Italic.ttf"));
}

TEST(PdfaOfficeFonts, FontMapTextAndGhostscriptArguments) {
    const std::vector<pdf::FontMapEntry> entries = {{"Arial-BoldMT", "/Schriften (neu)/arialbd.ttf"},
                                                    {"ArialMT", "/Schriften (neu)/arial.ttf"},
                                                    {"Calibri", "/usr/share/fonts/Carlito-Regular.ttf"}};
    EXPECT_EQ(pdf::fontmap_text(entries),
              "/Arial-BoldMT (/Schriften \\(neu\\)/arialbd.ttf) ;\n"
              "/ArialMT (/Schriften \\(neu\\)/arial.ttf) ;\n"
              "/Calibri (/usr/share/fonts/Carlito-Regular.ttf) ;\n");
    EXPECT_THAT(pdf::font_map_folders(entries), ElementsAre("/Schriften (neu)", "/usr/share/fonts"));
    // The font arguments follow the profile's permission.
    const std::vector<std::string> arguments =
        pdfa_ghostscript_arguments("/icc/srgb.icc", "/akten/.a-pdfa-x.pdf", "/tmp/k/pdfa_def.ps", "/akten/a.pdf",
                                   {"-sFONTMAP=Fontmap:/tmp/k/Fontmap.office", "--permit-file-read=/fonts/"});
    ASSERT_EQ(arguments.size(), 23u);
    EXPECT_THAT(std::vector<std::string>(arguments.begin() + 17, arguments.end()),
                ElementsAre("--permit-file-read=/icc/srgb.icc", "-sFONTMAP=Fontmap:/tmp/k/Fontmap.office",
                            "--permit-file-read=/fonts/", "-sOutputFile=/akten/.a-pdfa-x.pdf", "/tmp/k/pdfa_def.ps",
                            "/akten/a.pdf"));
}

// What Ghostscript 10.00 prints when a substitute's widths differ, and a
// run that says it left PDF/A for another reason.
TEST(PdfaOfficeFonts, ARunThatLeftPdfAFailsAndNamesTheFont) {
    const std::string reverted =
        "GPL Ghostscript 10.00.0: \n **** A font missing from the input PDF has been substituted with a different "
        "font.\n\tWidths may differ, reverting to normal PDF output!\n";
    struct Case {
        std::string printed;
        std::string reason;
    };
    const Case cases[] = {
        {"Querying operating system for font files...\nSubstituting font Helvetica for Calibri.\n" + reverted,
         "Die Schrift Calibri ist nicht eingebettet, und es steht Ghostscript keine Schrift mit denselben "
         "Zeichenbreiten zur Verfügung; das Ergebnis wäre kein PDF/A-1b."},
        {"Substituting font Helvetica for Verdana.\nSubstituting font Times-Roman for Georgia,Bold.\n"
         "Substituting font Helvetica for Verdana.\n" + reverted,
         "Die Schriften Verdana und Georgia,Bold sind nicht eingebettet, und es steht Ghostscript keine Schrift mit "
         "denselben Zeichenbreiten zur Verfügung; das Ergebnis wäre kein PDF/A-1b."},
        {reverted, "Eine Schrift ist nicht eingebettet, und es steht Ghostscript keine Schrift mit denselben "
                   "Zeichenbreiten zur Verfügung; das Ergebnis wäre kein PDF/A-1b."},
        {"GPL Ghostscript 10.00.0: some feature not permitted, reverting to normal PDF output\n",
         "Ghostscript hat statt PDF/A-1b ein gewöhnliches PDF geschrieben."},
    };
    for (const Case& c : cases) EXPECT_EQ(pdf::lost_content_reason(c.printed), c.reason) << c.printed;
    // A font found under its name, or substituted with the same widths, is
    // no failure.
    EXPECT_EQ(pdf::lost_content_reason("Loading Calibri font from /usr/share/fonts/truetype/crosextra/Carlito-Regular."
                                       "ttf... 4850160 3289648 3247932 1828728 3 done.\nUsing Carlito font for Calibri.\n"
                                       "Substituting font Times-Roman for TimesNewRoman.\n"),
              std::nullopt);
}

// The XMP identification that Ghostscript writes while it keeps to PDF/A,
// as an attribute or as an element; an ordinary PDF lacks it.
TEST(PdfaOfficeFonts, OnlyAResultThatIdentifiesAsPdfA1bCounts) {
    const auto with_metadata = [](const std::string& xmp) {
        const std::string stream =
            "<< /Type /Metadata /Subtype /XML /Length " + std::to_string(xmp.size()) + " >>\nstream\n" + xmp + "\nendstream";
        return kavelo::testing::hand_made_pdf({"<< /Type /Catalog /Pages 2 0 R /Metadata 3 0 R >>",
                                               "<< /Type /Pages /Kids [] /Count 0 >>", stream});
    };
    struct Case {
        std::string xmp;
        bool pdfa;
    };
    const Case cases[] = {
        {"<rdf:Description rdf:about=\"\" xmlns:pdfaid='http://www.aiim.org/pdfa/ns/id/' pdfaid:part='1' "
         "pdfaid:conformance='B'/>",
         true},
        {"<rdf:Description><pdfaid:part>1</pdfaid:part><pdfaid:conformance>B</pdfaid:conformance></rdf:Description>",
         true},
        {"<rdf:Description pdfaid:part=\"2\" pdfaid:conformance=\"B\"/>", false},
        {"<rdf:Description xmlns:pdf='http://ns.adobe.com/pdf/1.3/' pdf:Producer='GPL Ghostscript 10.00.0'/>", false},
    };
    for (const Case& c : cases) {
        const std::string pdf = with_metadata(c.xmp);
        QPDF document;
        document.processMemoryFile("xmp", pdf.data(), pdf.size());
        EXPECT_EQ(pdf::identifies_as_pdfa_1b(document), c.pdfa) << c.xmp;
    }
    const std::string without = kavelo::testing::hand_made_pdf(
        {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [] /Count 0 >>"});
    QPDF document;
    document.processMemoryFile("ohne", without.data(), without.size());
    EXPECT_FALSE(pdf::identifies_as_pdfa_1b(document));
}
