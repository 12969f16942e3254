/*
 * Merges small hand-made PDFs and inspects the result from outside, with the command line tools
 * for sizes, rotation and text and with the qpdf library for the object structure. Each test
 * writes its inputs to a folder of its own, merges them into out.pdf there and then looks at that
 * file or at the error. The failure cases also look at the folder itself, since a failed merge
 * must neither change an existing output nor leave other files behind.
 */
#include <gtest/gtest.h>

#include <qpdf/QPDF.hh>

#include "pdf/pdf_merge.hpp"
#include "pdf_fixture.hpp"
#include "test_folder.hpp"

using namespace kavelo;
using kavelo::testing::hand_made_pdf;
using kavelo::testing::helvetica;
using kavelo::testing::quoted;
using kavelo::testing::run_tool;
using kavelo::testing::text_stream;

namespace {

// Two pages under an intermediate node: MediaBox and Resources come from the
// root node, Rotate from the intermediate one; the second page has its own
// MediaBox. The catalog carries an outline that the merge leaves behind.
std::string inherited_tree_pdf() {
    // Objects are numbered by their place in this list, starting at 1, so inserting an entry
    // shifts every "n 0 R" after it. The font is object 6, the two content streams are 7 and 8.
    return hand_made_pdf({
        "<< /Type /Catalog /Pages 2 0 R /Outlines 9 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 2 /MediaBox [0 0 300 400] /Resources << /Font << /F1 6 0 R >> >> >>",
        "<< /Type /Pages /Parent 2 0 R /Kids [4 0 R 5 0 R] /Count 2 /Rotate 90 >>",
        "<< /Type /Page /Parent 3 0 R /Contents 7 0 R >>",
        "<< /Type /Page /Parent 3 0 R /MediaBox [0 0 200 100] /Contents 8 0 R >>",
        helvetica,
        text_stream("Alpha"),
        text_stream("Beta"),
        "<< /Type /Outlines /Count 0 >>",
    });
}

// The page carries all its attributes itself and has no Rotate, which makes it the counterpart to
// the inherited tree. Its size of 595 x 842 is what pdfinfo labels A4.
std::string one_page_pdf(const std::string& text) {
    return hand_made_pdf({
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Resources << /Font << /F1 4 0 R >> >> /Contents 5 0 R >>",
        helvetica,
        text_stream(text),
    });
}

std::string no_pages_pdf() {
    return hand_made_pdf({"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [] /Count 0 >>"});
}

// The "-" sends the text to standard output, where run_tool picks it up.
std::string text_of(const std::filesystem::path& pdf) {
    return run_tool("pdftotext -q " + quoted(pdf.string()) + " -").output;
}

// "Page    1 size: 300 x 400 pts" and "Page    1 rot:  90" lines for each page.
std::string page_info(const std::filesystem::path& pdf) {
    // The upper limit of 99 is above the page count of any file made here. tr squeezes the padding
    // blanks, so the expected lines need not copy pdfinfo's column widths.
    return run_tool("pdfinfo -f 1 -l 99 " + quoted(pdf.string()) + " | grep -E '^Page +[0-9]+ (size|rot)' | tr -s ' '").output;
}

// Entries of the folder other than the given files.
std::vector<std::string> other_entries(const std::filesystem::path& folder, std::initializer_list<std::string> known) {
    std::vector<std::string> others;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        const auto name = entry.path().filename().string();
        // Gathers unexpected names instead of counting files, so a failure shows what was left
        // behind. The directory order is unspecified, which does not matter while callers expect
        // an empty list.
        if (std::find(known.begin(), known.end(), name) == known.end()) others.push_back(name);
    }
    return others;
}

}  // namespace

