// Writes PDF files object by object over qpdf's object model: objects under
// numbers the caller chooses, a classic cross-reference table and a trailer
// of the caller's making, or an update section appended to unchanged bytes.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <qpdf/QPDFObjectHandle.hh>

#include "lib/result.hpp"
#include "platform/replacing_write.hpp"

namespace kavelo::pdf {

// Where a reference of the source document points in the written file;
// none writes the reference as null (an object that is not written).
using ReferenceMap = std::function<std::optional<QPDFObjGen>(QPDFObjGen)>;

// A change to one dictionary entry while it is written: the key (with its
// leading slash, as qpdf names keys) and its new value as PDF text, or none to leave it out. Keys
// that the dictionary lacks are added at its end, in the order given.
struct EntryChange {
    std::string key;
    std::optional<std::string> value;
};

// A name given as qpdf's "/Name", with the characters that a name cannot
// hold written as #xx.
std::string name_text(const std::string& name);

// A reference "N G R".
std::string reference_text(QPDFObjGen target);

// A 32-bit number as the shortest decimal text that reads back as the same
// float, never in exponent form; "0" for a value that is not finite.
std::string number_text(float value);

// Appends the PDF text of a direct value; indirect references go through
// the map. Streams cannot be direct and are written as null.
void append_value(std::string& out, QPDFObjectHandle value, const ReferenceMap& map);

// Whether a dictionary key is one that qpdf made up for a value it found
// without a key ("/QPDFFake1"): such keys are never written.
bool is_placeholder_key(const std::string& key);

// Appends a dictionary with some entries changed; placeholder keys are left
// out.
void append_dictionary(std::string& out, QPDFObjectHandle dictionary, const ReferenceMap& map,
                       const std::vector<EntryChange>& changes);

// An object of the program's own: its body as PDF text and, for a stream,
// the data that follows the body (a dictionary without Length, which the
// writer adds).
struct OwnObject {
    int number = 0;
    std::string body;
    std::optional<std::string> stream_data;
};

// Writes a file body: header, objects, cross-reference section, trailer.
// Offsets are counted from the first byte that the file holds, so a writer
// started behind copied bytes writes an update section.
class ObjectWriter {
public:
    // base_offset: the number of bytes already in the file before this
    // writer's first byte.
    ObjectWriter(platform::ReplacingWrite& output, std::uint64_t base_offset);

    Status raw(std::string_view bytes);
    // The file header: "%PDF-{version}" and a comment line of high bytes.
    Status header(const std::string& version);

    // An object of a loaded document under the given number, the value
    // through append_value (streams with their raw data and a new Length).
    Status source_object(QPDFObjGen as, QPDFObjectHandle object, const ReferenceMap& map,
                         const std::vector<EntryChange>& changes = {});
    // An object whose body was made elsewhere.
    Status own_object(QPDFObjGen as, const std::string& body, const std::optional<std::string>& stream_data = {});
    Status own_object(const OwnObject& object) { return own_object(QPDFObjGen(object.number, 0), object.body, object.stream_data); }

    // A full cross-reference table for objects 0 to size - 1 (numbers that
    // were not written are free), then "trailer", the dictionary text,
    // "startxref" and "%%EOF". `removed` names numbers whose objects were
    // dropped, so that their free entries carry the next generation.
    Status full_xref_and_trailer(int size, const std::string& trailer_dictionary,
                                 const std::map<int, int>& removed = {});
    // A cross-reference section with one subsection per run of written
    // numbers, then the trailer as above.
    Status section_xref_and_trailer(const std::string& trailer_dictionary);

    Status finish();  // writes what is still buffered

private:
    Status flush_if_full();

    platform::ReplacingWrite& output_;
    std::uint64_t offset_;
    std::string buffer_;
    std::map<int, std::pair<std::uint64_t, int>> entries_;  // number -> offset, generation
};

}  // namespace kavelo::pdf
