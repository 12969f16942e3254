/*
 * Exercises the conversion of a PDF to PDF/A-1b, first its pure parts (temporary name, escaping,
 * definition file, arguments, profile search) and then whole runs. A whole run finds Ghostscript
 * and a colour profile, writes into a hidden file beside the target, checks the page count and
 * then replaces the target. Some runs use the real gs and judge the result with outside tools;
 * others use shell scripts that fail, hang or log their calls. Failure tests look for the exact
 * cause, an untouched target and no leftovers. Environment variables steer the runs, and the
 * chosen Ghostscript is kept between conversions, so tests share process-wide state.
 */
#include "pdf/pdfa/conversion.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <iterator>

#include "pdf/text_page_pdf.hpp"
#include "pdf_fixture.hpp"
#include "pdf_tools.hpp"
#include "scoped_env.hpp"
#include "test_folder.hpp"

using namespace kavelo;
using kavelo::testing::pdfa_complaints;
using kavelo::testing::ScopedEnvVar;
using kavelo::testing::TestFolder;
using kavelo::testing::write_script;
namespace fs = std::filesystem;

namespace {

// Fixed, so that the expected temporary names can be written out in full.
const std::string uuid = "0f8fad5b-d9cb-469f-a165-70867728950e";

// Reads bytes unchanged, so that two readings of a PDF can be compared for equality. A file that
// cannot be opened gives an empty string.
std::string read_text(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Sorted, because a directory iterator promises no order. Hidden files are listed too, which
// matters since the temporary output starts with a dot.
std::vector<std::string> names_in(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Every conversion runs with its own temporary folder (to see what is left
// there) and in Europe/Vienna: PDFBox Preflight rejects the "Z00'00'" dates
// that Ghostscript writes when it runs under UTC.
// For a stand-in gs: sets OUT (the output file of -sOutputFile), DEF
// (pdfa_def.ps, the last argument but one) and IN (the file to convert, the
// last one), wherever they stand among the arguments.
const std::string arguments_by_role =
    "for a in \"$@\"; do case $a in -sOutputFile=*) OUT=${a#-sOutputFile=};; esac; DEF=$IN; IN=$a; done\n";

class PdfaConversion : public ::testing::Test {
protected:
    // Declared before tmpdir, whose initialiser uses its path: members are set up in the order of
    // declaration and taken down in reverse.
    TestFolder temp;
    TestFolder files;
    ScopedEnvVar tmpdir{"TMPDIR", temp.path().string()};
    ScopedEnvVar tz{"TZ", "Europe/Vienna"};
    // Neither a program nor a profile is given here; tests that need one set the variable again in
    // their own scope.
    ScopedEnvVar gs_variable{"KAVELO_GHOSTSCRIPT", std::nullopt};
    ScopedEnvVar icc_variable{"KAVELO_DEFAULT_RGB_ICC", std::nullopt};

    fs::path text_page(const std::string& name) {
        const fs::path path = files / name;
        // The texts hold characters that are easily lost or misread: umlauts, a dash, the euro
        // sign, and the parentheses and backslash that PDF strings must escape. EXPECT is used
        // because ASSERT cannot stand in a function that returns a value.
        EXPECT_TRUE(write_text_page_pdf(path, {"Vollmacht", "Grüße – € 50 %", "(Klammern) und \\ Zeichen"}));
        return path;
    }

    // A stand-in gs: answers "--version", else runs body (with the
    // arguments by role, see arguments_by_role).
    fs::path stand_in_gs(const std::string& body) {
        const fs::path program = files / "bin" / "gs-stand-in";
        // The version answer comes first, so body runs for conversions and not for the probe. The
        // loop then moves IN to DEF before taking the next argument: for "-sOutputFile=o d i" it
        // ends with OUT=o, DEF=d and IN=i.
        write_script(program, "[ \"$1\" = --version ] && { echo 10.0; exit 0; }\n" + arguments_by_role + body);
        return program;
    }

    // Covers both places a conversion writes to: the work folder under TMPDIR and the temporary
    // output beside the target. The latter is recognised by "-pdfa-" in its name, so a test's own
    // files in that folder must not contain it. The target needs a parent folder that can be
    // listed.
    void expect_nothing_left(const fs::path& target) {
        EXPECT_TRUE(fs::is_empty(temp.path())) << ::testing::PrintToString(names_in(temp.path()));
        for (const auto& name : names_in(target.parent_path())) {
            EXPECT_THAT(name, ::testing::Not(::testing::HasSubstr("-pdfa-")));
        }
    }
};

}  // namespace

TEST(PdfaParts, TemporaryOutputBesideTheTarget) {
    // Only the last extension is removed, so "Vertrag.final" stays whole.
    EXPECT_EQ(pdfa_temporary_output("/akten/Vertrag.final.pdf", uuid),
              fs::path("/akten/.Vertrag.final-pdfa-" + uuid + ".pdf"));
    // A bare name has an empty parent, which becomes "." here.
    EXPECT_EQ(pdfa_temporary_output("Vertrag.pdf", uuid), fs::path("./.Vertrag-pdfa-" + uuid + ".pdf"));
    // A name that is not valid UTF-8 is replaced by "output", while the folder stays the same.
    EXPECT_EQ(pdfa_temporary_output("/akten/\xFF.pdf", uuid), fs::path("/akten/.output-pdfa-" + uuid + ".pdf"));
}

TEST(PdfaParts, EscapedProfilePath) {
    // Parentheses delimit a PostScript string and the backslash escapes within it, so these three
    // get a backslash in front: "a\b" becomes "a\\b". Spaces need nothing.
    EXPECT_EQ(escape_postscript_path("/opt/Program Files (x86)/gs/a\\b.icc"),
              "/opt/Program Files \\(x86\\)/gs/a\\\\b.icc");
    EXPECT_EQ(escape_postscript_path("/usr/share/color/icc/srgb.icc"), "/usr/share/color/icc/srgb.icc");
}

TEST(PdfaParts, DefinitionFileText) {
    // The path is passed in already escaped and appears unchanged between the parentheses.
    // Escaping it again inside pdfa_definition would double the backslashes and name another file.
    const std::string text = pdfa_definition("/p/\\(x\\).icc");
    EXPECT_EQ(text,
              "%!\n"
              "[/Title (PDF/A-1b)\n"
              "/Creator (Kavelo via Ghostscript)\n"
              "/DOCINFO pdfmark\n"
              "\n"
              "/ICCProfile (/p/\\(x\\).icc) def\n"
              "\n"
              "[/_objdef {icc_PDFA} /type /stream /OBJ pdfmark\n"
              "[{icc_PDFA} << /N 3 >> /PUT pdfmark\n"
              "[{icc_PDFA} ICCProfile (r) file /PUT pdfmark\n"
              "\n"
              "[/_objdef {OutputIntent_PDFA} /type /dict /OBJ pdfmark\n"
              "[{OutputIntent_PDFA} <<\n"
              "/Type /OutputIntent\n"
              "/S /GTS_PDFA1\n"
              "/DestOutputProfile {icc_PDFA}\n"
              "/OutputConditionIdentifier (sRGB)\n"
              ">> /PUT pdfmark\n"
              "\n"
              "[{Catalog} << /OutputIntents [ {OutputIntent_PDFA} ] >> /PUT pdfmark\n");
    // Twenty line ends, blank lines included, so the last line is ended as well.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 20);
}

TEST(PdfaParts, ArgumentsDoubleThePercentSignOfTheOutputOnly) {
    // Ghostscript reads a percent sign in the output name as the start of a page number format, so
    // a literal one is written twice. The profile and the input are plain paths and keep theirs
    // single. The order counts too: the definition file has to be run before the document, and
    // both follow the options.
    EXPECT_THAT(pdfa_ghostscript_arguments("/icc/a%b (1).icc", "/akten/.Anzahlung 50%-pdfa-x.pdf", "/tmp/k/pdfa_def.ps",
                                           "/akten/Anzahlung 50%.pdf"),
                ::testing::ElementsAre("-dPDFA=1", "-dBATCH", "-dNOPAUSE", "-dNOOUTERSAVE", "-sDEVICE=pdfwrite",
                                       "-sColorConversionStrategy=RGB", "-sProcessColorModel=DeviceRGB",
                                       "-dEmbedAllFonts=true", "-dSubsetFonts=false", "-dDetectDuplicateImages=false",
                                       "-dPassThroughJPEGImages=true", "-dPassThroughJPXImages=true", "-sUseOCR=Never",
                                       "-dPDFACompatibilityPolicy=1", "-dAutoRotatePages=/None", "-dNEWPDF=false",
                                       "-r300", "--permit-file-read=/icc/a%b (1).icc",
                                       "-sOutputFile=/akten/.Anzahlung 50%%-pdfa-x.pdf", "/tmp/k/pdfa_def.ps",
                                       "/akten/Anzahlung 50%.pdf"));
}

TEST(PdfaParts, ColourProfileOrder) {
    TestFolder gs, color, other;
    std::ofstream(other / "mein.icc") << "icc";
    fs::create_directories(gs / "10.0/iccprofiles");
    // Written in capitals to show that the search for the file name ignores case.
    std::ofstream(gs / "10.0/iccprofiles/DEFAULT_RGB.ICC") << "icc";
    fs::create_directories(color / "a/b/c/d/e");
    std::ofstream(color / "a/b/c/d/e/srgb.icc") << "icc";  // five levels below: found with budget 6
    fs::create_directories(color / "a/b/c/d/e/f");
    std::ofstream(color / "a/b/c/d/e/f/srgb.icc") << "icc";  // six levels below: not found
    const fs::path fixed = other / "sRGB.icm";
    std::ofstream(fixed) << "icc";
    // The parts are the folders to search, the number of folder levels and the fixed paths tried
    // last. Six levels count the start folder itself: color, a, b, c, d and e are looked into, f
    // is the seventh.
    const ColourProfileSearch search{{gs.path(), color.path()}, 6, {other / "fehlt.icm", fixed}};
    {
        ScopedEnvVar env("KAVELO_DEFAULT_RGB_ICC", (other / "mein.icc").string());
        EXPECT_EQ(find_colour_profile(search), other / "mein.icc");
    }
    {
        // A variable that names an absent file is no error; the search goes on with the folders in
        // their given order, so gs wins over color.
        ScopedEnvVar env("KAVELO_DEFAULT_RGB_ICC", (other / "fehlt.icc").string());
        EXPECT_EQ(find_colour_profile(search), gs / "10.0/iccprofiles/DEFAULT_RGB.ICC");
    }
    // Blanks alone count as not set. This value stays in force for the remaining lookups of the
    // test.
    ScopedEnvVar env("KAVELO_DEFAULT_RGB_ICC", "  ");
    EXPECT_EQ(find_colour_profile({{color.path()}, 6, {fixed}}), color / "a/b/c/d/e/srgb.icc");
    EXPECT_EQ(find_colour_profile({{}, 6, {other / "fehlt.icm", fixed}}), fixed);
    // The fixed path exists but is a folder, so it is not taken as a profile.
    EXPECT_EQ(find_colour_profile({{}, 6, {other.path()}}), std::nullopt);
    // The platform's search finds Debian's Ghostscript profile.
    EXPECT_TRUE(find_colour_profile(platform_colour_profile_search()));
}

TEST_F(PdfaConversion, TextPageBecomesValidPdfA) {
    // The percent sign takes the doubling of the output name through a real run: without it
    // Ghostscript would not write to the name the conversion expects.
    const fs::path target = text_page("Anzahlung 50%.pdf");
    auto converted = convert_to_pdfa(target);
    ASSERT_TRUE(converted) << converted.error().message;
    EXPECT_EQ(*converted, target);
    EXPECT_EQ(pdfa_complaints(target), "");
    EXPECT_THAT(kavelo::testing::tool_output("pdftotext", {target.string(), "-"}),
                ::testing::HasSubstr("Grüße – € 50 %"));
    EXPECT_THAT(kavelo::testing::tool_output("pdfinfo", {target.string()}),
                ::testing::HasSubstr("Creator:         Kavelo via Ghostscript"));
    expect_nothing_left(target);
    // Compares the whole folder, hidden files included, so a leftover under any name would show.
    EXPECT_THAT(names_in(files.path()), ::testing::ElementsAre("Anzahlung 50%.pdf"));
}

TEST_F(PdfaConversion, PdfOfAnotherProducerBecomesValidPdfA) {
    // Cairo (pdftocairo) writes it, qpdf puts it into object streams with a
    // cross-reference stream (PDF 1.5).
    const fs::path page = text_page("seite.pdf");
    const fs::path cairo = files / "cairo.pdf";
    const fs::path target = files / "-fremd.pdf";
    ASSERT_EQ(kavelo::testing::tool_complaint("pdftocairo", {"-pdf", page.string(), cairo.string()}), "");
    ASSERT_EQ(kavelo::testing::tool_complaint(
                  "qpdf", {"--object-streams=generate", "--force-version=1.5", cairo.string(), target.string()}),
              "");
    // Makes sure the input really is Cairo's work; otherwise the test would pass without trying a
    // foreign producer.
    ASSERT_THAT(kavelo::testing::tool_output("pdfinfo", {target.string()}), ::testing::HasSubstr("cairo"));
    fs::remove(page);
    fs::remove(cairo);

    // A relative path starting with "-" is passed to Ghostscript as an
    // absolute path, never as an option.
    const fs::path saved = fs::current_path();
    // The current folder belongs to the whole process. It is set back before the first ASSERT,
    // because a failing ASSERT leaves the test at once and later tests would run in the wrong
    // folder.
    fs::current_path(files.path());
    auto converted = convert_to_pdfa("-fremd.pdf");
    fs::current_path(saved);
    ASSERT_TRUE(converted) << converted.error().message;
    // The caller gets the path back as it was given, not the absolute form used for Ghostscript.
    EXPECT_EQ(*converted, fs::path("-fremd.pdf"));
    EXPECT_EQ(pdfa_complaints(target), "");
    expect_nothing_left(target);
}

TEST_F(PdfaConversion, ProfilePathWithParenthesesAndBackslash) {
    // On Linux a backslash is an ordinary character in a name, so this one folder has both kinds
    // of character that need escaping.
    const fs::path folder = files / "Program Files (x86)\\gs" / "iccprofiles";
    fs::create_directories(folder);
    const fs::path profile = folder / "srgb.icc";
    fs::copy_file(*find_colour_profile(platform_colour_profile_search()), profile);
    ScopedEnvVar icc("KAVELO_DEFAULT_RGB_ICC", profile.string());

    // The stand-in keeps the arguments and pdfa_def.ps, then runs the real gs.
    const fs::path log = files / "log";
    fs::create_directories(log);
    // printf repeats its format for each argument, which puts one argument on each line. exec
    // hands the same arguments to the real gs, whose exit status becomes the script's own.
    const fs::path program = stand_in_gs("printf '%s\\n' \"$@\" > '" + log.string() + "/args'\ncp \"$DEF\" '" +
                                         log.string() + "/pdfa_def.ps'\nexec gs \"$@\"\n");
    ScopedEnvVar gs("KAVELO_GHOSTSCRIPT", program.string());

    const fs::path target = text_page("Vertrag.final.pdf");
    auto converted = convert_to_pdfa(target);
    ASSERT_TRUE(converted) << converted.error().message;
    EXPECT_EQ(pdfa_complaints(target), "");
    expect_nothing_left(target);

    const std::string definition = read_text(log / "pdfa_def.ps");
    // The definition file holds the escaped path, while the argument checked below holds the path
    // as it is: escaping belongs to PostScript strings and not to the command line.
    EXPECT_EQ(definition, pdfa_definition(files.path().string() + "/Program Files \\(x86\\)\\\\gs/iccprofiles/srgb.icc"));
    const std::string arguments = read_text(log / "args");
    EXPECT_THAT(arguments, ::testing::HasSubstr("\n--permit-file-read=" + profile.string() + "\n"));
    // MatchesRegex must match the whole text, hence the leading part that takes any lines. The
    // last three arguments show where things lie: the output beside the target under a hidden
    // name, the definition file and the input in a work folder under TMPDIR. Ghostscript reads the
    // document there as "input.pdf" and does not see the target's own name.
    EXPECT_THAT(arguments, ::testing::MatchesRegex("(.|\n)*\n-sOutputFile=" + files.path().string() +
                                                   "/\\.Vertrag\\.final-pdfa-[0-9a-f-]{36}\\.pdf\n" +
                                                   temp.path().string() + "/kavelo-pdfa-[0-9a-f-]{36}/pdfa_def\\.ps\n" +
                                                   temp.path().string() + "/kavelo-pdfa-[0-9a-f-]{36}/input\\.pdf\n"));
}

TEST_F(PdfaConversion, MissingTargetStartsNothing) {
    const fs::path log = files / "started";
    // The touch stands behind the version answer, so the file would appear if a conversion were
    // started.
    ScopedEnvVar gs("KAVELO_GHOSTSCRIPT", stand_in_gs("touch '" + log.string() + "'\n").string());
    auto converted = convert_to_pdfa(files / "fehlt.pdf");
    ASSERT_FALSE(converted);
    EXPECT_EQ(converted.error().message,
              "PDF/A-1b-Konvertierung konnte die Eingabedatei nicht finden: " + (files / "fehlt.pdf").string());
    EXPECT_FALSE(fs::exists(log));
    EXPECT_TRUE(fs::is_empty(temp.path()));

    // A folder exists but is no file to convert, so it gets the same message as an absent one.
    auto folder = convert_to_pdfa(files.path());
    ASSERT_FALSE(folder);
    EXPECT_EQ(folder.error().message,
              "PDF/A-1b-Konvertierung konnte die Eingabedatei nicht finden: " + files.path().string());
}

TEST_F(PdfaConversion, GhostscriptMissing) {
    const fs::path target = text_page("a.pdf");
    const std::string before = read_text(target);
    // "leer" is not created, so the search path offers no gs.
    ScopedEnvVar path("PATH", (files / "leer").string());
    auto converted = convert_to_pdfa(target);
    ASSERT_FALSE(converted);
    EXPECT_EQ(converted.error().message, ghostscript_not_found_text);
    EXPECT_EQ(read_text(target), before);
    expect_nothing_left(target);
}

TEST_F(PdfaConversion, NoColourProfile) {
    const fs::path target = text_page("a.pdf");
    // The searches can be passed in. With no folders and no fixed paths, and the variable not set
    // by the fixture, there is nowhere left to find a profile.
    auto converted = convert_to_pdfa(target, platform_ghostscript_search(), ColourProfileSearch{{}, 6, {}});
    ASSERT_FALSE(converted);
    EXPECT_EQ(converted.error().message,
              "PDF/A-1b-Konvertierung benötigt ein sRGB-ICC-Profil. Bitte Ghostscript vollständig installieren oder "
              "KAVELO_DEFAULT_RGB_ICC setzen.");
    expect_nothing_left(target);
}

TEST_F(PdfaConversion, WorkFolderNotCreated) {
    const fs::path target = text_page("a.pdf");
    const fs::path not_a_folder = files / "datei";
    std::ofstream(not_a_folder) << "x";
    // TMPDIR now names a regular file, in which no folder can be created. The fixture's own
    // temporary folder is therefore not used in this test.
    ScopedEnvVar tmp("TMPDIR", not_a_folder.string());
    auto converted = convert_to_pdfa(target);
    ASSERT_FALSE(converted);
    EXPECT_THAT(converted.error().message,
                ::testing::StartsWith("PDF/A-Arbeitsordner konnte nicht erstellt werden: "));
    // The system's cause stands at the end in parentheses; its wording and number are left open.
    EXPECT_THAT(converted.error().message, ::testing::EndsWith(")"));
    expect_nothing_left(target);
}

TEST_F(PdfaConversion, GhostscriptFailingReportsItsOwnWords) {
    const fs::path target = text_page("a.pdf");
    const std::string before = read_text(target);
    struct Case {
        std::string body;
        std::string expected;
    };
    // The stand-in also leaves a file at the temporary output ("-sOutputFile").
    const std::string leave_output = "echo teil > \"$OUT\"\n";
    // The message is built from what the program said: standard error first, then standard output,
    // each trimmed and joined by a line break, whichever was written first. If both are empty, a
    // general sentence takes their place, also after a kill by signal. Exit status 0 is not
    // enough: without an output file the conversion still fails.
    const Case cases[] = {
        {leave_output + "printf '  GPL Ghostscript: Unrecoverable error\\n\\n' >&2; exit 1\n",
         "PDF/A-1b-Konvertierung fehlgeschlagen: GPL Ghostscript: Unrecoverable error"},
        {leave_output + "exit 1\n",
         "PDF/A-1b-Konvertierung fehlgeschlagen: Ghostscript konnte die PDF nicht in PDF/A-1b umwandeln."},
        {leave_output + "echo ' auf stdout '; echo ' auf stderr ' >&2; exit 255\n",
         "PDF/A-1b-Konvertierung fehlgeschlagen: auf stderr\nauf stdout"},
        {leave_output + "echo nur stdout; exit 2\n", "PDF/A-1b-Konvertierung fehlgeschlagen: nur stdout"},
        {leave_output + "kill -9 $$\n",
         "PDF/A-1b-Konvertierung fehlgeschlagen: Ghostscript konnte die PDF nicht in PDF/A-1b umwandeln."},
        {"exit 0\n", "PDF/A-1b-Konvertierung hat keine Ausgabedatei erzeugt."},
    };
    for (const Case& c : cases) {
        ScopedEnvVar gs("KAVELO_GHOSTSCRIPT", stand_in_gs(c.body).string());
        auto converted = convert_to_pdfa(target);
        ASSERT_FALSE(converted) << c.body;
        EXPECT_EQ(converted.error().message, c.expected);
        // The partial output "teil" must neither reach the target nor stay beside it.
        EXPECT_EQ(read_text(target), before);
        expect_nothing_left(target);
    }
}

TEST_F(PdfaConversion, GhostscriptStartsForTheProbeOnly) {
    // The probe starts it; by the conversion it is gone, and probing again
    // finds nothing else (no gs on the search path).
    const fs::path target = text_page("a.pdf");
    const fs::path program = files / "bin" / "gs-once";
    // The script deletes itself on its first call, the probe. rm is named by its full path because
    // PATH leads to no programs here.
    write_script(program, "/bin/rm -f \"$0\"\nexit 0\n");
    ScopedEnvVar gs("KAVELO_GHOSTSCRIPT", program.string());
    ScopedEnvVar path("PATH", (files / "leer").string());
    auto converted = convert_to_pdfa(target);
    ASSERT_FALSE(converted);
    EXPECT_EQ(converted.error().message,
              "PDF/A-1b-Konvertierung konnte nicht gestartet werden: No such file or directory (os error 2)");
    expect_nothing_left(target);
}

// Ghostscript is probed once and kept for later conversions; when the kept
// program cannot be started, the next candidate is probed and converts.
TEST_F(PdfaConversion, GhostscriptIsProbedOnceAndAgainWhenItCannotStart) {
    const fs::path target = text_page("a.pdf");
    const fs::path log = files / "aufrufe";
    // A page whose metadata says PDF/A-1b and which keeps a font for its
    // text, as Ghostscript's results do.
    const std::string xmp = "<rdf:Description rdf:about='' pdfaid:part='1' pdfaid:conformance='B'/>";
    const fs::path result = files / "ergebnis.pdf";
    std::ofstream(result, std::ios::binary) << kavelo::testing::hand_made_pdf({
        "<< /Type /Catalog /Pages 2 0 R /Metadata 4 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Resources << /Font << /F1 " +
            kavelo::testing::helvetica + " >> >> >>",
        "<< /Type /Metadata /Subtype /XML /Length " + std::to_string(xmp.size()) + " >>\nstream\n" + xmp + "\nendstream",
    });
    // Both stand-ins log their calls and "convert" by copying that page.
    const std::string body = "echo \"$NAME $1\" >> '" + log.string() +
                             "'\n[ \"$1\" = --version ] && exit 0\n" + arguments_by_role + "/bin/cp '" +
                             result.string() + "' \"$OUT\"\n";
    const fs::path first = files / "erst" / "gs-erst";
    const fs::path second = files / "dann" / "gs";
    write_script(first, "NAME=erst\n" + body);
    // Named "gs" because it is to be found through PATH, while the first is named by the variable.
    // Both log under their own NAME, which tells them apart. cp needs its full path, since PATH
    // holds just this folder.
    write_script(second, "NAME=dann\n" + body);
    ScopedEnvVar gs("KAVELO_GHOSTSCRIPT", first.string());
    ScopedEnvVar path("PATH", second.parent_path().string());
    // The kept program outlives a single test, so one chosen earlier in the same process must be
    // dropped before calls are counted.
    forget_kept_ghostscript();
    for (int run = 0; run < 3; ++run) {
        auto converted = convert_to_pdfa(target);
        ASSERT_TRUE(converted) << converted.error().message;
    }
    std::string calls = read_text(log);
    EXPECT_EQ(calls.substr(0, calls.find('\n')), "erst --version");
    // One probe and three conversions make four lines; probing for each run would make six.
    EXPECT_EQ(std::count(calls.begin(), calls.end(), '\n'), 4) << calls;
    EXPECT_EQ(calls.find("dann"), std::string::npos) << calls;

    // The kept program is now gone and cannot be started. The log is removed as well, so that the
    // count begins anew: one probe of the second program and one conversion make two lines.
    fs::remove(first);
    fs::remove(log);
    auto converted = convert_to_pdfa(target);
    ASSERT_TRUE(converted) << converted.error().message;
    calls = read_text(log);
    EXPECT_EQ(calls.substr(0, calls.find('\n') + 1), "dann --version\n") << calls;
    EXPECT_EQ(std::count(calls.begin(), calls.end(), '\n'), 2) << calls;
    expect_nothing_left(target);
}

#ifdef KAVELO_TEST_HOOKS
TEST_F(PdfaConversion, MoveFailsThenTheOutputIsCopied) {
    // Makes the move onto the target fail, so the result has to arrive by copying. The temporary
    // output is then still there and must be deleted separately.
    ScopedEnvVar fault("KAVELO_TEST_FAULT", "pdfa-move");
    const fs::path target = text_page("kopie.pdf");
    auto converted = convert_to_pdfa(target);
    ASSERT_TRUE(converted) << converted.error().message;
    EXPECT_EQ(pdfa_complaints(target), "");
    expect_nothing_left(target);
}
#endif

// Root ignores permission bits: the conversion runs in a child process that
// has given up root for the "nobody" user.
TEST_F(PdfaConversion, UnwritableTargetFolder) {
    const fs::path target = text_page("a.pdf");
    const std::string before = read_text(target);
    // The child may run as another user and must still be able to create its work folder here.
    fs::permissions(temp.path(), fs::perms::all);
    // Nobody may write, not even the owner, so the test also works when it is not started by root.
    // The target stays readable, and the failure comes from creating the output beside it.
    fs::permissions(files.path(), fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                      fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
    // The block runs in a child process, so giving up root does not affect later tests. The group
    // is changed first, because after setuid the right to do so is gone. The exit codes tell the
    // failures apart: 3 for the change of user, 4 for an unexpected success, 5 for another
    // message.
    EXPECT_EXIT(
        {
            if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) std::exit(3);
            auto converted = convert_to_pdfa(target);
            if (converted) std::exit(4);
            const std::string& text = converted.error().message;
            std::exit(text.rfind("PDF/A-1b-Konvertierung fehlgeschlagen: ", 0) == 0 &&
                              text.find("Could not open the file") != std::string::npos
                          ? 0
                          : 5);
        },
        ::testing::ExitedWithCode(0), "");
    EXPECT_EQ(read_text(target), before);
    expect_nothing_left(target);
}

#ifdef KAVELO_TEST_HOOKS
// A Ghostscript that never ends is ended at the time limit (shortened here
// to a fraction of a second): the target keeps its content and neither the
// work folder nor the temporary output stays. The message names the limit
// the program sets for the one text page: a minute, and four times its
// estimated work (5 ms for the page, 20 ms for its font, 1 us for each of
// its few hundred content bytes: well under a quarter second), a second.
TEST_F(PdfaConversion, AHungGhostscriptIsEndedAtTheTimeLimit) {
    const fs::path target = text_page("a.pdf");
    const std::string before = read_text(target);
    ScopedEnvVar gs("KAVELO_GHOSTSCRIPT",
                    stand_in_gs("echo teil > \"$OUT\"; sleep 30\n").string());
    // Shortens the real wait to 300 ms. The message below still names the calculated limit of 61
    // seconds and not this value.
    ScopedEnvVar limit("KAVELO_TEST_PROCESS_TIME_LIMIT_MS", "300");
    const auto begin = std::chrono::steady_clock::now();
    auto converted = convert_to_pdfa(target);
    ASSERT_FALSE(converted);
    EXPECT_EQ(converted.error().message,
              "PDF/A-1b-Konvertierung wurde abgebrochen, weil Ghostscript nach 61 Sekunden noch nicht fertig war.");
    // Ten seconds leave room for a slow machine but lie well below the script's sleep of 30, so
    // passing shows that the wait was cut short.
    EXPECT_LT(std::chrono::steady_clock::now() - begin, std::chrono::seconds(10));
    EXPECT_EQ(read_text(target), before);
    expect_nothing_left(target);
}
#endif

// A converted file whose page count differs from its source's is a failed
// conversion: the plain PDF stays.
TEST_F(PdfaConversion, AConvertedFileWithOtherPagesIsNoConversion) {
    const fs::path target = text_page("a.pdf");  // one page
    const std::string before = read_text(target);
    const fs::path two_pages = files / "zwei.pdf";
    std::ofstream(two_pages, std::ios::binary) << kavelo::testing::hand_made_pdf({
        "<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] >>"});
    const std::string copy_to_output = "cp \"$SOURCE\" \"$OUT\"\n";
    struct Case {
        std::string output;
        std::string expected_start;
    };
    // The first output is a sound PDF with two pages against the source's one; the second cannot
    // be read, so its pages cannot be counted. Only the start is compared, because the second
    // message goes on with the cause.
    const Case cases[] = {
        {two_pages.string(), "PDF/A-1b-Konvertierung hat 2 statt 1 Seiten erzeugt."},
        {(files / "keine.pdf").string(), "PDF/A-1b-Konvertierung konnte die Seitenzahl nicht prüfen: "},
    };
    std::ofstream(files / "keine.pdf") << "keine PDF\n";
    for (const Case& c : cases) {
        // The script gets the file to copy through its environment, so one script serves both
        // cases.
        ScopedEnvVar source("SOURCE", c.output);
        ScopedEnvVar gs("KAVELO_GHOSTSCRIPT", stand_in_gs(copy_to_output).string());
        auto converted = convert_to_pdfa(target);
        ASSERT_FALSE(converted) << c.output;
        EXPECT_EQ(converted.error().message.rfind(c.expected_start, 0), 0u) << converted.error().message;
        EXPECT_EQ(read_text(target), before);
        expect_nothing_left(target);
    }
}

// Names at the file system's limit of 255 bytes, and a target that is a
// link (the file it points to is converted, the link stays).
TEST_F(PdfaConversion, LongNamesAndLinkedTargets) {
    // 251 letters and ".pdf" make 255 bytes. The usual temporary name would add a dot, "-pdfa-"
    // and 36 characters of UUID, 298 bytes in all, so it has to be shortened to be created.
    const fs::path long_target = text_page(std::string(251, 'v') + ".pdf");
    auto converted = convert_to_pdfa(long_target);
    ASSERT_TRUE(converted) << converted.error().message;
    EXPECT_EQ(pdfa_complaints(long_target), "");
    expect_nothing_left(long_target);

    const fs::path real = text_page("echt.pdf");
    fs::create_symlink("echt.pdf", files / "verweis.pdf");
    converted = convert_to_pdfa(files / "verweis.pdf");
    ASSERT_TRUE(converted) << converted.error().message;
    // Moving the result onto the link's own path would replace the link by a file; it has to go to
    // the file behind it.
    EXPECT_TRUE(fs::is_symlink(files / "verweis.pdf"));
    EXPECT_EQ(pdfa_complaints(real), "");
    expect_nothing_left(real);
}
