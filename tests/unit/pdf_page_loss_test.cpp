// Sources whose page trees are damaged in the ways that used to lose pages
// while reporting success: a page that exists but cannot be read, a kid
// that names no object, an indirect Kids array, cycles, object numbers at
// the end of the range and a linearized file cut short.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>

#include <qpdf/QPDF.hh>

#include "pdf/pdf_merge.hpp"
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

// Three pages "Eins", "Zwei", "Drei" (objects 4, 5, 6) under root 2; the
// second page's body and the root's Kids as the case needs them.
std::string three_pages(const std::string& second_page = "<< /Type /Page /Parent 2 0 R /Contents 8 0 R >>",
                        const std::string& kids = "[4 0 R 5 0 R 6 0 R]", const std::vector<std::string>& extra = {}) {
    std::vector<std::string> objects = {
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids " + kids + " /Count 3 /MediaBox [0 0 300 400] /Resources << /Font << /F1 3 0 R >> >> >>",
        helvetica,
        "<< /Type /Page /Parent 2 0 R /Contents 7 0 R >>",
        second_page,
        "<< /Type /Page /Parent 2 0 R /Contents 9 0 R >>",
        text_stream("Eins"),
        text_stream("Zwei"),
        text_stream("Drei"),
    };
    objects.insert(objects.end(), extra.begin(), extra.end());
    return hand_made_pdf(objects);
}

std::string nested_arrays(int depth) { return std::string(depth, '[') + std::string(depth, ']'); }

// The words of the pages, one line per page, as poppler reads them.
std::string page_words(const std::filesystem::path& pdf) {
    return run_tool("pdftotext -q " + quoted(pdf.string()) + " - | tr -s '\\n\\f' ' '").output;
}

int page_count(const std::filesystem::path& pdf) {
    const auto info = run_tool("pdfinfo " + quoted(pdf.string()) + " 2>/dev/null | sed -n 's/^Pages: *//p'").output;
    return info.empty() ? -1 : std::atoi(info.c_str());
}

bool qpdf_check(const std::filesystem::path& pdf) {
    return run_tool("qpdf --check " + quoted(pdf.string()) + " >/dev/null 2>&1").exit_code == 0;
}

std::string read_all(const std::filesystem::path& path) {
    std::ifstream stream(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(stream), {});
}

BankSignatureForm one_page_form() {
    SignatureItem item;
    item.x = 72;
    item.y = 300;
    item.text = "Zusatz";
    item.font = "Helvetica";
    item.size = 12;
    item.width = 50;
    BankSignatureForm form;
    form.page_width = 300;
    form.page_height = 400;
    form.pages = {SignaturePage{{item}}};
    return form;
}

using Way = Result<pdf::PageLosses> (*)(const BankSignatureForm&, const std::filesystem::path&, const std::string&,
                       const std::filesystem::path&);
const std::pair<const char*, Way> both_ways[] = {{"rewrite", &append_by_rewrite},
                                                 {"incremental update", &append_by_incremental_update}};

// A damaged page dictionary that qpdf reads as null while poppler and
// Ghostscript still show the page: an array left open, and arrays nested
// deeper than qpdf parses.
const std::pair<const char*, std::string> unreadable_second_pages[] = {
    {"offenes Array", "<< /Type /Page /Parent 2 0 R /Contents 8 0 R /Foo [1 2 >>"},
    {"tief verschachtelt", "<< /Type /Page /Parent 2 0 R /Contents 8 0 R /Foo " + nested_arrays(600) + " >>"},
};

}  // namespace

TEST(PageLoss, APageThatExistsButCannotBeReadFailsTheMerge) {
    for (const auto& [name, second_page] : unreadable_second_pages) {
        SCOPED_TRACE(name);
        kavelo::testing::TestFolder folder;
        const auto input = folder.write("quelle.pdf", three_pages(second_page));
        ASSERT_EQ(page_count(input), 3);  // the page is there for poppler
        const auto other = folder.write("andere.pdf", three_pages());
        const auto merged = merge_pdf_documents({other, input}, folder / "ergebnis.pdf");
        ASSERT_FALSE(merged.ok());
        EXPECT_EQ(merged.error().message, "PDF konnte nicht gelesen werden (" + input.string() +
                                              "): Seite 2 (Objekt 5 0) ist beschädigt und kann nicht gelesen werden");
        EXPECT_FALSE(std::filesystem::exists(folder / "ergebnis.pdf"));
    }
}