TEST(PdfMerge, PagesInOrderWithInheritedAttributesOnThePages) {
    kavelo::testing::TestFolder folder;
    const auto first = folder.write("a.pdf", inherited_tree_pdf());
    const auto second = folder.write("b.pdf", one_page_pdf("Gamma"));
    const auto output = folder / "out.pdf";
    ASSERT_TRUE(merge_pdf_documents({first, second}, output).ok());

    EXPECT_EQ(run_tool("qpdf --check " + quoted(output.string()) + " >/dev/null 2>&1").exit_code, 0);
    // Page 1 takes its size from the root node and page 2 has its own; both get the rotation of
    // the intermediate node. Page 3 comes from the second file and must not pick up that rotation.
    EXPECT_EQ(page_info(output),
              "Page 1 size: 300 x 400 pts\n"
              "Page 1 rot: 90\n"
              "Page 2 size: 200 x 100 pts\n"
              "Page 2 rot: 90\n"
              "Page 3 size: 595 x 842 pts (A4)\n"
              "Page 3 rot: 0\n");
    const auto text = text_of(output);
    const auto alpha = text.find("Alpha"), beta = text.find("Beta"), gamma = text.find("Gamma");
    // These have to stop the test: npos is the largest value, so a missing "Gamma" would still
    // pass the comparison beta < gamma.
    ASSERT_NE(alpha, std::string::npos) << text;
    ASSERT_NE(beta, std::string::npos) << text;
    ASSERT_NE(gamma, std::string::npos) << text;
    EXPECT_LT(alpha, beta);
    EXPECT_LT(beta, gamma);
}

TEST(PdfMerge, WritesANewFlatTreeAndCatalogWithConsecutiveNumbers) {
    kavelo::testing::TestFolder folder;
    const auto first = folder.write("a.pdf", inherited_tree_pdf());
    const auto output = folder / "out.pdf";
    // Giving the same file twice checks that each use gets its own copies of the objects.
    ASSERT_TRUE(merge_pdf_documents({first, first}, output).ok());

    std::ifstream stream(output, std::ios::binary);
    // The extra parentheses around the first iterator keep the line from being parsed as a
    // function declaration.
    const std::string bytes((std::istreambuf_iterator<char>(stream)), std::istreambuf_iterator<char>());
    // rfind with position 0 can match only at the start, so this tests how the file begins.
    EXPECT_EQ(bytes.rfind("%PDF-1.5\n", 0), 0u);
    // The leading line break keeps "startxref" from matching. With the next check it asks for a
    // classic cross-reference table and no cross-reference stream.
    EXPECT_NE(bytes.find("\nxref\n0 "), std::string::npos);
    EXPECT_EQ(bytes.find("/XRef"), std::string::npos);

    QPDF merged;
    merged.setSuppressWarnings(true);
    merged.processFile(output.c_str());
    EXPECT_FALSE(merged.anyWarnings());
    // Each input: 9 objects, of which 2 page tree nodes and the catalog stay
    // behind: 6 + 6 objects, then the root and the catalog.
    int expected = 1;
    // The table is a map sorted by object number, so counting along finds a gap or a wrong start.
    // expected ends one past the last number: 14 objects give 15.
    for (const auto& [objgen, entry] : merged.getXRefTable()) {
        EXPECT_EQ(objgen.getObj(), expected++);
        EXPECT_EQ(objgen.getGen(), 0);
    }
    EXPECT_EQ(expected, 15);
    auto trailer = merged.getTrailer();
    // Comparing the whole key set also rules out additions, such as an /Info or /ID entry.
    EXPECT_EQ(trailer.getKeys(), (std::set<std::string>{"/Root", "/Size"}));
    auto catalog = trailer.getKey("/Root");
    EXPECT_EQ(catalog.getObjectID(), 14);
    // The input's /Outlines must not reach the new catalog.
    EXPECT_EQ(catalog.getKeys(), (std::set<std::string>{"/Pages", "/Type"}));
    auto root = catalog.getKey("/Pages");
    EXPECT_EQ(root.getObjectID(), 13);
    EXPECT_EQ(root.getKey("/Count").getIntValue(), 4);
    // The same file twice: its pages twice, each a direct kid of the root.
    ASSERT_EQ(root.getKey("/Kids").getArrayNItems(), 4);
    for (auto kid : root.getKey("/Kids").aitems()) {
        // Compares object identities, so an equal looking node that is not the root would fail.
        // Resources and Rotate are then expected on the page itself, since the nodes that held
        // them are gone.
        EXPECT_EQ(kid.getKey("/Parent").getObjGen(), root.getObjGen());
        EXPECT_TRUE(kid.getKey("/Resources").isDictionary());
        EXPECT_EQ(kid.getKey("/Rotate").getIntValue(), 90);
    }
    const auto text = text_of(output);
    const auto first_alpha = text.find("Alpha");
    ASSERT_NE(first_alpha, std::string::npos);
    // Searching from one past the first hit proves a second copy of the text.
    EXPECT_NE(text.find("Alpha", first_alpha + 1), std::string::npos) << text;
}

