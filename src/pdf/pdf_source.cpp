#include "pdf/pdf_source.hpp"

#include <cerrno>
#include <exception>

#include <qpdf/QPDFExc.hh>

#include "pdf/pdf_errors.hpp"
#include "platform/os_error.hpp"

namespace kavelo::pdf {

namespace {

constexpr const char* damaged = "die Datei ist beschädigt oder unvollständig (etwa abgeschnitten)";

// qpdf's words without the file's description in front.
std::string library_words(const std::exception& error, const std::string& description) {
    if (const auto* exception = dynamic_cast<const QPDFExc*>(&error)) return exception->getMessageDetail();
    std::string words = error.what();
    if (!description.empty() && words.compare(0, description.size(), description) == 0) {
        words.erase(0, description.size());
        const auto colon = words.find(": ");
        if (colon != std::string::npos && (colon == 0 || words.front() == ' ')) words.erase(0, colon + 2);
    }
    return words;
}

// Whether the file starts like a PDF: "%PDF-" within its first 1024 bytes,
// where readers look for it.
bool has_pdf_header(const std::string& bytes) {
    return bytes.substr(0, 1024).find("%PDF-") != std::string::npos;
}

}  // namespace

Result<std::unique_ptr<QPDF>> open_document(const std::string& bytes, const std::string& description) {
    if (bytes.empty()) return fail("die Datei ist leer");
    try {
        auto document = std::make_unique<QPDF>();
        document->setSuppressWarnings(true);
        document->setAttemptRecovery(true);
        document->processMemoryFile(description.c_str(), bytes.data(), bytes.size(), "");
        return document;
    } catch (const QPDFExc& error) {
        if (error.getErrorCode() == qpdf_e_password) return fail("die Datei ist mit einem Kennwort zum Öffnen geschützt");
        if (!has_pdf_header(bytes)) return fail("die Datei ist keine PDF-Datei");
        return fail(pdf_error::with_detail(damaged, error.getMessageDetail()));
    } catch (const std::exception& error) {
        if (!has_pdf_header(bytes)) return fail("die Datei ist keine PDF-Datei");
        return fail(pdf_error::with_detail(damaged, library_words(error, description)));
    }
}

std::string damage_cause(const std::exception& error, const std::string& description) {
    return pdf_error::with_detail("die Datei ist beschädigt", library_words(error, description));
}

std::string file_read_cause(const std::string& system_text) {
    const auto code = platform::os_error_code(system_text);
    if (code == ENOENT) return pdf_error::with_detail("die Datei ist nicht mehr vorhanden", system_text);
    if (code == EACCES || code == EPERM) {
        return pdf_error::with_detail("es fehlt die Berechtigung, die Datei zu lesen", system_text);
    }
    return system_text;
}

int highest_object_number(QPDF& document) {
    int highest = 0;
    for (const auto& [objgen, entry] : document.getXRefTable()) {
        if (objgen.getObj() > highest) highest = objgen.getObj();
    }
    return highest;
}

std::optional<std::string> object_number_problem(int highest) {
    if (highest <= largest_object_number) return std::nullopt;
    return "die Objektnummer " + std::to_string(highest) + " ist größer als die größte zulässige (" +
           std::to_string(largest_object_number) + ")";
}

bool has_type(QPDFObjectHandle object, const char* type) {
    if (object.isStream()) object = object.getDict();
    return object.isDictionary() && object.getKey("/Type").isNameAndEquals(type);
}

}  // namespace kavelo::pdf
