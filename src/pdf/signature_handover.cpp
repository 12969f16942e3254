/*
 * Hands a PDF to a running cyberDOC Genius by letting PowerShell bring its window to the front and
 * send it keystrokes. open_pdf_in_signature_app checks the path and the integration id, writes the
 * embedded script to a temporary file, runs it with the path in the PDF_PATH environment variable
 * and turns the outcome into one error text. The exit codes tie the two halves together: a number
 * changed in the script must change in hand_over_code_for_exit as well. A run also acts on the
 * user's desktop, since it moves the focus and replaces the clipboard text.
 */
#include "pdf/signature_handover.hpp"

#include <cstdlib>
#include <filesystem>

#include "lib/letter_case.hpp"
#include "lib/utf8.hpp"
#include "lib/uuid.hpp"
#include "lib/whitespace.hpp"
#include "platform/folders.hpp"
#include "platform/file_io.hpp"
#include "platform/os_error.hpp"
#include "platform/process.hpp"

namespace fs = std::filesystem;

namespace kavelo {

namespace {

// The steps depend on their order: SendKeys types into whichever window has the focus, so the
// window is activated before the clipboard is filled and again right before Ctrl+O, Ctrl+V and
// Enter. Exit code 0 means that the keys were sent; the script does not ask the application
// whether the document opened. Its pauses add up to less than eight seconds even when the retries
// are used up, well within the time limit below. The '@ that ends the C# part must stay at the
// very start of its line, or PowerShell does not see the end of the string.
constexpr std::string_view handover_script = R"ps1($ErrorActionPreference = 'Stop'
$pdfPath = $env:PDF_PATH

# Writes a code word to the error stream without ending the script.
function Write-HandOverReport([string]$message) {
    Write-Error -Message $message -ErrorAction Continue
}

if ([string]::IsNullOrWhiteSpace($pdfPath) -or -not (Test-Path -LiteralPath $pdfPath -PathType Leaf)) {
    Write-HandOverReport 'PDF_NOT_FOUND'
    exit 10
}

$cyberdoc = $null
try {
    $javaProcesses = @(Get-CimInstance -ClassName Win32_Process -Filter "Name = 'javaw.exe'")
    foreach ($javaProcess in $javaProcesses) {
        $commandLine = [string]$javaProcess.CommandLine
        if (-not [string]::IsNullOrEmpty($commandLine) -and $commandLine -match '(?i)cyber\s*doc[-\s]*genius|cyberDOC-Genius') {
            $cyberdoc = $javaProcess
            break
        }
    }
} catch {
    $cyberdoc = $null
}
if ($null -eq $cyberdoc) {
    Write-HandOverReport 'CYBERDOC_NOT_RUNNING'
    exit 20
}

$shell = New-Object -ComObject WScript.Shell
$cyberdocProcessId = [int]$cyberdoc.ProcessId
$activationTargets = @(
    'cyberDOC Genius - Sichere Dokumentenanzeige',
    'cyberDOC Genius',
    'cyberDOC-Genius',
    'SecureViewer',
    $cyberdocProcessId
)

$nativeActivation = $false
try {
    Add-Type -TypeDefinition @'
using System;
using System.Runtime.InteropServices;

public static class KaveloWindowActivation
{
    [DllImport("user32.dll")]
    private static extern bool ShowWindowAsync(IntPtr hWnd, int nCmdShow);

    [DllImport("user32.dll")]
    private static extern bool SetForegroundWindow(IntPtr hWnd);

    [DllImport("user32.dll")]
    private static extern bool BringWindowToTop(IntPtr hWnd);

    [DllImport("user32.dll")]
    private static extern IntPtr GetForegroundWindow();

    [DllImport("user32.dll")]
    private static extern uint GetWindowThreadProcessId(IntPtr hWnd, IntPtr processId);

    [DllImport("kernel32.dll")]
    private static extern uint GetCurrentThreadId();

    [DllImport("user32.dll")]
    private static extern bool AttachThreadInput(uint idAttach, uint idAttachTo, bool fAttach);

    public static bool Activate(IntPtr hWnd)
    {
        if (hWnd == IntPtr.Zero)
        {
            return false;
        }
        uint currentThread = GetCurrentThreadId();
        uint foregroundThread = GetWindowThreadProcessId(GetForegroundWindow(), IntPtr.Zero);
        bool attached = false;
        if (foregroundThread != 0 && foregroundThread != currentThread)
        {
            attached = AttachThreadInput(currentThread, foregroundThread, true);
        }
        try
        {
            ShowWindowAsync(hWnd, 9);
            BringWindowToTop(hWnd);
            SetForegroundWindow(hWnd);
        }
        finally
        {
            if (attached)
            {
                AttachThreadInput(currentThread, foregroundThread, false);
            }
        }
        return GetForegroundWindow() == hWnd;
    }
}
'@
    $nativeActivation = $true
} catch {
    $nativeActivation = $false
}

# One activation pass: the native activation of the main window, else
# AppActivate with each target in turn.
function Invoke-ActivationPass {
    if ($nativeActivation) {
        try {
            $process = Get-Process -Id $cyberdocProcessId
            if ([KaveloWindowActivation]::Activate($process.MainWindowHandle)) {
                return $true
            }
        } catch {
        }
    }
    foreach ($activationTarget in $activationTargets) {
        try {
            if ($shell.AppActivate($activationTarget)) {
                return $true
            }
        } catch {
        }
    }
    return $false
}

$activated = $false
for ($pass = 1; $pass -le 10; $pass++) {
    if (Invoke-ActivationPass) {
        $activated = $true
        break
    }
    Start-Sleep -Milliseconds 300
}
if (-not $activated) {
    Write-HandOverReport 'CYBERDOC_ACTIVATION_FAILED'
    exit 30
}

Start-Sleep -Milliseconds 600

$clipboardSet = $false
for ($attempt = 1; $attempt -le 10; $attempt++) {
    try {
        Set-Clipboard -Value $pdfPath
        $clipboardSet = $true
        break
    } catch {
        Start-Sleep -Milliseconds 200
    }
}
if (-not $clipboardSet) {
    Write-HandOverReport 'CYBERDOC_CLIPBOARD_FAILED'
    exit 31
}

try {
    # Another window may have taken the focus meanwhile.
    if (-not (Invoke-ActivationPass)) {
        Write-HandOverReport 'CYBERDOC_ACTIVATION_FAILED'
        exit 30
    }
    Start-Sleep -Milliseconds 300
    $shell.SendKeys('^o')
    Start-Sleep -Milliseconds 1400
    $shell.SendKeys('^v')
    Start-Sleep -Milliseconds 350
    $shell.SendKeys('{ENTER}')
    Start-Sleep -Milliseconds 300
} catch {
    Write-HandOverReport ('CYBERDOC_INPUT_FAILED: ' + $_.Exception.Message)
    exit 32
}

exit 0
)ps1";

// How long the hand-over script may take.
constexpr std::chrono::minutes handover_time_limit{1};

// Gives for example "PDF_NOT_FOUND: Die PDF-Datei wurde nicht gefunden."; no code text contains a
// colon, so the first one ends the code.
Error hand_over_error(HandOverErrorCode code, std::string_view detail) {
    return fail(std::string(hand_over_code_text(code)) + ": " + std::string(detail));
}

}  // namespace

