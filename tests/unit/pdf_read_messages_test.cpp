// Sources that cannot be read: the answer names the file once and says the
// common cause in German (empty, not a PDF, an open password, damaged or cut
// off), with qpdf's words at most as a detail at its end; the bank page's
// combined sentence repeats neither the path nor the cause.
#include <gtest/gtest.h>

#include <unistd.h>

#include <fstream>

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

std::string one_page_pdf() {
    return hand_made_pdf({
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 400] /Resources << /Font << /F1 4 0 R >> >> /Contents 5 0 R >>",
        helvetica,
        text_stream("Quelle"),
    });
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
    form.pages = {SignaturePage{{item}}};
    return form;
}

std::size_t occurrences(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++count;
    return count;
}

struct Case {
    const char* name;
    std::string cause;  // after "PDF konnte nicht gelesen werden ({path}): "
    std::string words;  // qpdf's words as the detail, or none
};

}  // namespace

TEST(PdfReadMessages, CommonCausesInGermanWithThePathOnce) {
    kavelo::testing::TestFolder folder;
    const auto good = folder.write("gut.pdf", one_page_pdf());
    const std::string whole = one_page_pdf();
    folder.write("leer.pdf", "");
    folder.write("text.pdf", "Sehr geehrte Damen und Herren,\nanbei die Unterlagen.\n");
    // Cut off in the middle of the page's content, as an interrupted
    // download leaves it.
    folder.write("abgeschnitten.pdf", whole.substr(0, whole.find("stream") + 10));
    ASSERT_EQ(run_tool("qpdf --encrypt geheim eigentuemer 256 -- " + quoted(good.string()) + " " +
                       quoted((folder / "kennwort.pdf").string()))
                  .exit_code,
              0);
    const Case cases[] = {
        {"leer.pdf", "die Datei ist leer", ""},
        {"text.pdf", "die Datei ist keine PDF-Datei", ""},
        {"kennwort.pdf", "die Datei ist mit einem Kennwort zum Öffnen geschützt", ""},
        {"abgeschnitten.pdf", "die Datei ist beschädigt oder unvollständig (etwa abgeschnitten)",
         "unable to find trailer dictionary while recovering damaged file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto source = folder / c.name;
        const std::string sentence = "PDF konnte nicht gelesen werden (" + source.string() + "): " + c.cause;
        const std::string detail = c.words.empty() ? "" : " – Technische Angabe: " + c.words;

        const auto merged = merge_pdf_documents({good, source}, folder / "zusammen.pdf");
        ASSERT_FALSE(merged.ok());
        EXPECT_EQ(merged.error().message, sentence + detail);

        const auto appended = append_signature_pages(one_page_form(), source, folder / "ergebnis.pdf");
        ASSERT_FALSE(appended.ok());
        EXPECT_EQ(appended.error().message,
                  sentence + " (Fallback ebenfalls fehlgeschlagen: aus demselben Grund)" + detail);
        EXPECT_EQ(occurrences(appended.error().message, source.string()), 1u);
        EXPECT_FALSE(std::filesystem::exists(folder / "zusammen.pdf"));
        EXPECT_FALSE(std::filesystem::exists(folder / "ergebnis.pdf"));
    }
}

// A source that cannot be opened at all: the system's cause in German, its
// words as the detail.
TEST(PdfReadMessages, AFileWithoutReadPermission) {
    kavelo::testing::TestFolder folder;
    const auto good = folder.write("gut.pdf", one_page_pdf());
    const auto locked = folder.write("gesperrt.pdf", one_page_pdf());
    std::filesystem::permissions(locked, std::filesystem::perms::none);
    std::filesystem::permissions(folder.path(), std::filesystem::perms::all);
    const auto merged_output = folder / "zusammen.pdf";
    const auto appended_output = folder / "ergebnis.pdf";
    const std::string expected = "PDF konnte nicht gelesen werden (" + locked.string() +
                                 "): es fehlt die Berechtigung, die Datei zu lesen – Technische Angabe: Permission "
                                 "denied (os error 13)";
    // Root reads every file: the check runs as "nobody".
    EXPECT_EXIT(
        {
            if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) std::exit(3);
            const auto merged = merge_pdf_documents({good, locked}, merged_output);
            if (merged.ok() || merged.error().message != expected) std::exit(1);
            const auto appended = append_signature_pages(one_page_form(), locked, appended_output);
            std::exit(!appended.ok() && appended.error().message ==
                                            expected.substr(0, expected.find(" – ")) +
                                                " (Fallback ebenfalls fehlgeschlagen: aus demselben Grund) – "
                                                "Technische Angabe: Permission denied (os error 13)"
                          ? 0
                          : 2);
        },
        ::testing::ExitedWithCode(0), "");
}
