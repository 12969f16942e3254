/*
 * Tests append_signature_pages, which puts the pages of a signature form behind those of a source
 * PDF. It tries a full rewrite first and, when that fails, an incremental update that leaves the
 * source bytes in front; when both fail, the error joins the two causes. KAVELO_TEST_FAULT, set
 * through FaultSwitch before the call, forces the second way or makes both fail. The sources are
 * written by hand, and the results are judged with qpdf, pdfinfo and pdftotext instead of the code
 * under test.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include <qpdf/QPDF.hh>

#include "pdf/signature_append.hpp"
#include "pdf_fixture.hpp"
#include "test_folder.hpp"

using namespace kavelo;
using kavelo::testing::hand_made_pdf;
using kavelo::testing::helvetica;
using kavelo::testing::quoted;
using kavelo::testing::run_tool;
using kavelo::testing::text_stream;

namespace {

// The objects are numbered from 1 in list order, and the references rely on that: 2 is the page
// tree, 4 the font, 5 the content. root_extra lands in the page tree, so a test can leave out or
// spoil its Count.
std::string source_pdf(const std::string& root_extra = "/Count 1") {
    return hand_made_pdf({
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] " + root_extra + " >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Resources << /Font << /F1 4 0 R >> >> /Contents 5 0 R >>",
        helvetica,
        text_stream("Quelle"),
    });
}

// Size and width are fixed, as the tests look at the text and its page and not at the layout.
SignatureItem item(float x, float y, std::string text, std::string font = "Helvetica") {
    SignatureItem result;
    result.x = x;
    result.y = y;
    result.text = std::move(text);
    result.font = std::move(font);
    result.size = 12;
    result.width = 50;
    return result;
}

// The middle page is empty and must not be written: one source page and two filled ones give the 3
// pages expected throughout, where 4 would mean that the empty one was added.
BankSignatureForm two_page_form() {
    BankSignatureForm form;
    form.pages = {SignaturePage{{item(72, 700, "Erste Zusatzseite")}}, SignaturePage{},
                  SignaturePage{{item(72, 600, "Zweite Zusatzseite", "Times-Bold")}}};
    return form;
}

std::string read_all(const std::filesystem::path& path) {
    std::ifstream stream(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(stream), {});
}

// Gives -1 when pdfinfo prints no page count, so an unreadable file is not mistaken for one with 0
// pages.
int page_count(const std::filesystem::path& pdf) {
    const auto info = run_tool("pdfinfo " + quoted(pdf.string()) + " | sed -n 's/^Pages: *//p'").output;
    return info.empty() ? -1 : std::atoi(info.c_str());
}

// qpdf ends with 3 when it has only warnings, so asking for 0 also turns down files that it merely
// complains about.
bool qpdf_check(const std::filesystem::path& pdf) {
    return run_tool("qpdf --check " + quoted(pdf.string()) + " >/dev/null 2>&1").exit_code == 0;
}

// The destructor also runs when an ASSERT leaves the test early, so the fault cannot leak into the
// next test. It removes the variable and does not restore an earlier value, so these objects must
// not be nested.
class FaultSwitch {
public:
    explicit FaultSwitch(const char* fault) { ::setenv("KAVELO_TEST_FAULT", fault, 1); }
    ~FaultSwitch() { ::unsetenv("KAVELO_TEST_FAULT"); }
};