std::string_view hand_over_code_text(HandOverErrorCode code) {
    // Without a default label a compiler can warn here when an enumerator is added but gets no
    // text.
    switch (code) {
        case HandOverErrorCode::PdfNotFound: return "PDF_NOT_FOUND";
        case HandOverErrorCode::SignatureAppUnsupported: return "SIGNATURE_APP_UNSUPPORTED";
        case HandOverErrorCode::CyberdocNotRunning: return "CYBERDOC_NOT_RUNNING";
        case HandOverErrorCode::CyberdocActivationFailed: return "CYBERDOC_ACTIVATION_FAILED";
        case HandOverErrorCode::CyberdocClipboardFailed: return "CYBERDOC_CLIPBOARD_FAILED";
        case HandOverErrorCode::CyberdocInputFailed: return "CYBERDOC_INPUT_FAILED";
        case HandOverErrorCode::CyberdocOpenFailed: return "CYBERDOC_OPEN_FAILED";
    }
    // Reached only by a value that is none of the enumerators; leaving the function without a
    // return would be undefined behaviour.
    return "CYBERDOC_OPEN_FAILED";
}

HandOverErrorCode hand_over_code_for_exit(std::optional<int> exit_code) {
    if (!exit_code) return HandOverErrorCode::CyberdocOpenFailed;
    switch (*exit_code) {
        case 10: return HandOverErrorCode::PdfNotFound;
        case 20: return HandOverErrorCode::CyberdocNotRunning;
        case 30: return HandOverErrorCode::CyberdocActivationFailed;
        case 31: return HandOverErrorCode::CyberdocClipboardFailed;
        case 32: return HandOverErrorCode::CyberdocInputFailed;
        // PowerShell's own failures arrive here too: an error that no try block catches, such as
        // New-Object failing, ends a script started with -File with exit code 1.
        default: return HandOverErrorCode::CyberdocOpenFailed;
    }
}

std::string hand_over_detail(std::string_view standard_error) {
    // Decoded before anything is cut, because the walk below relies on well-formed UTF-8. The
    // result needs a name of its own, since text is only a view into it.
    const std::string decoded = decode_utf8_lossy(standard_error);
    const std::string_view text = trim(decoded);
    if (text.empty()) return "Die PDF konnte nicht an cyberDOC Genius übergeben werden.";
    // Walk back 700 characters from the end.
    std::size_t start = text.size();
    // Counts characters, not bytes: the inner loop steps over continuation bytes (10xxxxxx) to the
    // lead byte. A final "ü" (C3 BC) moves start back by two bytes but counts once, so the cut
    // never splits a character.
    std::size_t characters = 0;
    while (start > 0 && characters < 700) {
        --start;
        while (start > 0 && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80) --start;
        ++characters;
    }
    // A text of exactly 700 characters also ends the walk at 0 and is returned whole; one of 701
    // loses its first character and gets the ellipsis instead.
    if (start == 0) return std::string(text);
    return "\u2026" + std::string(text.substr(start));
}