TEST(PdfMerge, AnInputWithoutPagesContributesNothing) {
    kavelo::testing::TestFolder folder;
    const auto empty = folder.write("empty.pdf", no_pages_pdf());
    const auto one = folder.write("one.pdf", one_page_pdf("Delta"));
    const auto output = folder / "out.pdf";
    ASSERT_TRUE(merge_pdf_documents({empty, one}, output).ok());
    // The page of the second file becomes page 1, so the empty input leaves no gap.
    EXPECT_EQ(page_info(output), "Page 1 size: 595 x 842 pts (A4)\nPage 1 rot: 0\n");
}

TEST(PdfMerge, NoPagesAtAllWritesNothing) {
    kavelo::testing::TestFolder folder;
    const auto empty = folder.write("empty.pdf", no_pages_pdf());
    const auto output = folder / "out.pdf";
    const auto merged = merge_pdf_documents({empty, empty}, output);
    ASSERT_FALSE(merged.ok());
    EXPECT_EQ(merged.error().message, "Die ausgewählten PDFs enthalten keine Seiten.");
    // out.pdf is not among the known names, so this fails if the output was created at all, and
    // also if a temporary file remained.
    EXPECT_EQ(other_entries(folder.path(), {"empty.pdf"}), std::vector<std::string>{});
}

