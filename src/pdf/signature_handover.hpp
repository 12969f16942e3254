// Hand-over of a PDF to the signature application cyberDOC Genius through a
// PowerShell script.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "lib/result.hpp"

namespace kavelo {

enum class HandOverErrorCode {
    PdfNotFound,
    SignatureAppUnsupported,
    CyberdocNotRunning,
    CyberdocActivationFailed,
    CyberdocClipboardFailed,
    CyberdocInputFailed,
    CyberdocOpenFailed,
};

// "PDF_NOT_FOUND", "SIGNATURE_APP_UNSUPPORTED", ...
std::string_view hand_over_code_text(HandOverErrorCode code);

// The script's exit codes: 10 PDF_NOT_FOUND, 20 CYBERDOC_NOT_RUNNING,
// 30 CYBERDOC_ACTIVATION_FAILED, 31 CYBERDOC_CLIPBOARD_FAILED,
// 32 CYBERDOC_INPUT_FAILED; every other exit code (and a process ended by a
// signal, none) is CYBERDOC_OPEN_FAILED.
HandOverErrorCode hand_over_code_for_exit(std::optional<int> exit_code);

// The detail of a failed script run from its standard error: decoded,
// trimmed, "…" and the last 700 characters when longer, the fixed sentence
// when empty.
std::string hand_over_detail(std::string_view standard_error);

// The PowerShell script written for each hand-over (ASCII, line feeds).
std::string_view cyberdoc_handover_script();

inline constexpr const char* cyberdoc_integration_id = "cyberdocGenius";

// The commands. The error text is "{code}: {detail}".
Status open_pdf_in_signature_app(const std::string& pdfPath, const std::optional<std::string>& integrationId);
Status open_pdf_in_cyberdoc(const std::string& pdfPath);

}  // namespace kavelo