std::string_view cyberdoc_handover_script() { return handover_script; }

// Every check comes before the script is written, so a refused path or integration id leaves no
// file behind and starts no process. The file checks come first: a missing PDF is reported as such
// even when the integration id is unsupported too.
Status open_pdf_in_signature_app(const std::string& pdfPath, const std::optional<std::string>& integrationId) {
    const std::string trimmed(trim(pdfPath));
    if (trimmed.empty()) return hand_over_error(HandOverErrorCode::PdfNotFound, "Es wurde keine PDF-Datei übergeben.");
    const fs::path path(trimmed);
    // Passed to the filesystem calls so that they report failure through it instead of throwing. A
    // path that cannot be examined then counts as not found.
    std::error_code error;
    // A NUL would end the path for the system, which would then name another file.
    if (trimmed.find('\0') != std::string::npos || !fs::exists(path, error)) {
        return hand_over_error(HandOverErrorCode::PdfNotFound, "Die PDF-Datei wurde nicht gefunden.");
    }
    if (!fs::is_regular_file(path, error)) {
        return hand_over_error(HandOverErrorCode::PdfNotFound, "Der angegebene Pfad ist keine Datei.");
    }
    // The extension includes its dot: "Vertrag.PDF" gives ".PDF", and "PDF" matches in any letter
    // case. The size test turns away names with no extension or only a final dot; a file named
    // just ".pdf" has no extension by the rules of std::filesystem and is refused as well.
    const std::string extension = path.extension().native();
    if (extension.size() < 2 || !is_valid_utf8(extension) || !ascii_equal_ignore_case(extension.substr(1), "pdf")) {
        return hand_over_error(HandOverErrorCode::PdfNotFound, "Die ausgewählte Datei ist keine PDF-Datei.");
    }
    // The full final path (realpath here; GetFinalPathNameByHandleW on Windows).
    fs::path final_path = fs::canonical(path, error);
    // On an error canonical returns an empty path, so the path that passed the checks is used as
    // it was given.
    if (error) final_path = path;

    // A missing or blank id stands for cyberDOC Genius. Any other must match exactly, including
    // letter case.
    if (integrationId && !is_blank(*integrationId) && *integrationId != cyberdoc_integration_id) {
        return hand_over_error(HandOverErrorCode::SignatureAppUnsupported,
                               "Für die ausgewählte Signatur-App ist noch keine Übergabe implementiert.");
    }

    // A new name for each run keeps two simultaneous hand-overs from overwriting or deleting each
    // other's script.
    const fs::path script = platform::temp_dir() / ("kavelo-cyberdoc-" + new_uuid_v4() + ".ps1");
    // A failed write may leave part of the file, so it is removed here too. The removal has its
    // own error variable, and its result does not replace the write error being reported.
    if (auto written = platform::write_whole_file(script, handover_script); !written) {
        std::error_code ignored;
        fs::remove(script, ignored);
        return hand_over_error(HandOverErrorCode::CyberdocOpenFailed,
                               "Das Übergabeskript konnte nicht vorbereitet werden: " + written.error().message);
    }
    // The PDF path travels in the environment, so blanks, quotes or umlauts in it need no quoting
    // on a command line. -NoProfile keeps the user's profile script from running first, and
    // -ExecutionPolicy Bypass lets the unsigned script file run where the default policy would
    // refuse it.
    auto run = platform::run_process({"powershell.exe",
                                      {"-NoProfile", "-ExecutionPolicy", "Bypass", "-File", script.native()},
                                      {{"PDF_PATH", final_path.native()}},
                                      handover_time_limit});
    std::error_code ignored;
    // PowerShell needs the file until run_process has returned. Removing it before the outcome is
    // examined covers all the returns below.
    fs::remove(script, ignored);

    if (!run) {
        return hand_over_error(HandOverErrorCode::CyberdocOpenFailed,
                               "PowerShell konnte nicht gestartet werden: " + run.error().message);
    }
    // Asked before the exit code, so that a run cut off by the limit gets its own sentence and not
    // the general text for an unknown exit code.
    if (run->timed_out) {
        return hand_over_error(HandOverErrorCode::CyberdocOpenFailed,
                               "Die Übergabe an cyberDOC Genius wurde abgebrochen, weil PowerShell nach einer Minute "
                               "noch nicht fertig war.");
    }
    if (run->succeeded()) return {};
    // The code comes from the exit code alone; standard error supplies only the detail. Exit code
    // 20 therefore gives "CYBERDOC_NOT_RUNNING: " followed by whatever PowerShell printed.
    return hand_over_error(hand_over_code_for_exit(run->exit_code), hand_over_detail(run->standard_error));
}

Status open_pdf_in_cyberdoc(const std::string& pdfPath) {
    return open_pdf_in_signature_app(pdfPath, std::string(cyberdoc_integration_id));
}

}  // namespace kavelo
