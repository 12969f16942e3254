#include "pdf/signature_handover.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>

#include <fstream>
#include <iterator>

#include "scoped_env.hpp"
#include "test_folder.hpp"

using namespace kavelo;
using kavelo::testing::ScopedEnvVar;
using kavelo::testing::TestFolder;
using kavelo::testing::write_script;
namespace fs = std::filesystem;

namespace {

std::string read_text(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string repeat(const std::string& piece, int times) {
    std::string text;
    for (int i = 0; i < times; ++i) text += piece;
    return text;
}

// Success becomes the fixed text "(ok)", so one string comparison covers both outcomes and a
// failing test prints the real message.
std::string error_of(const Status& status) { return status ? "(ok)" : status.error().message; }

// A stand-in powershell.exe first on the search path: it keeps its
// arguments, PDF_PATH and the script, writes STANDIN_STDERR to standard
// error and ends with STANDIN_EXIT.
class HandOver : public ::testing::Test {
protected:
    // The folders must stay declared before the variables: the initialisers below read their
    // paths, and a folder made after TMPDIR has changed would land inside temp, which has to be
    // empty after each hand-over.
    TestFolder temp, files, bin, log;
    ScopedEnvVar tmpdir{"TMPDIR", temp.path().string()};
    ScopedEnvVar path{"PATH", bin.path().string() + ":/usr/bin:/bin"};
    ScopedEnvVar standin_log{"STANDIN_LOG", log.path().string()};
    ScopedEnvVar standin_exit{"STANDIN_EXIT", "0"};
    ScopedEnvVar standin_stderr{"STANDIN_STDERR", ""};
    fs::path pdf;

    void SetUp() override {
        write_script(bin / "powershell.exe",
                     "printf '%s\\n' \"$@\" > \"$STANDIN_LOG/args\"\n"
                     "printf '%s' \"$PDF_PATH\" > \"$STANDIN_LOG/pdf_path\"\n"
                     "cp \"$5\" \"$STANDIN_LOG/script.ps1\"\n"
                     "printf '%s' \"$STANDIN_STDERR\" >&2\n"
                     "echo 'stdout is not used'\n"
                     "[ \"$STANDIN_EXIT\" = signal ] && kill -9 $$\n"
                     "[ \"$STANDIN_EXIT\" = hang ] && sleep 30\n"
                     "exit \"$STANDIN_EXIT\"\n");
        // The upper-case extension is deliberate input: each successful hand-over below also shows
        // that the check for .pdf ignores case.
        pdf = files / "Vollmacht.PDF";
        std::ofstream(pdf) << "%PDF-1.4\n";
    }

    bool started() const { return fs::exists(log / "args"); }

    void expect_no_script_left() { EXPECT_TRUE(fs::is_empty(temp.path())); }
};

}  // namespace

TEST(HandOverParts, ExitCodes) {
    EXPECT_EQ(hand_over_code_for_exit(10), HandOverErrorCode::PdfNotFound);
    EXPECT_EQ(hand_over_code_for_exit(20), HandOverErrorCode::CyberdocNotRunning);
    EXPECT_EQ(hand_over_code_for_exit(30), HandOverErrorCode::CyberdocActivationFailed);
    EXPECT_EQ(hand_over_code_for_exit(31), HandOverErrorCode::CyberdocClipboardFailed);
    EXPECT_EQ(hand_over_code_for_exit(32), HandOverErrorCode::CyberdocInputFailed);
    // 11 and 33 lie right beside known codes, which shows that the mapping is exact and not by
    // range. Negative values and a missing exit code end in the same general error.
    for (const int other : {1, 2, 11, 33, 255, -1, -1073741510}) {
        EXPECT_EQ(hand_over_code_for_exit(other), HandOverErrorCode::CyberdocOpenFailed) << other;
    }
    EXPECT_EQ(hand_over_code_for_exit(std::nullopt), HandOverErrorCode::CyberdocOpenFailed);
}

TEST(HandOverParts, DetailIsTheLast700Characters) {
    EXPECT_EQ(hand_over_detail(""), "Die PDF konnte nicht an cyberDOC Genius übergeben werden.");
    EXPECT_EQ(hand_over_detail(" \r\n\t "), "Die PDF konnte nicht an cyberDOC Genius übergeben werden.");
    EXPECT_EQ(hand_over_detail("\n  Fehler \n"), "Fehler");
    // Length counts characters, not bytes: 700 times "ä" is 1400 bytes in UTF-8 and still passes
    // unshortened.
    EXPECT_EQ(hand_over_detail(repeat("ä", 700)), repeat("ä", 700));
    // Of 1000 characters the last 700 stay, 200 "ö" and 500 "a". The ellipsis marks the cut and
    // comes on top of the 700.
    EXPECT_EQ(hand_over_detail(repeat("ö", 500) + repeat("a", 500)), "…" + repeat("ö", 200) + repeat("a", 500));
    // Trimming happens before counting. Without the line feed 701 characters are left, so just the
    // "x" goes; counted with it, one "€" would be lost as well.
    EXPECT_EQ(hand_over_detail("x" + repeat("€", 700) + "\n"), "…" + repeat("€", 700));
    EXPECT_EQ(hand_over_detail("Fehler \xFF"), "Fehler \uFFFD");
}

TEST(HandOverParts, ScriptIsAsciiWithLineFeedsAndKeepsThePartsSteps) {
    const std::string_view script = cyberdoc_handover_script();
    for (const char c : script) {
        // The cast matters where char is signed: a byte from 0x80 up would be negative there and
        // pass the comparison. Windows PowerShell reads a script without a byte order mark in the
        // ANSI code page, so only ASCII reads the same on every machine.
        EXPECT_TRUE(static_cast<unsigned char>(c) < 0x80 && c != '\r') << int(c);
    }
    // Each piece is searched from the start of the script, so this proves that the steps are
    // present but not that they come in this order.
    for (const char* piece : {"$ErrorActionPreference = 'Stop'", "$env:PDF_PATH", "-PathType Leaf", "exit 10",
                              "Win32_Process -Filter \"Name = 'javaw.exe'\"",
                              "'(?i)cyber\\s*doc[-\\s]*genius|cyberDOC-Genius'", "exit 20", "WScript.Shell",
                              "'cyberDOC Genius - Sichere Dokumentenanzeige'", "'SecureViewer'",
                              "KaveloWindowActivation", "AttachThreadInput", "ShowWindowAsync(hWnd, 9)",
                              "$pass -le 10", "Start-Sleep -Milliseconds 300", "exit 30",
                              "Start-Sleep -Milliseconds 600", "Set-Clipboard", "exit 31", "SendKeys('^o')",
                              "Start-Sleep -Milliseconds 1400", "SendKeys('^v')", "Start-Sleep -Milliseconds 350",
                              "SendKeys('{ENTER}')", "'CYBERDOC_INPUT_FAILED: '", "exit 32", "exit 0\n"}) {
        EXPECT_NE(script.find(piece), std::string_view::npos) << piece;
    }
}

TEST_F(HandOver, PathChecksComeFirst) {
    EXPECT_EQ(error_of(open_pdf_in_signature_app(" \t\n", std::nullopt)),
              "PDF_NOT_FOUND: Es wurde keine PDF-Datei übergeben.");
    // The application id is unknown too, yet the missing file is reported: the path is checked
    // before the id.
    EXPECT_EQ(error_of(open_pdf_in_signature_app((files / "fehlt.pdf").string(), std::string("andere"))),
              "PDF_NOT_FOUND: Die PDF-Datei wurde nicht gefunden.");
    fs::create_directory(files / "ordner.pdf");
    EXPECT_EQ(error_of(open_pdf_in_signature_app((files / "ordner.pdf").string(), std::nullopt)),
              "PDF_NOT_FOUND: Der angegebene Pfad ist keine Datei.");
    // A link whose target is missing counts as a missing file, not as a path that is no file.
    fs::create_symlink(files / "fehlt.pdf", files / "kaputt.pdf");
    EXPECT_EQ(error_of(open_pdf_in_signature_app((files / "kaputt.pdf").string(), std::nullopt)),
              "PDF_NOT_FOUND: Die PDF-Datei wurde nicht gefunden.");
    // The name ".pdf" has no extension by the rules of std::filesystem, only a stem. The last name
    // is not valid UTF-8 and has to be refused like the others.
    for (const char* name : {"text.txt", "ohne", ".pdf", "a.pdf.bak", "b.pd\xFF"}) {
        std::ofstream(files / name) << "x";
        EXPECT_EQ(error_of(open_pdf_in_signature_app((files / name).string(), std::nullopt)),
                  "PDF_NOT_FOUND: Die ausgewählte Datei ist keine PDF-Datei.")
            << name;
    }
    EXPECT_FALSE(started());
    expect_no_script_left();
}

TEST_F(HandOver, OnlyCyberdocGeniusIsSupported) {
    // An id has to match exactly, in case and without blanks around it; it is not trimmed as the
    // path is.
    for (const char* id : {"CyberdocGenius", "cyberdocGenius ", " cyberdocGenius", "signaturApp"}) {
        EXPECT_EQ(error_of(open_pdf_in_signature_app(pdf.string(), std::string(id))),
                  "SIGNATURE_APP_UNSUPPORTED: Für die ausgewählte Signatur-App ist noch keine Übergabe implementiert.")
            << id;
    }
    EXPECT_FALSE(started());
    // No id, an empty one and one of blanks only all select the default application.
    for (const std::optional<std::string>& id :
         {std::optional<std::string>(), std::optional<std::string>(""), std::optional<std::string>("  "),
          std::optional<std::string>("cyberdocGenius")}) {
        // Removing the record of the previous round makes started() speak for this round alone.
        fs::remove(log / "args");
        EXPECT_EQ(error_of(open_pdf_in_signature_app(pdf.string(), id)), "(ok)");
        EXPECT_TRUE(started());
    }
    expect_no_script_left();
}

TEST_F(HandOver, RunsTheScriptWithPdfPathInTheEnvironment) {
    // Blanks around the path are trimmed; PDF_PATH is the full final path.
    fs::create_symlink(pdf, files / "verweis.pdf");
    const fs::path relative_folder = files / "sub";
    fs::create_directory(relative_folder);
    // The path combines blanks, a ".." step and a symbolic link, and PDF_PATH must still name the
    // link's target.
    const std::string given = "  " + (relative_folder / ".." / "verweis.pdf").string() + "\n";
    EXPECT_EQ(error_of(open_pdf_in_cyberdoc(given)), "(ok)");
    EXPECT_EQ(read_text(log / "pdf_path"), fs::canonical(pdf).string());
    EXPECT_EQ(read_text(log / "script.ps1"), cyberdoc_handover_script());
    const std::string arguments = read_text(log / "args");
    // The expression has to match the whole argument list, so an extra argument fails too. The
    // script name carries a random version 4 UUID, which keeps parallel hand-overs apart.
    EXPECT_THAT(arguments, ::testing::MatchesRegex("-NoProfile\n-ExecutionPolicy\nBypass\n-File\n" +
                                                   temp.path().string() +
                                                   "/kavelo-cyberdoc-[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-"
                                                   "[0-9a-f]{12}\\.ps1\n"));
    expect_no_script_left();
}

TEST_F(HandOver, ExitCodesBecomeCodes) {
    struct Case {
        const char* exit;
        std::string standard_error;
        std::string expected;
    };
    const std::string long_error = repeat("x", 300) + repeat("y", 700);
    // Exit code 0 wins over text on standard error. Otherwise the exit code picks the error code
    // and the text is only the detail, so a code contained in the text appears twice, as for 32.
    // The 1000 characters given with 30 shrink to the 700 "y", and empty text gets the general
    // sentence.
    const Case cases[] = {
        {"0", "Warnung", "(ok)"},
        {"10", "PDF_NOT_FOUND", "PDF_NOT_FOUND: PDF_NOT_FOUND"},
        {"20", "Write-HandOverReport : CYBERDOC_NOT_RUNNING\n", "CYBERDOC_NOT_RUNNING: Write-HandOverReport : CYBERDOC_NOT_RUNNING"},
        {"30", long_error, "CYBERDOC_ACTIVATION_FAILED: …" + repeat("y", 700)},
        {"30", "", "CYBERDOC_ACTIVATION_FAILED: Die PDF konnte nicht an cyberDOC Genius übergeben werden."},
        {"31", "CYBERDOC_CLIPBOARD_FAILED", "CYBERDOC_CLIPBOARD_FAILED: CYBERDOC_CLIPBOARD_FAILED"},
        {"32", "CYBERDOC_INPUT_FAILED: Zugriff verweigert", "CYBERDOC_INPUT_FAILED: CYBERDOC_INPUT_FAILED: Zugriff verweigert"},
        {"1", "Die Datei kann nicht geladen werden.", "CYBERDOC_OPEN_FAILED: Die Datei kann nicht geladen werden."},
        {"255", "", "CYBERDOC_OPEN_FAILED: Die PDF konnte nicht an cyberDOC Genius übergeben werden."},
        {"signal", "", "CYBERDOC_OPEN_FAILED: Die PDF konnte nicht an cyberDOC Genius übergeben werden."},
    };
    for (const Case& c : cases) {
        ScopedEnvVar code("STANDIN_EXIT", c.exit);
        ScopedEnvVar text("STANDIN_STDERR", c.standard_error);
        EXPECT_EQ(error_of(open_pdf_in_signature_app(pdf.string(), std::nullopt)), c.expected) << c.exit;
        expect_no_script_left();
    }
}

TEST_F(HandOver, PowerShellMissing) {
    ScopedEnvVar no_powershell("PATH", "/usr/bin:/bin");
    EXPECT_EQ(error_of(open_pdf_in_cyberdoc(pdf.string())),
              "CYBERDOC_OPEN_FAILED: PowerShell konnte nicht gestartet werden: No such file or directory (os error 2)");
    expect_no_script_left();
}

TEST_F(HandOver, ScriptNotWritten) {
    // The folder named here is never created, so writing the script fails before anything can be
    // started.
    ScopedEnvVar no_temp("TMPDIR", (temp / "fehlt").string());
    EXPECT_EQ(error_of(open_pdf_in_cyberdoc(pdf.string())),
              "CYBERDOC_OPEN_FAILED: Das Übergabeskript konnte nicht vorbereitet werden: No such file or directory (os "
              "error 2)");
    EXPECT_FALSE(started());
    expect_no_script_left();
}

#ifdef KAVELO_TEST_HOOKS
// A PowerShell that never ends is ended at the time limit (shortened here
// to a fraction of a second) and the script is removed.
TEST_F(HandOver, AHungPowerShellIsEndedAtTheTimeLimit) {
    ScopedEnvVar hang("STANDIN_EXIT", "hang");
    // 300 milliseconds replace the real limit, but the message still speaks of a minute because
    // its text is fixed.
    ScopedEnvVar limit("KAVELO_TEST_PROCESS_TIME_LIMIT_MS", "300");
    const auto begin = std::chrono::steady_clock::now();
    EXPECT_EQ(error_of(open_pdf_in_cyberdoc(pdf.string())),
              "CYBERDOC_OPEN_FAILED: Die Übergabe an cyberDOC Genius wurde abgebrochen, weil PowerShell nach einer "
              "Minute noch nicht fertig war.");
    EXPECT_LT(std::chrono::steady_clock::now() - begin, std::chrono::seconds(10));
    EXPECT_TRUE(started());
    expect_no_script_left();
}
#endif

TEST_F(HandOver, ANulInThePathIsAFileNotFound) {
    std::ofstream(files / "geheim.txt") << "x";
    // System calls end a path at the first NUL, so they would see the existing geheim.txt although
    // the string ends in ".pdf". The NUL is appended as a std::string because a literal would stop
    // at it.
    EXPECT_EQ(error_of(open_pdf_in_cyberdoc((files / "geheim.txt").string() + std::string(1, '\0') + ".pdf")),
              "PDF_NOT_FOUND: Die PDF-Datei wurde nicht gefunden.");
    EXPECT_FALSE(started());
}
