// A PDF opened with qpdf, read into memory or from its file: damaged
// cross-reference tables are repaired and files encrypted with an empty user
// password are decrypted. qpdf's warnings are collected, never printed.
#pragma once

#include <filesystem>
#include <cstdint>
#include <exception>
#include <memory>
#include <optional>
#include <string>

#include <qpdf/QPDF.hh>

#include "lib/result.hpp"

namespace kavelo::pdf {

// Parses the bytes, which must outlive the returned document. The error
// says in German why the file cannot be read: "die Datei ist leer", "die
// Datei ist keine PDF-Datei", "die Datei ist mit einem Kennwort zum Öffnen
// geschützt", or that it is damaged or incomplete with qpdf's words (without
// the description) as the detail at the end.
Result<std::unique_ptr<QPDF>> open_document(const std::string& bytes, const std::string& description);

// Opens the regular file at path and reads from it only what is asked for
// (stream data when it is used or written), so that large files are never
// held in memory whole. The file stays open while the document, or a
// document that copied streams from it, lives. The errors are those of
// open_document, and for a file that cannot be read at all
// file_read_cause's.
Result<std::unique_ptr<QPDF>> open_document_file(const std::filesystem::path& path);

// Why work on an opened document failed (qpdf met a damaged object only
// then): that the file is damaged, with qpdf's words as the detail.
std::string damage_cause(const std::exception& error, const std::string& description);

// Why a file could not be read at all, from the system's error text: in
// German for a missing file and a missing permission, with the system's
// words as the detail.
std::string file_read_cause(const std::string& system_text);

// The highest object number of the document's cross-reference table.
int highest_object_number(QPDF& document);

// The largest object number that a source may use, so that the objects the
// program adds after it keep valid numbers (the limit that PDF readers
// commonly hold to).
inline constexpr int largest_object_number = 8388607;

// The description of a source whose object numbers go beyond
// largest_object_number; none when they do not.
std::optional<std::string> object_number_problem(int highest);

// A key for an object number and generation in hashed containers.
inline std::uint64_t object_key(QPDFObjGen objgen) {
    return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(objgen.getObj())) << 32) |
           static_cast<std::uint32_t>(objgen.getGen());
}

// Whether the object is a dictionary (or a stream's dictionary) whose Type is
// the given name ("/Pages").
bool has_type(QPDFObjectHandle object, const char* type);

}  // namespace kavelo::pdf