TEST(PdfMerge, BrokenInputsGiveTheReadErrorAndLeaveTheOutputAlone) {
    std::vector<std::string> deep_tree = {"<< /Type /Catalog /Pages 2 0 R >>"};
    const int depth = 300;
    // Builds 300 nested nodes as objects 2 to 301, each with the next as its only kid. The first
    // has no parent because it is the root, and the page becomes object 302 with parent 301. That
    // is well past the limit of 256 levels.
    for (int level = 0; level < depth; ++level) {
        const int number = 2 + level;
        deep_tree.push_back("<< /Type /Pages /Kids [" + std::to_string(number + 1) + " 0 R] /Count 1" +
                            (level > 0 ? " /Parent " + std::to_string(number - 1) + " 0 R" : "") + " >>");
    }
    deep_tree.push_back("<< /Type /Page /Parent " + std::to_string(depth + 1) + " 0 R /MediaBox [0 0 10 10] >>");

    // A null detail means that only the common start of the message is checked. In cycle.pdf node
    // 3 names the root, object 2, as its kid, so a walk without a record of visited nodes would
    // not end.
    const struct {
        const char* name;
        std::string content;
        const char* detail;
    } cases[] = {
        {"text.pdf", "Das ist keine PDF-Datei.\n", nullptr},
        {"cycle.pdf",
         hand_made_pdf({"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                        "<< /Type /Pages /Parent 2 0 R /Kids [2 0 R] /Count 1 >>"}),
         "der Seitenbaum enthält einen Knoten mehrfach"},
        {"deep.pdf", hand_made_pdf(deep_tree), "der Seitenbaum ist tiefer als 256 Ebenen"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        kavelo::testing::TestFolder folder;
        // The readable file comes first, so the failure strikes after one input has already been
        // accepted.
        const auto good = folder.write("good.pdf", one_page_pdf("Epsilon"));
        const auto broken = folder.write(c.name, c.content);
        // An output from earlier stands in place, so the test can see whether a failed merge
        // overwrote it.
        const auto output = folder.write("out.pdf", "previous content");
        const auto merged = merge_pdf_documents({good, broken}, output);
        ASSERT_FALSE(merged.ok());
        // The message must name the input that failed, not the readable one before it.
        const std::string prefix = "PDF konnte nicht gelesen werden (" + broken.string() + "): ";
        EXPECT_EQ(merged.error().message.rfind(prefix, 0), 0u) << merged.error().message;
        if (c.detail != nullptr) {
            EXPECT_NE(merged.error().message.find(c.detail), std::string::npos) << merged.error().message;
        }
        std::ifstream kept(output);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "previous content");
        EXPECT_EQ(other_entries(folder.path(), {"good.pdf", c.name, "out.pdf"}), std::vector<std::string>{});
    }
}

TEST(PdfMerge, AnUnwritableOutputGivesTheSaveError) {
    kavelo::testing::TestFolder folder;
    const auto one = folder.write("one.pdf", one_page_pdf("Zeta"));
    // The folder "missing" is never created, so the inputs are readable and the failure comes from
    // saving. The message carries the system's text and number for a path that does not exist.
    const auto merged = merge_pdf_documents({one, one}, folder / "missing" / "out.pdf");
    ASSERT_FALSE(merged.ok());
    EXPECT_EQ(merged.error().message, "PDF konnte nicht gespeichert werden: No such file or directory (os error 2)");
}

TEST(PdfMerge, InheritedAttributesAreSoughtThroughAtMost64Ancestors) {
    // A chain of nodes below a root that holds the MediaBox; the page hangs
    // below the last node, `levels` ancestors away from the root.
    auto chain_pdf = [](int levels) {
        std::vector<std::string> objects = {"<< /Type /Catalog /Pages 2 0 R >>"};
        // The nodes are objects 2 to levels + 1 and the page follows as levels + 2. With 64 levels
        // the root is the page's 64th ancestor, counted from the page upwards.
        for (int level = 0; level < levels; ++level) {
            const int number = 2 + level;
            objects.push_back("<< /Type /Pages /Kids [" + std::to_string(number + 1) + " 0 R] /Count 1" +
                              (level == 0 ? std::string(" /MediaBox [0 0 123 456]")
                                          : " /Parent " + std::to_string(number - 1) + " 0 R") +
                              " >>");
        }
        objects.push_back("<< /Type /Page /Parent " + std::to_string(levels + 1) + " 0 R >>");
        return hand_made_pdf(objects);
    };
    // The two values sit on both sides of the limit: at 64 the root is the last ancestor looked
    // at, at 65 it is one too far. The merge succeeds either way; the page then simply has no
    // MediaBox.
    for (const auto& [levels, inherited] : {std::pair{64, true}, std::pair{65, false}}) {
        SCOPED_TRACE(levels);
        kavelo::testing::TestFolder folder;
        const auto input = folder.write("kette.pdf", chain_pdf(levels));
        const auto output = folder / "out.pdf";
        ASSERT_TRUE(merge_pdf_documents({input, input}, output).ok());
        QPDF merged;
        merged.setSuppressWarnings(true);
        merged.processFile(output.c_str());
        auto page = merged.getRoot().getKey("/Pages").getKey("/Kids").getArrayItem(0);
        // hasKey looks at the page's own dictionary and not at its parents, so it shows whether
        // the merge copied the value down.
        EXPECT_EQ(page.hasKey("/MediaBox"), inherited);
        if (inherited) {
            // unparse writes its own spacing, which is why the expected text has blanks inside the
            // brackets although the input had none.
            EXPECT_EQ(page.getKey("/MediaBox").unparse(), "[ 0 0 123 456 ]");
        }
    }
}
