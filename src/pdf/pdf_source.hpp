// A PDF read into memory and opened with qpdf: damaged cross-reference
// tables are repaired and files encrypted with an empty user password are
// decrypted. qpdf's warnings are collected, never printed.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include <qpdf/QPDF.hh>

#include "lib/result.hpp"

namespace kavelo::pdf {

// Parses the bytes, which must outlive the returned document. The error is
// qpdf's description.
Result<std::unique_ptr<QPDF>> open_document(const std::string& bytes, const std::string& description);

// The highest object number of the document's cross-reference table.
int highest_object_number(QPDF& document);

// Whether the object is a dictionary (or a stream's dictionary) whose Type is
// the given name ("/Pages").
bool has_type(QPDFObjectHandle object, const char* type);

}  // namespace kavelo::pdf
