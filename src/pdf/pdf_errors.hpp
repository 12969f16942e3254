// Error sentences of the PDF production, built around the description of an
// error of the PDF object library or of the file system.
#pragma once

#include <string>

namespace kavelo::pdf_error {

inline std::string text_page(const std::string& detail) { return "Textseite konnte nicht erzeugt werden: " + detail; }
inline std::string page_tree_write(const std::string& detail) {
    return "PDF-Seitenbaum konnte nicht geschrieben werden: " + detail;
}
inline std::string kids_missing(const std::string& detail) { return "PDF-Seitenliste fehlt: " + detail; }
inline std::string page_tree_read(const std::string& detail) {
    return "PDF-Seitenbaum konnte nicht gelesen werden: " + detail;
}
inline std::string save(const std::string& detail) { return "PDF konnte nicht gespeichert werden: " + detail; }
inline std::string read(const std::string& path, const std::string& detail) {
    return "PDF konnte nicht gelesen werden (" + path + "): " + detail;
}
inline std::string catalog_missing(const std::string& detail) { return "PDF-Katalog fehlt: " + detail; }
inline std::string page_tree_missing(const std::string& detail) { return "PDF-Seitenbaum fehlt: " + detail; }

// When both ways of appending failed: "{first} (Fallback ebenfalls
// fehlgeschlagen: {second})". A second sentence equal to the first reads
// "aus demselben Grund"; a second read failure of the same source leaves
// out the sentence's start with the path; the details of both come once, at
// the end.
std::string fallback_failed(const std::string& first, const std::string& second);

}  // namespace kavelo::pdf_error