TEST(PageLoss, APageThatExistsButCannotBeReadFailsBothWaysOfAppending) {
    for (const auto& [name, second_page] : unreadable_second_pages) {
        SCOPED_TRACE(name);
        kavelo::testing::TestFolder folder;
        const auto source = folder.write("quelle.pdf", three_pages(second_page));
        const std::string reason = "PDF konnte nicht gelesen werden (" + source.string() +
                                   "): Seite 2 (Objekt 5 0) ist beschädigt und kann nicht gelesen werden";
        const auto appended = append_signature_pages(one_page_form(), source, folder / "ergebnis.pdf");
        ASSERT_FALSE(appended.ok());
        EXPECT_EQ(appended.error().message, reason + " (Fallback ebenfalls fehlgeschlagen: aus demselben Grund)");
        EXPECT_FALSE(std::filesystem::exists(folder / "ergebnis.pdf"));
    }
}

// Kids that name no object, and direct values in Kids, are passed over; an
// indirect Kids array is followed. Either way every page that exists arrives, the appended one
// last, and the written tree holds no null. Where fewer pages arrive than
// the root's Count announces, the answer says how many.
TEST(PageLoss, MissingKidsArePassedOverAndIndirectKidsAreFollowed) {
    const struct {
        const char* name;
        std::string source;
        std::string words;
        int pages;
        bool lost_one;  // of the three announced
    } cases[] = {
        {"fehlendes Objekt", three_pages("<< /Type /Page /Parent 2 0 R /Contents 8 0 R >>", "[4 0 R 99 0 R 6 0 R]"),
         "Eins Drei ", 2, true},
        {"falsche Generation", three_pages("<< /Type /Page /Parent 2 0 R /Contents 8 0 R >>", "[4 0 R 5 3 R 6 0 R]"),
         "Eins Drei ", 2, true},
        {"indirekte Kids", three_pages("<< /Type /Page /Parent 2 0 R /Contents 8 0 R >>", "10 0 R", {"[4 0 R 5 0 R 6 0 R]"}),
         "Eins Zwei Drei ", 3, false},
        {"direkte Werte in Kids",
         three_pages("<< /Type /Page /Parent 2 0 R /Contents 8 0 R >>",
                     "[4 0 R null 0 (R) << /Type /Page /MediaBox [0 0 9 9] >> 6 0 R]"),
         "Eins Drei ", 2, true},
        {"indirekte Kids mit fehlendem Objekt",
         three_pages("<< /Type /Page /Parent 2 0 R /Contents 8 0 R >>", "10 0 R", {"[4 0 R 77 0 R 5 0 R 6 0 R]"}),
         "Eins Zwei Drei ", 3, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        kavelo::testing::TestFolder folder;
        const auto source = folder.write("quelle.pdf", c.source);
        const std::string bytes = read_all(source);
        for (const auto& [way_name, way] : both_ways) {
            SCOPED_TRACE(way_name);
            const auto output = folder / "ergebnis.pdf";
            const auto appended = way(one_page_form(), source, bytes, output);
            ASSERT_TRUE(appended.ok()) << appended.error().message;
            ASSERT_EQ(appended->size(), c.lost_one ? 1u : 0u);
            if (c.lost_one) {
                EXPECT_EQ((*appended)[0].source, source.string());
                EXPECT_EQ((*appended)[0].announced, 3);
                EXPECT_EQ((*appended)[0].readable, 2);
            }
            EXPECT_TRUE(qpdf_check(output));
            EXPECT_EQ(page_count(output), c.pages + 1);
            EXPECT_EQ(page_words(output), c.words + "Zusatz ");
            // What Ghostscript counts, too.
            EXPECT_EQ(run_tool("gs -q -dNODISPLAY -dNOSAFER -c '(" + output.string() +
                               ") (r) file runpdfbegin pdfpagecount = quit' 2>/dev/null")
                          .output,
                      std::to_string(c.pages + 1) + "\n");
            EXPECT_EQ(read_all(output).find("/Kids 10 0  "), std::string::npos);
        }
        const auto merged = merge_pdf_documents({source, source}, folder / "zusammen.pdf");
        ASSERT_TRUE(merged.ok());
        EXPECT_EQ(merged->size(), c.lost_one ? 2u : 0u);  // once for each time the source is given
        EXPECT_EQ(page_count(folder / "zusammen.pdf"), 2 * c.pages);
        EXPECT_EQ(page_words(folder / "zusammen.pdf"), c.words + c.words);
    }
}

TEST(PageLoss, PageTreeCyclesAreRefusedByBothWaysOfAppending) {
    const struct {
        const char* name;
        std::string source;
    } cases[] = {
        {"Knoten listet sich selbst",
         three_pages("<< /Type /Page /Parent 2 0 R /Contents 8 0 R >>", "[4 0 R 2 0 R 6 0 R]")},
        {"Zyklus über einen Zwischenknoten",
         three_pages("<< /Type /Page /Parent 2 0 R /Contents 8 0 R >>", "[4 0 R 10 0 R]",
                     {"<< /Type /Pages /Parent 2 0 R /Kids [5 0 R 2 0 R] /Count 1 >>"})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        kavelo::testing::TestFolder folder;
        const auto source = folder.write("quelle.pdf", c.source);
        const auto appended = append_signature_pages(one_page_form(), source, folder / "ergebnis.pdf");
        ASSERT_FALSE(appended.ok());
        const std::string reason =
            "PDF konnte nicht gelesen werden (" + source.string() + "): der Seitenbaum enthält einen Knoten mehrfach (Objekt 2)";
        EXPECT_EQ(appended.error().message, reason + " (Fallback ebenfalls fehlgeschlagen: aus demselben Grund)");
        EXPECT_FALSE(std::filesystem::exists(folder / "ergebnis.pdf"));
        // The merge refuses the same source with the same description.
        const auto merged = merge_pdf_documents({source, source}, folder / "zusammen.pdf");
        ASSERT_FALSE(merged.ok());
        EXPECT_EQ(merged.error().message, reason);
    }
}

TEST(PageLoss, ObjectNumbersAtTheEndOfTheRangeMakeTheSourceUnreadable) {
    kavelo::testing::TestFolder folder;
    // The one-page source with one more object numbered 2147483647.
    std::string pdf = "%PDF-1.4\n";
    const std::vector<std::string> objects = {
        "<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 400] >>"};
    std::vector<std::size_t> offsets;
    for (std::size_t i = 0; i < objects.size(); ++i) {
        offsets.push_back(pdf.size());
        pdf += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const std::size_t last = pdf.size();
    pdf += "2147483647 0 obj\n(letztes)\nendobj\n";
    const std::size_t xref = pdf.size();
    char line[32];
    pdf += "xref\n0 4\n0000000000 65535 f \n";
    for (const auto offset : offsets) {
        std::snprintf(line, sizeof line, "%010zu 00000 n \n", offset);
        pdf += line;
    }
    std::snprintf(line, sizeof line, "%010zu 00000 n \n", last);
    pdf += std::string("2147483647 1\n") + line;
    pdf += "trailer\n<< /Size 2147483647 /Root 1 0 R >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
    const auto source = folder.write("quelle.pdf", pdf);

    const auto appended = append_signature_pages(one_page_form(), source, folder / "ergebnis.pdf");
    ASSERT_FALSE(appended.ok());
    const std::string reason = "PDF konnte nicht gelesen werden (" + source.string() +
                               "): die Objektnummer 2147483647 ist größer als die größte zulässige (8388607)";
    EXPECT_EQ(appended.error().message, reason + " (Fallback ebenfalls fehlgeschlagen: aus demselben Grund)");
    EXPECT_FALSE(std::filesystem::exists(folder / "ergebnis.pdf"));
}

// A linearized file cut before its final "startxref": the last keyword left
// is the first page's "startxref 0", which names no cross-reference section.
TEST(PageLoss, ALinearizedSourceCutShortGivesTheUpdateItsOwnReason) {
    kavelo::testing::TestFolder folder;
    const auto plain = folder.write("plain.pdf", three_pages());
    const auto linearized = folder / "linear.pdf";
    ASSERT_EQ(run_tool("qpdf --linearize " + quoted(plain.string()) + " " + quoted(linearized.string())).exit_code, 0);
    std::string bytes = read_all(linearized);
    bytes.resize(bytes.rfind("startxref"));
    ASSERT_NE(bytes.find("startxref\n0\n"), std::string::npos);
    const auto source = folder.write("gekuerzt.pdf", bytes);

    const auto updated = append_by_incremental_update(one_page_form(), source, bytes, folder / "ergebnis.pdf");
    ASSERT_FALSE(updated.ok());
    EXPECT_EQ(updated.error().message,
              "PDF konnte nicht gelesen werden (" + source.string() +
                  "): der letzte Verweis auf die Querverweistabelle (startxref) zeigt auf keine Querverweistabelle; "
                  "die Datei ist vermutlich unvollständig");
    EXPECT_FALSE(std::filesystem::exists(folder / "ergebnis.pdf"));

    // The whole road still gives a complete file, by the full rewrite.
    ASSERT_TRUE(append_signature_pages(one_page_form(), source, folder / "ergebnis.pdf").ok());
    EXPECT_TRUE(qpdf_check(folder / "ergebnis.pdf"));
    EXPECT_EQ(page_words(folder / "ergebnis.pdf"), "Eins Zwei Drei Zusatz ");
}

// The merge reads and checks every input before it looks at the output: an
// output path that is a folder answers the input's own failure.
TEST(PageLoss, TheMergeChecksItsInputsBeforeTheOutput) {
    kavelo::testing::TestFolder folder;
    const auto good = folder.write("gut.pdf", three_pages());
    const auto text = folder.write("text.pdf", "keine PDF\n");
    const auto empty = folder.write("leer.pdf", hand_made_pdf({"<< /Type /Catalog /Pages 2 0 R >>",
                                                               "<< /Type /Pages /Kids [] /Count 0 >>"}));
    std::filesystem::create_directory(folder / "ordner.pdf");

    const auto unreadable = merge_pdf_documents({good, text}, folder / "ordner.pdf");
    ASSERT_FALSE(unreadable.ok());
    EXPECT_EQ(unreadable.error().message.rfind("PDF konnte nicht gelesen werden (" + text.string() + "): ", 0), 0u)
        << unreadable.error().message;
    const auto no_pages = merge_pdf_documents({empty, empty}, folder / "ordner.pdf");
    ASSERT_FALSE(no_pages.ok());
    EXPECT_EQ(no_pages.error().message, "Die ausgewählten PDFs enthalten keine Seiten.");
    const auto saved = merge_pdf_documents({good, good}, folder / "ordner.pdf");
    ASSERT_FALSE(saved.ok());
    EXPECT_EQ(saved.error().message, "PDF konnte nicht gespeichert werden: Is a directory (os error 21)");
    EXPECT_TRUE(std::filesystem::is_directory(folder / "ordner.pdf"));
    EXPECT_TRUE(std::filesystem::is_empty(folder / "ordner.pdf"));
}

// A repaired cross-reference table can hold one number in two generations;
// a rewrite with a classic table would keep only one of them (here the page
// tree root would become null), so it refuses the source.
TEST(PageLoss, OneNumberInTwoGenerationsIsNotRewritten) {
    kavelo::testing::TestFolder folder;
    std::string pdf = three_pages();
    // Break the table so that it is rebuilt from the objects, and add a
    // second generation of the root's number.
    pdf.insert(pdf.find("xref\n"), "2 1 obj\n(zweite Generation)\nendobj\n");
    pdf.replace(pdf.rfind("startxref\n") + 10, std::string::npos, "1\n%%EOF\n");
    const auto source = folder.write("quelle.pdf", pdf);
    const std::string bytes = read_all(source);
    const auto rewritten = append_by_rewrite(one_page_form(), source, bytes, folder / "ergebnis.pdf");
    ASSERT_FALSE(rewritten.ok());
    EXPECT_EQ(rewritten.error().message, "PDF konnte nicht gelesen werden (" + source.string() +
                                             "): das Objekt 2 steht in mehreren Generationen in der "
                                             "Querverweistabelle");
    EXPECT_FALSE(std::filesystem::exists(folder / "ergebnis.pdf"));
}

// A root Count far beyond the pages it holds (at the end of the integer
// range) is written as the number of pages, and warns of nothing: every kid
// was read.
TEST(PageLoss, ACountAtTheEndOfTheRangeIsWrittenFromThePages) {
    kavelo::testing::TestFolder folder;
    std::string pdf = three_pages();
    const std::string count = "/Count 3 ";
    pdf.replace(pdf.find(count), count.size(), "/Count 9223372036854775807 ");
    // The offsets after the root moved: the table is rebuilt by the reader
    // (so only the rewrite can write this source).
    const auto source = folder.write("quelle.pdf", pdf);
    const std::string bytes = read_all(source);
    const auto appended = append_by_rewrite(one_page_form(), source, bytes, folder / "ergebnis.pdf");
    ASSERT_TRUE(appended.ok()) << appended.error().message;
    EXPECT_TRUE(appended->empty());
    EXPECT_EQ(read_all(folder / "ergebnis.pdf").find("/Count 9223372036854775807"), std::string::npos);
    EXPECT_EQ(run_tool("qpdf --show-npages " + quoted((folder / "ergebnis.pdf").string()) + " 2>/dev/null").output,
              "4\n");
    EXPECT_EQ(page_count(folder / "ergebnis.pdf"), 4);
}

// A page tree root with a Parent: readers that follow it take the node above
// for the root. The written root has no Parent, so every reader shows the
// pages the catalog names.
TEST(PageLoss, TheWrittenRootHasNoParent) {
    kavelo::testing::TestFolder folder;
    std::string pdf = three_pages("<< /Type /Page /Parent 2 0 R /Contents 8 0 R >>", "[4 0 R 5 0 R 6 0 R] /Parent 10 0 R",
                                  {"<< /Type /Pages /Kids [2 0 R] /Count 3 >>"});
    const auto source = folder.write("quelle.pdf", pdf);
    const std::string bytes = read_all(source);
    for (const auto& [way_name, way] : both_ways) {
        SCOPED_TRACE(way_name);
        const auto output = folder / "ergebnis.pdf";
        ASSERT_TRUE(way(one_page_form(), source, bytes, output).ok());
        const auto check = run_tool("qpdf --check " + quoted(output.string()) + " 2>&1");
        EXPECT_EQ(check.exit_code, 0) << check.output;
        EXPECT_EQ(check.output.find("doesn't point to the root"), std::string::npos) << check.output;
        EXPECT_EQ(page_words(output), "Eins Zwei Drei Zusatz ");
    }
}

// A kid that is a plain dictionary typed like an object stream is no object
// stream: the rewrite keeps it, so the written Kids never name a dropped
// object (which readers would meet as null).
TEST(PageLoss, AKidTypedLikeAnObjectStreamIsKept) {
    kavelo::testing::TestFolder folder;
    const auto source = folder.write(
        "quelle.pdf", three_pages("<< /Type /Page /Parent 2 0 R /Contents 8 0 R >>", "[4 0 R 10 0 R 6 0 R]",
                                  {"<< /Type /ObjStm /N 0 /First 0 >>"}));
    const std::string bytes = read_all(source);
    const auto output = folder / "ergebnis.pdf";
    ASSERT_TRUE(append_by_rewrite(one_page_form(), source, bytes, output).ok());
    // qpdf warns about the odd page's Type, as it does for the source, but
    // finds no error.
    const auto check = run_tool("qpdf --check " + quoted(output.string()) + " 2>&1");
    EXPECT_EQ(check.output.find("ERROR"), std::string::npos) << check.output;
    EXPECT_EQ(read_all(output).find("null"), std::string::npos);
    EXPECT_EQ(page_words(output), "Eins Drei Zusatz ");
}

// A source whose tree announces pages none of which can be read is refused,
// naming it, by the merge and by both ways of appending; nothing is
// written. An intact empty tree is no such source.
TEST(PageLoss, ASourceWithNoReadablePageIsRefused) {
    const struct {
        const char* name;
        std::string root;
        std::string reason;  // empty: the source adds nothing, without error
    } cases[] = {
        {"Kids null, Count 2", "<< /Type /Pages /Kids null /Count 2 >>",
         "keine der 2 angekündigten Seiten kann gelesen werden"},
        {"einziges Kind fehlt", "<< /Type /Pages /Kids [9 0 R] /Count 1 >>",
         "die angekündigte Seite kann nicht gelesen werden"},
        {"falsche Generation, ohne Count", "<< /Type /Pages /Kids [3 2 R] >>",
         "die angekündigte Seite kann nicht gelesen werden"},
        {"nur direkte Werte, Count 0", "<< /Type /Pages /Kids [null 1] /Count 0 >>",
         "der Seitenbaum enthält keine lesbare Seite"},
        {"ohne Kids und Count", "<< /Type /Pages >>", "der Seitenbaum enthält keine lesbare Seite"},
        {"leer und heil", "<< /Type /Pages /Kids [] /Count 0 >>", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        kavelo::testing::TestFolder folder;
        const auto source = folder.write("quelle.pdf", hand_made_pdf({"<< /Type /Catalog /Pages 2 0 R >>", c.root,
                                                                       "<< /Type /Page /MediaBox [0 0 300 400] >>"}));
        const auto other = folder.write("andere.pdf", three_pages());
        const auto merged = merge_pdf_documents({other, source}, folder / "zusammen.pdf");
        if (c.reason.empty()) {
            ASSERT_TRUE(merged.ok()) << merged.error().message;
            EXPECT_TRUE(merged->empty());
            EXPECT_EQ(page_count(folder / "zusammen.pdf"), 3);
            continue;
        }
        const std::string refusal = "PDF konnte nicht gelesen werden (" + source.string() + "): " + c.reason;
        ASSERT_FALSE(merged.ok());
        EXPECT_EQ(merged.error().message, refusal);
        EXPECT_FALSE(std::filesystem::exists(folder / "zusammen.pdf"));
        if (c.root.find("/Kids") == std::string::npos) continue;  // no Kids, no Count: "PDF-Seitenliste fehlt"
        const std::string bytes = read_all(source);
        for (const auto& [way_name, way] : both_ways) {
            SCOPED_TRACE(way_name);
            const auto appended = way(one_page_form(), source, bytes, folder / "ergebnis.pdf");
            ASSERT_FALSE(appended.ok());
            EXPECT_EQ(appended.error().message, refusal);
            EXPECT_FALSE(std::filesystem::exists(folder / "ergebnis.pdf"));
        }
    }
}

// The judgement alone: what counts as announced, and the sentences.
TEST(PageLoss, JudgementAndWarning) {
    using pdf::PageTreeSummary;
    const struct {
        const char* name;
        PageTreeSummary tree;
        long long announced;  // 0: no loss
    } cases[] = {
        {"Count größer als gelesen, nichts übergangen", {true, 5, 0, 3}, 0},
        {"Count größer als gelesen, ein Kind übergangen", {true, 5, 1, 3}, 5},
        {"Count ohne lesbare Kinder, nichts übergangen", {true, 2, 0, 0}, 0},
        {"Count gleich gelesen, trotz übergangener Kinder", {true, 2, 1, 2}, 0},
        {"Count kleiner als gelesen", {true, 1, 0, 2}, 0},
        {"ohne Count: gelesen und übergangen", {true, std::nullopt, 2, 3}, 5},
        {"ohne Count, nichts übergangen", {true, std::nullopt, 0, 3}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto judged = pdf::judge_pages(c.tree, "/x/q.pdf");
        ASSERT_TRUE(judged.ok());
        ASSERT_EQ(judged->has_value(), c.announced != 0);
        if (c.announced != 0) {
            EXPECT_EQ((*judged)->announced, c.announced);
            EXPECT_EQ((*judged)->readable, c.tree.readable);
        }
    }
    EXPECT_EQ(pdf::page_loss_warning(pdf::PageLoss{"/x/q.pdf", 5, 3}),
              "PDF wurde unvollständig übernommen (/x/q.pdf): 2 von 5 angekündigten Seiten konnten nicht gelesen "
              "werden und fehlen im Ergebnis.");
    EXPECT_EQ(pdf::page_loss_warning(pdf::PageLosses{{"/a.pdf", 2, 1}, {"/b.pdf", 3, 1}}),
              "PDF wurde unvollständig übernommen (/a.pdf): 1 von 2 angekündigten Seiten konnte nicht gelesen "
              "werden und fehlt im Ergebnis. PDF wurde unvollständig übernommen (/b.pdf): 2 von 3 angekündigten "
              "Seiten konnten nicht gelesen werden und fehlen im Ergebnis.");
    EXPECT_EQ(pdf::page_loss_warning(pdf::PageLosses{}), std::nullopt);
}

namespace {

// Every page tree node of the file, with the pages below it and its Count,
// as qpdf reads them: "Objekt 2: Count 4, Seiten 4; …".
std::string node_counts(const std::filesystem::path& pdf) {
    QPDF document;
    document.setSuppressWarnings(true);
    document.processFile(pdf.c_str());
    std::string text;
    std::vector<QPDFObjectHandle> stack{document.getRoot().getKey("/Pages")};
    // Pages below a node, by walking its Kids (no cycles in a written file).
    std::function<long long(QPDFObjectHandle)> pages_below = [&](QPDFObjectHandle node) -> long long {
        long long pages = 0;
        for (auto kid : node.getKey("/Kids").aitems()) {
            pages += kid.getKey("/Kids").isArray() ? pages_below(kid) : 1;
        }
        return pages;
    };
    std::function<void(QPDFObjectHandle)> visit = [&](QPDFObjectHandle node) {
        auto count = node.getKey("/Count");
        if (!text.empty()) text += "; ";
        text += "Objekt " + std::to_string(node.getObjectID()) + ": Count " +
                (count.isInteger() ? std::to_string(count.getIntValue()) : count.unparse()) + ", Seiten " +
                std::to_string(pages_below(node));
        for (auto kid : node.getKey("/Kids").aitems()) {
            if (kid.getKey("/Kids").isArray()) visit(kid);
        }
    };
    visit(stack.front());
    return text;
}

}  // namespace

// Damaged page tree roots: a root whose Kids is an indirect array and whose
// Count is followed by broken bytes (qpdf reads the Count as a value
// without a key), a root that is itself a /Page with Kids, a root with
// values that have no keys, and a Count in an intermediate node that is
// not a number. Both ways write every node's Count from the pages written,
// no placeholder key of qpdf, and a tree that every reader shows whole;
// nothing was passed over, so nothing is reported missing.
TEST(PageLoss, DamagedRootsAreWrittenWithTheirRealCounts) {
    const struct {
        const char* name;
        std::string source;
        std::string counts;  // of the written tree
    } cases[] = {
        {"indirekte Kids, Count mit kaputten Bytes",
         hand_made_pdf({"<< /Type /Catalog /Pages 2 0 R >>",
                        "<< /Type /Pages /Kids 10 0 R /Count ) 3 /MediaBox [0 0 300 400] "
                        "/Resources << /Font << /F1 3 0 R >> >> >>",
                        helvetica, "<< /Type /Page /Parent 2 0 R /Contents 7 0 R >>",
                        "<< /Type /Page /Parent 2 0 R /Contents 8 0 R >>",
                        "<< /Type /Page /Parent 2 0 R /Contents 9 0 R >>", text_stream("Eins"), text_stream("Zwei"),
                        text_stream("Drei"), "[4 0 R 5 0 R 6 0 R]"}),
         "Objekt 2: Count 4, Seiten 4"},
        {"Wurzel ist eine Seite mit Kids",
         hand_made_pdf({"<< /Type /Catalog /Pages 2 0 R >>",
                        "<< /Type /Page /Kids [4 0 R 5 0 R 6 0 R] /Count 3 /MediaBox [0 0 300 400] "
                        "/Resources << /Font << /F1 3 0 R >> >> >>",
                        helvetica, "<< /Type /Page /Parent 2 0 R /Contents 7 0 R >>",
                        "<< /Type /Page /Parent 2 0 R /Contents 8 0 R >>",
                        "<< /Type /Page /Parent 2 0 R /Contents 9 0 R >>", text_stream("Eins"), text_stream("Zwei"),
                        text_stream("Drei")}),
         "Objekt 2: Count 4, Seiten 4"},
        {"Wurzel mit Werten ohne Schlüssel",
         hand_made_pdf({"<< /Type /Catalog /Pages 2 0 R >>",
                        "<< /Type /Pages 17 /Kids [4 0 R 5 0 R 6 0 R] (Rest) /Count 1 /MediaBox [0 0 300 400] "
                        "/Resources << /Font << /F1 3 0 R >> >> >>",
                        helvetica, "<< /Type /Page /Parent 2 0 R /Contents 7 0 R >>",
                        "<< /Type /Page /Parent 2 0 R /Contents 8 0 R >>",
                        "<< /Type /Page /Parent 2 0 R /Contents 9 0 R >>", text_stream("Eins"), text_stream("Zwei"),
                        text_stream("Drei")}),
         "Objekt 2: Count 4, Seiten 4"},
        {"Zwischenknoten mit Count als Text",
         hand_made_pdf({"<< /Type /Catalog /Pages 2 0 R >>",
                        "<< /Type /Pages /Kids [4 0 R 10 0 R] /Count 3 /MediaBox [0 0 300 400] "
                        "/Resources << /Font << /F1 3 0 R >> >> >>",
                        helvetica, "<< /Type /Page /Parent 2 0 R /Contents 7 0 R >>",
                        "<< /Type /Page /Parent 10 0 R /Contents 8 0 R >>",
                        "<< /Type /Page /Parent 10 0 R /Contents 9 0 R >>", text_stream("Eins"), text_stream("Zwei"),
                        text_stream("Drei"), "<< /Type /Pages /Parent 2 0 R /Kids [5 0 R 6 0 R] /Count (zwei) >>"}),
         "Objekt 2: Count 4, Seiten 4; Objekt 10: Count 2, Seiten 2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        kavelo::testing::TestFolder folder;
        const auto source = folder.write("quelle.pdf", c.source);
        const std::string bytes = read_all(source);
        for (const auto& [way_name, way] : both_ways) {
            SCOPED_TRACE(way_name);
            const auto output = folder / "ergebnis.pdf";
            const auto appended = way(one_page_form(), source, bytes, output);
            ASSERT_TRUE(appended.ok()) << appended.error().message;
            EXPECT_TRUE(appended->empty());
            const auto check = run_tool("qpdf --check " + quoted(output.string()) + " 2>&1");
            EXPECT_EQ(check.exit_code, 0) << check.output;
            EXPECT_EQ(node_counts(output), c.counts);
            // What poppler and Ghostscript show: the Count they read.
            EXPECT_EQ(page_count(output), 4);
            EXPECT_EQ(run_tool("gs -q -dNODISPLAY -dNOSAFER -c '(" + output.string() +
                               ") (r) file runpdfbegin pdfpagecount = quit' 2>/dev/null")
                          .output,
                      "4\n");
            EXPECT_EQ(page_words(output), "Eins Zwei Drei Zusatz ");
            // The update section leaves the source's bytes as they are; what
            // it writes holds no placeholder key either.
            const auto written = read_all(output).substr(way == &append_by_rewrite ? 0 : bytes.size());
            EXPECT_EQ(written.find("QPDFFake"), std::string::npos);
        }
    }
}

// A kid that is a node without a Kids array lists no page that could be
// read: it is passed over and left out of the written tree, and the answer
// says how many of the announced pages are missing.
TEST(PageLoss, ANodeWithoutKidsIsPassedOverAndReported) {
    kavelo::testing::TestFolder folder;
    const auto source = folder.write(
        "quelle.pdf", three_pages("<< /Type /Page /Parent 2 0 R /Contents 8 0 R >>", "[4 0 R 10 0 R 6 0 R]",
                                  {"<< /Type /Pages /Parent 2 0 R /Count 1 >>"}));
    const std::string bytes = read_all(source);
    for (const auto& [way_name, way] : both_ways) {
        SCOPED_TRACE(way_name);
        const auto output = folder / "ergebnis.pdf";
        const auto appended = way(one_page_form(), source, bytes, output);
        ASSERT_TRUE(appended.ok()) << appended.error().message;
        ASSERT_EQ(appended->size(), 1u);
        EXPECT_EQ((*appended)[0].announced, 3);
        EXPECT_EQ((*appended)[0].readable, 2);
        EXPECT_EQ(run_tool("qpdf --check " + quoted(output.string()) + " >/dev/null 2>&1").exit_code, 0);
        EXPECT_EQ(node_counts(output), "Objekt 2: Count 3, Seiten 3");
        EXPECT_EQ(page_words(output), "Eins Drei Zusatz ");
    }
    const auto merged = merge_pdf_documents({source}, folder / "zusammen.pdf");
    ASSERT_TRUE(merged.ok()) << merged.error().message;
    ASSERT_EQ(merged->size(), 1u);
    EXPECT_EQ(page_words(folder / "zusammen.pdf"), "Eins Drei ");
}

// A Count that is merely too high (every kid read, nothing passed over)
// announces pages that were never there: no warning, by the merge and by
// both ways of appending.
TEST(PageLoss, ACountThatIsMerelyTooHighWarnsOfNothing) {
    kavelo::testing::TestFolder folder;
    std::string pdf = three_pages();
    pdf.replace(pdf.find("/Count 3 "), 9, "/Count 5 ");
    const auto source = folder.write("quelle.pdf", pdf);
    const std::string bytes = read_all(source);
    for (const auto& [way_name, way] : both_ways) {
        SCOPED_TRACE(way_name);
        const auto appended = way(one_page_form(), source, bytes, folder / "ergebnis.pdf");
        ASSERT_TRUE(appended.ok()) << appended.error().message;
        EXPECT_TRUE(appended->empty());
        EXPECT_EQ(page_count(folder / "ergebnis.pdf"), 4);
    }
    const auto merged = merge_pdf_documents({source, source}, folder / "zusammen.pdf");
    ASSERT_TRUE(merged.ok()) << merged.error().message;
    EXPECT_TRUE(merged->empty());
    EXPECT_EQ(page_words(folder / "zusammen.pdf"), "Eins Zwei Drei Eins Zwei Drei ");
}

// Contents arrays that hold something other than streams (a null, a
// number, a reference to a dictionary or to nothing): those entries draw
// nothing and are left out, so that the written file is valid; an array of
// nothing but such entries, or a Contents that is neither a stream nor an
// array, leaves the page without Contents.
TEST(PageLoss, ContentsEntriesThatAreNoStreamsAreLeftOut) {
    const struct {
        const char* name;
        std::string second_page;
        std::string words;
    } cases[] = {
        {"null und Zahl", "<< /Type /Page /Parent 2 0 R /Contents [null 8 0 R 7] >>", "Eins Zwei Drei "},
        {"Verweis auf ein Dictionary und auf nichts", "<< /Type /Page /Parent 2 0 R /Contents [3 0 R 8 0 R 99 0 R] >>",
         "Eins Zwei Drei "},
        {"nur solche Einträge", "<< /Type /Page /Parent 2 0 R /Contents [null 3 0 R] >>", "Eins Drei "},
        {"indirektes Array", "<< /Type /Page /Parent 2 0 R /Contents 10 0 R >>", "Eins Zwei Drei "},
        {"kein Array, sondern ein Dictionary", "<< /Type /Page /Parent 2 0 R /Contents 3 0 R >>", "Eins Drei "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        kavelo::testing::TestFolder folder;
        const auto source =
            folder.write("quelle.pdf", three_pages(c.second_page, "[4 0 R 5 0 R 6 0 R]", {"[8 0 R (kein Strom)]"}));
        // qpdf finds fault with the source's Contents (an error or a warning).
        ASSERT_NE(run_tool("qpdf --check " + quoted(source.string()) + " >/dev/null 2>&1").exit_code, 0);
        const std::string bytes = read_all(source);
        std::vector<std::pair<std::string, std::filesystem::path>> outputs;
        for (const auto& [way_name, way] : both_ways) {
            const auto output = folder / (std::string(way_name) + ".pdf");
            ASSERT_TRUE(way(one_page_form(), source, bytes, output).ok()) << way_name;
            outputs.emplace_back(way_name, output);
        }
        ASSERT_TRUE(merge_pdf_documents({source}, folder / "zusammen.pdf").ok());
        outputs.emplace_back("merge", folder / "zusammen.pdf");
        for (const auto& [what, output] : outputs) {
            SCOPED_TRACE(what);
            const auto check = run_tool("qpdf --check " + quoted(output.string()) + " 2>&1");
            EXPECT_EQ(check.exit_code, 0) << check.output;
            EXPECT_EQ(check.output.find("WARNING"), std::string::npos) << check.output;
            EXPECT_EQ(page_words(output), c.words + (what == "merge" ? "" : "Zusatz "));
        }
    }
}
