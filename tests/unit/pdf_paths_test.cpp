/*
 * Checks the rules for PDF paths and footer text by comparing fixed inputs with exact results: how
 * a name gets its .pdf ending, how a path is split, how a result becomes JSON, in which order an
 * input path is checked, and where footer text breaks. The path checks run on real files in a
 * folder made for the test; the other cases need no files. The German messages are compared in
 * full, so changing a word in one means changing it here too.
 */
#include <gtest/gtest.h>

#include "pdf/file_result.hpp"
#include "pdf/footer_text.hpp"
#include "pdf/pdf_input_check.hpp"
#include "pdf/pdf_paths.hpp"
#include "test_folder.hpp"

using namespace kavelo;

// Only the last extension is replaced, and its case is normalised. A leading dot does not start an
// extension, so ".hidden" gains one, while a trailing dot or slash is dropped first. Paths without
// a usable file name ("/", "", "/a/..") come back unchanged.
TEST(PdfPaths, WithPdfExtension) {
    const std::pair<const char*, const char*> cases[] = {
        {"/a/b.pdf", "/a/b.pdf"},           {"/a/b.PDF", "/a/b.pdf"},
        {"/a/bestaetigung", "/a/bestaetigung.pdf"}, {"/a/b.txt", "/a/b.pdf"},
        {"/a/Vertrag.final.docx", "/a/Vertrag.final.pdf"}, {"/a/.hidden", "/a/.hidden.pdf"},
        {"/a/b.", "/a/b.pdf"},              {"/a/b/", "/a/b.pdf"},
        {"b.txt", "b.pdf"},                 {"/", "/"},
        {"", ""},                           {"/a/..", "/a/.."},
    };
    for (const auto& [input, expected] : cases) EXPECT_EQ(with_pdf_extension(input).string(), expected) << input;
}

TEST(PdfPaths, ParentFolderAndLastComponent) {
    EXPECT_EQ(parent_folder("/a/b.pdf"), std::filesystem::path("/a"));
    EXPECT_EQ(parent_folder("/b.pdf"), std::filesystem::path("/"));
    // A bare name has an empty parent, which differs from having no parent at all, as "/" and ""
    // do.
    EXPECT_EQ(parent_folder("b.pdf"), std::filesystem::path(""));
    EXPECT_EQ(parent_folder("/"), std::nullopt);
    EXPECT_EQ(parent_folder(""), std::nullopt);
    EXPECT_EQ(last_path_component("/a/Zusammenfassung.pdf"), "Zusammenfassung.pdf");
    EXPECT_EQ(last_path_component("/a/.."), std::nullopt);
}

TEST(PdfPaths, FileResultJson) {
    EXPECT_EQ(json::to_compact_text(json::write(file_result("/a/Zusammenfassung.pdf", "Fertig."))),
              R"({"filePath":"/a/Zusammenfassung.pdf","fileName":"Zusammenfassung.pdf","message":"Fertig."})");
    // "/" has no last component, so the name falls back to "Datei" while the path is still
    // reported.
    EXPECT_EQ(json::to_compact_text(json::write(file_result_with_warning("/", "M.", "W."))),
              R"({"filePath":"/","fileName":"Datei","message":"M.","warning":"W."})");
    // A lone 0xFF byte is not valid UTF-8. The name falls back as a whole, but the path keeps its
    // readable parts and gets U+FFFD in place of the byte.
    EXPECT_EQ(file_result(std::filesystem::path("/a/\xff.pdf"), "M.").file_name, "Datei");
    EXPECT_EQ(file_result(std::filesystem::path("/a/\xff.pdf"), "M.").file_path, "/a/\xEF\xBF\xBD.pdf");
}

TEST(PdfPaths, InputCheckOrderAndTexts) {
    kavelo::testing::TestFolder folder;
    const auto pdf = folder.write("Gross.PDF", "x").string();
    const auto text = folder.write("notiz.txt", "x").string();
    const auto bare = folder.write("ohne", "x").string();
    const auto missing = (folder / "fehlt.pdf").string();
    std::filesystem::create_directory(folder / "ordner.pdf");
    const auto directory = (folder / "ordner.pdf").string();

    EXPECT_TRUE(check_pdf_input(pdf).ok());
    // The order shows in the texts: existence comes first, then whether it is a file, then the
    // extension. That is why a folder called "ordner.pdf" is reported as not being a file.
    const std::pair<std::string, std::string> cases[] = {
        {missing, "PDF wurde nicht gefunden: " + missing},
        {"", "PDF wurde nicht gefunden: "},
        {directory, "Der Pfad ist keine Datei: " + directory},
        {text, "Es sind nur PDF-Dateien zulässig."},
        {bare, "Es sind nur PDF-Dateien zulässig."},
    };
    for (const auto& [path, expected] : cases) {
        const auto checked = check_pdf_input(path);
        ASSERT_FALSE(checked.ok()) << path;
        EXPECT_EQ(checked.error().message, expected);
    }
    // The first failing path decides; later ones are not examined.
    const auto collected = collect_pdf_paths({pdf, missing, text});
    ASSERT_FALSE(collected.ok());
    EXPECT_EQ(collected.error().message, "PDF wurde nicht gefunden: " + missing);
    EXPECT_EQ(collect_pdf_paths({pdf, pdf})->size(), 2u);
}

TEST(FooterText, WrapRule) {
    EXPECT_EQ(wrap_footer_text("  Bitte   unterschreiben\n Sie hier \t"),
              std::vector<std::string>{"Bitte unterschreiben Sie hier"});
    // U+2003, the em space, counts as white space too, so nothing remains and there are no lines.
    EXPECT_EQ(wrap_footer_text(" \n\u2003"), std::vector<std::string>{});

    std::string hundred;
    for (int i = 0; i < 100; ++i) hundred += "abc ";
    const auto lines = wrap_footer_text(hundred);
    // Nineteen words of three letters with 18 spaces make 75 bytes; a twentieth would make 79,
    // over the limit of 78. Five lines take 95 words and the sixth takes the last five.
    ASSERT_EQ(lines.size(), 6u);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(lines[i].size(), 75u);
    EXPECT_EQ(lines[5], "abc abc abc abc abc");

    const std::string long_word(120, 'w');
    // A word longer than the limit is not split; it gets a line of its own.
    EXPECT_EQ(wrap_footer_text("a " + long_word + " b"), (std::vector<std::string>{"a", long_word, "b"}));

    // 77 bytes + space + "x" = 79 bytes: new line; "ä" counts two bytes.
    const std::string seventy_six(76, 'n');
    EXPECT_EQ(wrap_footer_text(seventy_six + " x"), std::vector<std::string>{seventy_six + " x"});
    EXPECT_EQ(wrap_footer_text(seventy_six + " ä"), (std::vector<std::string>{seventy_six, "ä"}));
}

TEST(FooterText, PageLines) {
    std::tm fixed{};
    fixed.tm_year = 2025 - 1900;
    fixed.tm_mon = 2;
    fixed.tm_mday = 5;
    fixed.tm_hour = 14;
    fixed.tm_min = 7;
    // Lets mktime work out whether summer time applies, so the local hour stays 14.
    fixed.tm_isdst = -1;
    const auto when = std::chrono::system_clock::from_time_t(std::mktime(&fixed));
    EXPECT_EQ(footer_page_lines("Bitte   unterschreiben\nSie hier", when),
              (std::vector<std::string>{"PDF mit Text", "Zusätzliche Textseite", "Erstellt am: 05.03.2025 14:07", "",
                                        "Bitte unterschreiben Sie hier"}));
}