// Sorted because directory_iterator promises no order. Comparing the whole list brings any
// forgotten temporary file to light.
std::vector<std::string> folder_entries(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace

TEST(SignatureAppend, RewriteAddsThePagesLastWithAClassicTable) {
    kavelo::testing::TestFolder folder;
    const auto source = folder.write("quelle.pdf", source_pdf());
    // The same source with object streams and a cross-reference stream.
    const auto compressed = folder / "komprimiert.pdf";
    ASSERT_EQ(run_tool("qpdf --object-streams=generate " + quoted(source.string()) + " " + quoted(compressed.string()))
                  .exit_code,
              0);
    // Makes sure that this input really has a cross-reference stream; otherwise the loop would
    // test the same kind of source twice.
    ASSERT_NE(read_all(compressed).find("/XRef"), std::string::npos);

    for (const auto& input : {source, compressed}) {
        SCOPED_TRACE(input.filename());
        // Both rounds use this path, so the second one also writes over an existing result.
        const auto output = folder / "ergebnis.pdf";
        ASSERT_TRUE(append_signature_pages(two_page_form(), input, output).ok());
        EXPECT_TRUE(qpdf_check(output));
        EXPECT_EQ(page_count(output), 3);
        const auto bytes = read_all(output);
        // Neither kind of stream may remain, even when the source had both: objects are written
        // out plainly and indexed by the classic table that is looked for next.
        EXPECT_EQ(bytes.find("/XRef"), std::string::npos);
        EXPECT_EQ(bytes.find("/ObjStm"), std::string::npos);
        EXPECT_NE(bytes.find("\nxref\n0 "), std::string::npos);
        EXPECT_EQ(bytes.find("%PDF-1."), 0u);

        QPDF before;
        before.processFile(input.c_str());
        QPDF result;
        result.processFile(output.c_str());
        auto root = result.getRoot().getKey("/Pages");
        // Existing objects keep their numbers.
        EXPECT_EQ(root.getObjGen(), before.getRoot().getKey("/Pages").getObjGen());
        EXPECT_EQ(root.getKey("/Count").getIntValue(), 3);
        const auto text = run_tool("pdftotext -q " + quoted(output.string()) + " -").output;
        const auto original = text.find("Quelle"), first = text.find("Erste Zusatzseite"),
                   second = text.find("Zweite Zusatzseite");
        // npos is the largest size_t, so without these checks a missing last text would pass the
        // comparison of positions below.
        ASSERT_NE(original, std::string::npos);
        ASSERT_NE(first, std::string::npos);
        ASSERT_NE(second, std::string::npos);
        EXPECT_LT(original, first);
        EXPECT_LT(first, second);
    }
}

// The root's Count is the number of pages written below it, whatever the
// source's said (missing, not a number, too low, too high).
TEST(SignatureAppend, TheRootCountIsWrittenFromThePages) {
    for (const char* count : {"", "/Count (drei)", "/Count 0", "/Count 7"}) {
        SCOPED_TRACE(count);
        // Each source goes through both ways, as the rewrite and the incremental update each have
        // to write the count.
        for (const char* fault : {"", "append-rewrite"}) {
            SCOPED_TRACE(fault);
            kavelo::testing::TestFolder folder;
            const auto source = folder.write("quelle.pdf", source_pdf(count));
            const auto output = folder / "ergebnis.pdf";
            FaultSwitch set(fault);
            const auto appended = append_signature_pages(two_page_form(), source, output);
            ASSERT_TRUE(appended.ok()) << appended.error().message;
            EXPECT_TRUE(appended->empty());  // nothing was passed over
            QPDF result;
            result.setSuppressWarnings(true);
            result.processFile(output.c_str());
            // With /Count 7 in the source, adding two would give 9; counting the one real page and
            // the two new ones gives 3.
            EXPECT_EQ(result.getRoot().getKey("/Pages").getKey("/Count").getIntValue(), 3);
            EXPECT_EQ(page_count(output), 3);
        }
    }
}

TEST(SignatureAppend, TheIncrementalUpdateKeepsTheSourceBytesInFront) {
    kavelo::testing::TestFolder folder;
    const auto source = folder.write("quelle.pdf", source_pdf());
    const auto output = folder / "ergebnis.pdf";
    // The rewrite is made to fail, so the call has to go on to the incremental update.
    FaultSwitch fault("append-rewrite");
    ASSERT_TRUE(append_signature_pages(two_page_form(), source, output).ok());
    const auto before = read_all(source);
    const auto after = read_all(output);
    ASSERT_GT(after.size(), before.size());
    // Compares just the first before.size() bytes: the update may add to the end but must not
    // change a byte of the source.
    EXPECT_EQ(after.compare(0, before.size(), before), 0);
    // The new trailer points back to the source's cross-reference table through /Prev; without it
    // a reader would not find the old objects.
    EXPECT_NE(after.find("/Prev "), std::string::npos);
    EXPECT_TRUE(qpdf_check(output));
    EXPECT_EQ(page_count(output), 3);
    // Page 3 holds the third form page: the source takes page 1, the first form page takes 2, and
    // the empty one takes none.
    const auto text = run_tool("pdftotext -q -f 3 -l 3 " + quoted(output.string()) + " -").output;
    EXPECT_NE(text.find("Zweite Zusatzseite"), std::string::npos) << text;
}

TEST(SignatureAppend, OutputEqualToTheSourceReplacesIt) {
    for (const char* fault : {"", "append-rewrite"}) {
        SCOPED_TRACE(fault);
        kavelo::testing::TestFolder folder;
        const auto source = folder.write("quelle.pdf", source_pdf());
        FaultSwitch set(fault);
        // One path serves as input and output, so the source must not be overwritten while it is
        // still being read.
        ASSERT_TRUE(append_signature_pages(two_page_form(), source, source).ok());
        EXPECT_EQ(page_count(source), 3);
        EXPECT_TRUE(qpdf_check(source));
        // The source's name is all that may remain, so whatever was written on the way has to be
        // renamed or removed.
        EXPECT_EQ(folder_entries(folder.path()), std::vector<std::string>{"quelle.pdf"});
    }
}

TEST(SignatureAppend, AFailedWriteKeepsTheSourceAndLeavesNoTemporaryFile) {
    kavelo::testing::TestFolder folder;
    const auto original = source_pdf();
    const auto source = folder.write("quelle.pdf", original);
    // This fault strikes the writing itself, which both ways need, so the fallback cannot help.
    FaultSwitch fault("interrupted-write");
    const auto appended = append_signature_pages(two_page_form(), source, source);
    ASSERT_FALSE(appended.ok());
    // The fallback failed with the same text, so the message says "aus demselben Grund" and does
    // not repeat it.
    EXPECT_EQ(appended.error().message,
              "PDF konnte nicht gespeichert werden: No space left on device (os error 28) (Fallback ebenfalls "
              "fehlgeschlagen: aus demselben Grund)");
    // Source and output are the same file here, so a failed write has to leave it unchanged byte
    // for byte.
    EXPECT_EQ(read_all(source), original);
    EXPECT_EQ(folder_entries(folder.path()), std::vector<std::string>{"quelle.pdf"});
}

TEST(SignatureAppend, BothWaysFailingGiveTheCombinedText) {
    // first is the cause from the rewrite and second the one from the fallback. The two differ
    // only for kein-baum.pdf, where one way fails at writing the page tree and the other at
    // reading it.
    const struct {
        const char* name;
        std::string content;
        std::string first;
        std::string second;
    } cases[] = {
        {"ohne-seiten.pdf", hand_made_pdf({"<< /Type /Catalog >>"}),
         "PDF-Seitenbaum fehlt: der Katalog hat keinen Eintrag /Pages", "aus demselben Grund"},
        {"direkt.pdf", hand_made_pdf({"<< /Type /Catalog /Pages << /Type /Pages /Kids [] /Count 0 >> >>"}),
         "PDF-Seitenbaum fehlt: erwartet Reference, gefunden dictionary", "aus demselben Grund"},
        {"kein-baum.pdf", hand_made_pdf({"<< /Type /Catalog /Pages 2 0 R >>", "[1 2 3]"}),
         "PDF-Seitenbaum konnte nicht geschrieben werden: Objekt 2 ist kein Dictionary, sondern array",
         "PDF-Seitenbaum konnte nicht gelesen werden: Objekt 2 ist kein Dictionary, sondern array"},
        {"ohne-kids.pdf", hand_made_pdf({"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Count 0 >>"}),
         "PDF-Seitenliste fehlt: der Seitenbaum hat kein Array /Kids", "aus demselben Grund"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        kavelo::testing::TestFolder folder;
        const auto source = folder.write(c.name, c.content);
        const auto appended = append_signature_pages(two_page_form(), source, folder / "ergebnis.pdf");
        ASSERT_FALSE(appended.ok());
        EXPECT_EQ(appended.error().message, c.first + " (Fallback ebenfalls fehlgeschlagen: " + c.second + ")");
        // After a failure there must be no ergebnis.pdf, not even an empty or partial one.
        EXPECT_EQ(folder_entries(folder.path()), std::vector<std::string>{c.name});
    }
}

TEST(SignatureAppend, ATextFileNamedPdfFailsToReadBothTimes) {
    kavelo::testing::TestFolder folder;
    // The file exists and can be read, so the error must come from its content; the extension
    // alone does not make it a PDF.
    const auto source = folder.write("text.pdf", "Nur Text, keine PDF.\n");
    const auto appended = append_signature_pages(two_page_form(), source, folder / "ergebnis.pdf");
    ASSERT_FALSE(appended.ok());
    // The path once, the cause in German, nothing repeated.
    EXPECT_EQ(appended.error().message, "PDF konnte nicht gelesen werden (" + source.string() +
                                            "): die Datei ist keine PDF-Datei (Fallback ebenfalls fehlgeschlagen: aus "
                                            "demselben Grund)");
}
