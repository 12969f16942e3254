/*
 * Checks the way from a template and a form to a finished Word file, together with the naming and
 * template lookup around it. The output tests build a three-part template in memory, store it in a
 * temporary folder, run write_docx_from_template and then compare archive entries and the folder
 * listing. The listing matters as much as the content: success and failure alike must leave no
 * work file beside the document. The remaining tests cover the cleaning of titles into file names,
 * the length limit of derived names and the order in which template folders are searched.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "documents/create_document_command.hpp"
#include "documents/document_file_name.hpp"
#include "documents/docx_output.hpp"
#include "documents/zip_archive.hpp"
#include "documents/zip_writer.hpp"
#include "test_folder.hpp"

namespace kavelo {
namespace {

namespace fs = std::filesystem;
using testing::TestFolder;

// Binary mode keeps the archive bytes unchanged. A file that cannot be opened gives an empty
// string, not an error.
std::string read_all(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream content;
    content << in.rdbuf();
    return content.str();
}

// Sorted because directory_iterator promises no order, while the tests compare with a fixed list.
std::vector<std::string> folder_entries(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

// The text goes in unescaped and as a single run, so a placeholder is never split over several w:t
// elements.
std::string paragraph_of(std::string_view text) { return "<w:p><w:r><w:t>" + std::string(text) + "</w:t></w:r></w:p>"; }

// A small template: a styles part before and a settings part after the
// main document part.
std::string template_archive() {
    // Eleven placeholders, each alone in its paragraph.
    std::string body;
    for (const char* name : {"{{PARA_NOTAR_INTRO}}", "{{PARA_GEBER_INTRO}}", "{{PARA_ROLLE_EIN}}",
                             "{{PARA_NEHMER_INTRO}}", "{{PARA_ROLLE_AND}}", "{{PARA_29}}", "{{PARA_73}}",
                             "{{PARA_74}}", "{{PARA_84}}", "{{PARA_SIG_LABEL1}}", "{{PARA_SIG_LABEL2}}"}) {
        body += paragraph_of(name);
    }
    const std::string document =
        R"(<w:document xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main"><w:body>)" + body +
        "</w:body></w:document>";
    std::string bytes;
    // The writer hands its output to this callback piece by piece; bytes collects the pieces and
    // has to outlive the writer, which holds it by reference.
    zip::Writer writer([&bytes](std::string_view more) -> Status {
        bytes.append(more);
        return {};
    });
    // EXPECT and not ASSERT, because the fatal gtest macros only work in functions that return
    // void.
    EXPECT_TRUE(writer.add_deflated("word/styles.xml", "<w:styles/>", {1, 33}));
    EXPECT_TRUE(writer.add_deflated("word/document.xml", document, {1, 33}));
    EXPECT_TRUE(writer.add_deflated("word/settings.xml", "<w:settings/>", {1, 33}));
    // A zip file ends with its directory, so bytes is not a readable archive before this call.
    EXPECT_TRUE(writer.finish());
    return bytes;
}

// The smallest form the tests need: one authorised person without a priority, and a notarIntro
// whose text can be looked for in the result.
DocumentForm form_of() {
    DocumentForm form;
    form.principal.vorname = "Anna";
    form.principal.nachname = "Muster";
    AuthorizedPerson person;
    person.vorname = "Max";
    person.nachname = "Muster";
    person.relationCode = "spouse_male";
    form.authorizedPeople = {person};
    form.notarIntro = "Vor mir";
    return form;
}

TEST(DocxOutput, ReplacesOnlyTheMainPartAndAnEarlierFile) {
    TestFolder folder;
    const auto template_path = folder.write("vorlage.docx", template_archive());
    // An older file already stands at the output path and has to give way to the new document.
    const auto output = folder.write("dokument.docx", "altes Dokument");
    ASSERT_TRUE(write_docx_from_template(template_path, output, form_of()));
    auto before = zip::Archive::open(read_all(template_path));
    auto after = zip::Archive::open(read_all(output));
    ASSERT_TRUE(after) << after.error().message;
    ASSERT_EQ(after->size(), 3u);
    // Entries 0 and 2 surround the main part. Equal raw data shows that they are taken over in
    // their stored form, byte for byte, and not just with the same content after unpacking.
    for (std::size_t i : {0u, 2u}) {
        EXPECT_EQ(after->entry(i).name, before->entry(i).name);
        EXPECT_EQ(after->entry(i).crc32, before->entry(i).crc32);
        EXPECT_EQ(*after->raw_data(i), *before->raw_data(i));
    }
    // The main part keeps its place between its neighbours; only its content is new.
    EXPECT_EQ(after->entry(1).name, "word/document.xml");
    auto text = after->read(1);
    ASSERT_TRUE(text);
    EXPECT_NE(text->find("Vor mir"), std::string::npos);
    EXPECT_EQ(folder_entries(folder.path()), (std::vector<std::string>{"dokument.docx", "vorlage.docx"}));
}

#ifdef KAVELO_TEST_HOOKS
// The counterpart to the replacement above: if writing breaks off, the old document must survive
// whole, and the unfinished file must be gone.
TEST(DocxOutput, AFailedWriteKeepsTheEarlierDocumentAndLeavesNoPart) {
    TestFolder folder;
    const auto template_path = folder.write("vorlage.docx", template_archive());
    const auto output = folder.write("dokument.docx", "altes Dokument");
    ::setenv("KAVELO_TEST_FAULT", "interrupted-write", 1);
    // The fault is switched on for this call alone and removed before the first assertion, so that
    // an early return cannot carry it into later tests.
    auto written = write_docx_from_template(template_path, output, form_of());
    ::unsetenv("KAVELO_TEST_FAULT");
    ASSERT_FALSE(written);
    EXPECT_EQ(written.error().message, "Vorlage konnte nicht kopiert werden: No space left on device (os error 28)");
    EXPECT_EQ(read_all(output), "altes Dokument");
    EXPECT_EQ(folder_entries(folder.path()), (std::vector<std::string>{"dokument.docx", "vorlage.docx"}));
}
#endif

// Three failures at different stages: the template cannot be read, the form is refused, and the
// target folder does not exist. The first two must not create the output at all.
TEST(DocxOutput, NothingIsWrittenWhenTheTemplateFails) {
    TestFolder folder;
    const auto output = folder / "dokument.docx";
    auto missing = write_docx_from_template(folder / "fehlt.docx", output, form_of());
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().message, "Vorlage konnte nicht gelesen werden: No such file or directory (os error 2)");
    DocumentForm unset_order = form_of();
    // Rank 2 for the only person leaves rank 1 unassigned, which breaks the rule that each rank is
    // given exactly once.
    unset_order.authorizedPeople[0].priority = 2;
    auto refused = write_docx_from_template(folder.write("vorlage.docx", template_archive()), output, unset_order);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().message, "Bitte vergeben Sie jeden Rang der Vertretungsreihenfolge genau einmal.");
    EXPECT_FALSE(fs::exists(output));
    // The template was written by the call before, so this failure can only concern the target;
    // its message differs from that of an unreadable template.
    auto no_folder = write_docx_from_template(folder / "vorlage.docx", folder / "fehlt" / "d.docx", form_of());
    ASSERT_FALSE(no_folder);
    EXPECT_EQ(no_folder.error().message,
              "Word-Dokument konnte nicht erstellt werden: No such file or directory (os error 2)");
}

// Forbidden and control characters are dropped, not replaced, which is why two blanks remain where
// the slash stood. Reserved device names give an empty result whatever their case or extension,
// but only as a whole: "lpt10" and "console" stay. Dots and blanks at the end are cut off.
TEST(DocumentFileName, WindowsSanitiser) {
    struct Case {
        const char* title;
        const char* sanitised;
    };
    const std::vector<Case> cases = {
        {"Vorsorgevollmacht", "Vorsorgevollmacht"},
        {"Vorsorge: Vollmacht / Test", "Vorsorge Vollmacht  Test"},
        {"a/b?c<d>e\\f:g*h|i\"j", "abcdefghij"},
        {"Zeile\x01\x1f\u0085Ende", "ZeileEnde"},
        {"con", ""},
        {"NUL.txt", ""},
        {"Com7.tar.gz", ""},
        {"lpt10", "lpt10"},
        {"console", "console"},
        {"...", ""},
        {"Vollmacht. . ", "Vollmacht"},
        {"Groß", "Groß"},
    };
    for (const auto& c : cases) EXPECT_EQ(sanitize_file_name(c.title, 255), c.sanitised) << c.title;
    // The limit counts bytes: "aää" has 1 + 2 + 2 = 5. Cutting at 4 would split the second umlaut,
    // so the result stops after 3.
    EXPECT_EQ(sanitize_file_name("aää", 4), "aä");
}

// The stamp depends on the clock, so only its shape is checked: 15 characters with a hyphen after
// the first eight, which is index 25 + 8 = 33.
TEST(DocumentFileName, BaseNameHasHyphensAndTheTimeStamp) {
    const std::string base = document_base_name("  Vorsorge: Vollmacht / Test ", std::chrono::system_clock::now());
    ASSERT_EQ(base.size(), std::string("Vorsorge-Vollmacht--Test-").size() + 15);
    EXPECT_EQ(base.substr(0, 25), "Vorsorge-Vollmacht--Test-");
    EXPECT_EQ(base[33], '-');
    // The longest derived name, the PDF/A work file, fits into 255 bytes.
    const std::string longest = document_base_name(std::string(400, 'x'), std::chrono::system_clock::now());
    // The additions take 1 + 6 + 36 + 4 = 47 bytes, which leaves 208 for the longest base name,
    // stamp included. A longer addition to derived names needs a shorter base.
    EXPECT_EQ(("." + longest + "-pdfa-" + std::string(36, 'u') + ".pdf").size(), 255u);
}

// Both template folders exist from the start, so it is the file that decides and not the folder:
// the configured one is used until the resource folder has a file of its own.
TEST(TemplatePath, ResourceFolderFirstThenTheConfiguredFolder) {
    TestFolder resources;
    TestFolder configured;
    fs::create_directories(resources / "templates");
    fs::create_directories(configured / "templates");
    const auto configured_file = configured.write("templates/vorsorgevollmacht_template.docx", "x");
    EXPECT_EQ(find_template_path(resources.path(), configured.path()), configured_file);
    EXPECT_EQ(find_template_path(std::nullopt, configured.path()), configured_file);
    const auto resource_file = resources.write("templates/vorsorgevollmacht_template.docx", "y");
    EXPECT_EQ(find_template_path(resources.path(), configured.path()), resource_file);
    fs::remove(configured_file);
    fs::remove(resource_file);
    // Empty templates folders are left over here and do not count as a find.
    EXPECT_EQ(find_template_path(resources.path(), configured.path()), std::nullopt);
}

// Without a second folder (a release) only the resource folder is sought,
// whatever lies elsewhere.
TEST(TemplatePath, WithoutASecondFolderOnlyTheResourceFolderCounts) {
    TestFolder resources;
    TestFolder elsewhere;
    fs::create_directories(resources / "templates");
    fs::create_directories(elsewhere / "templates");
    elsewhere.write("templates/vorsorgevollmacht_template.docx", "x");
    // The template does exist in the other folder, but nothing passes that folder on, so the
    // search must come back empty.
    EXPECT_EQ(find_template_path(resources.path(), std::nullopt), std::nullopt);
    EXPECT_EQ(find_template_path(std::nullopt, std::nullopt), std::nullopt);
    const auto resource_file = resources.write("templates/vorsorgevollmacht_template.docx", "y");
    EXPECT_EQ(find_template_path(resources.path(), std::nullopt), resource_file);
}

}  // namespace
}  // namespace kavelo
