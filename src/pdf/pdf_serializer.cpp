/*
 * Turns qpdf objects into PDF syntax and writes them with their cross-reference table.
 * append_value and append_dictionary call each other down through nested values and put references
 * through a ReferenceMap, which leaves the numbering to the caller. ObjectWriter gathers the bytes
 * in a buffer and hands them to the output in large blocks. own_object notes where each object
 * starts, and the two table methods work from these notes, so they have to be called after the
 * last object.
 */
#include "pdf/pdf_serializer.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

#include <qpdf/Buffer.hh>

namespace kavelo::pdf {

namespace {

constexpr std::size_t flush_threshold = 4u << 20;

// Space, control characters and bytes above "~" are not regular, nor are the delimiters and "#",
// which begins an escape.
bool is_regular_name_char(unsigned char c) {
    if (c < 0x21 || c > 0x7E) return false;
    switch (c) {
        case '#': case '/': case '(': case ')': case '<': case '>': case '[': case ']': case '{': case '}': case '%':
            return false;
        default:
            return true;
    }
}

// An entry has exactly 20 bytes (10 + 1 + 5 + 1 + 1 + 2), because readers compute an entry's
// position from its number. The modulo and the mask keep both fields within their width.
void append_entry_line(std::string& out, std::uint64_t offset, int generation, char kind) {
    char line[64];
    std::snprintf(line, sizeof line, "%010llu %05d %c\r\n", static_cast<unsigned long long>(offset % 10000000000ULL), generation & 0xFFFF, kind);
    out.append(line, 20);
}

}  // namespace

// Expects a name whose escapes are already resolved, with or without its slash: "/A B" gives
// "/A#20B", and a "#" becomes "#23".
std::string name_text(const std::string& name) {
    std::string out = "/";
    const std::size_t start = !name.empty() && name.front() == '/' ? 1 : 0;
    for (std::size_t i = start; i < name.size(); ++i) {
        const auto c = static_cast<unsigned char>(name[i]);
        if (is_regular_name_char(c)) {
            out += static_cast<char>(c);
        } else {
            char escaped[4];
            std::snprintf(escaped, sizeof escaped, "#%02X", c);
            out += escaped;
        }
    }
    return out;
}

std::string reference_text(QPDFObjGen target) {
    return std::to_string(target.getObj()) + " " + std::to_string(target.getGen()) + " R";
}

std::string number_text(float value) {
    // The comparison with 0 also catches negative zero, which would come out as "-0". Infinity and
    // NaN have no form in PDF.
    if (!std::isfinite(value) || value == 0) return "0";
    char buffer[64];
    // Fixed notation, because PDF numbers have no exponent. Without a precision, to_chars gives
    // the shortest digits that read back as the same float, so 0.1f gives "0.1".
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    if (error != std::errc()) return "0";
    return std::string(buffer, end);
}

void append_value(std::string& out, QPDFObjectHandle value, const ReferenceMap& map) {
    // Tested before the type, so an indirect object is not expanded in place. This keeps shared
    // objects shared and ends the recursion where objects refer to each other in a circle.
    if (value.isIndirect()) {
        const auto target = map(value.getObjGen());
        out += target ? reference_text(*target) : "null";
        return;
    }
    switch (value.getTypeCode()) {
        case ::ot_array: {
            out += '[';
            bool first = true;
            for (auto item : value.aitems()) {
                if (!first) out += ' ';
                first = false;
                append_value(out, item, map);
            }
            out += ']';
            return;
        }
        case ::ot_dictionary:
            append_dictionary(out, value, map, {});
            return;
        // A stream has to be an indirect object and cannot stand inside another value; the other
        // kinds listed here have no value to write.
        case ::ot_stream:
        case ::ot_operator:
        case ::ot_inlineimage:
        case ::ot_reserved:
        case ::ot_uninitialized:
        case ::ot_unresolved:
        case ::ot_destroyed:
        case ::ot_null:
            out += "null";
            return;
        default:
            out += value.unparse();
            return;
    }
}

// qpdf makes up such keys for values that it finds without a key in a damaged dictionary. At least
// one digit is needed: "/QPDFFake1" matches, "/QPDFFake" does not.
bool is_placeholder_key(const std::string& key) {
    constexpr std::string_view prefix = "/QPDFFake";
    if (key.size() <= prefix.size() || key.compare(0, prefix.size(), prefix) != 0) return false;
    return std::all_of(key.begin() + static_cast<std::ptrdiff_t>(prefix.size()), key.end(),
                       [](char c) { return c >= '0' && c <= '9'; });
}

// A change with a value replaces the entry in its place, one without a value drops it, and a value
// whose key the dictionary lacks is added at the end. Each key may occur in changes only once, as
// a second value for it would be written as another entry. Callers rely on the text starting with
// "<<".
void append_dictionary(std::string& out, QPDFObjectHandle dictionary, const ReferenceMap& map,
                       const std::vector<EntryChange>& changes) {
    out += "<<";
    std::vector<bool> used(changes.size(), false);
    for (auto [key, item] : dictionary.ditems()) {
        const EntryChange* change = nullptr;
        for (std::size_t i = 0; i < changes.size(); ++i) {
            if (changes[i].key == key) {
                change = &changes[i];
                used[i] = true;
                break;
            }
        }
        if (change != nullptr && !change->value) continue;
        // A null entry means the same as a missing one. Entries named in changes do not come this
        // far on their old value, so a null can still be replaced.
        if (change == nullptr && (item.isNull() || is_placeholder_key(key))) continue;
        out += ' ';
        out += name_text(key);
        out += ' ';
        if (change != nullptr) {
            out += *change->value;
        } else {
            append_value(out, item, map);
        }
    }
    for (std::size_t i = 0; i < changes.size(); ++i) {
        if (used[i] || !changes[i].value) continue;
        out += ' ';
        out += name_text(changes[i].key);
        out += ' ';
        out += *changes[i].value;
    }
    out += " >>";
}

// base_offset is the place in the file where the first byte given to raw will stand.
ObjectWriter::ObjectWriter(platform::ReplacingWrite& output, std::uint64_t base_offset)
    : output_(output), offset_(base_offset) {
    // The extra 64 KiB let a small piece carry the buffer past the threshold without a new
    // allocation.
    buffer_.reserve(flush_threshold + (1u << 16));
}

Status ObjectWriter::flush_if_full() {
    if (buffer_.size() < flush_threshold) return {};
    return finish();
}

// The buffer is emptied even when the write fails, so the same bytes are not sent again.
Status ObjectWriter::finish() {
    if (buffer_.empty()) return {};
    auto written = output_.write(buffer_);
    buffer_.clear();
    return written;
}

Status ObjectWriter::raw(std::string_view bytes) {
    buffer_ += bytes;
    // Counts bytes taken in, not bytes handed to the output, so it gives the file position of the
    // next byte whenever the buffer is flushed.
    offset_ += bytes.size();
    return flush_if_full();
}

Status ObjectWriter::header(const std::string& version) {
    // The four bytes above 127 in the second line mark the file as binary. For "1.5" the header
    // has 15 bytes, so the first object starts at offset 15.
    return raw("%PDF-" + version + "\n%\xE2\xE3\xCF\xD3\n");
}

Status ObjectWriter::source_object(QPDFObjGen as, QPDFObjectHandle object, const ReferenceMap& map,
                                   const std::vector<EntryChange>& changes) {
    std::string body;
    std::optional<std::string> data;
    if (object.isStream()) {
        // The raw data is still filtered as in the source, so the copied Filter entries go on
        // describing it.
        auto raw_data = object.getRawStreamData();
        data.emplace(reinterpret_cast<const char*>(raw_data->getBuffer()), raw_data->getSize());
        std::vector<EntryChange> stream_changes = changes;
        // own_object writes Length from the real size; the old entry would make it appear twice.
        stream_changes.push_back({"/Length", std::nullopt});
        append_dictionary(body, object.getDict(), map, stream_changes);
    } else if (object.isDictionary()) {
        append_dictionary(body, object, map, changes);
    } else {
        // Append the value itself, not a reference to it.
        switch (object.getTypeCode()) {
            case ::ot_array: {
                body += '[';
                bool first = true;
                for (auto item : object.aitems()) {
                    if (!first) body += ' ';
                    first = false;
                    append_value(body, item, map);
                }
                body += ']';
                break;
            }
            case ::ot_boolean: case ::ot_integer: case ::ot_real: case ::ot_string: case ::ot_name:
                body += object.unparseResolved();
                break;
            default:
                body += "null";
                break;
        }
    }
    return own_object(as, body, data);
}

Status ObjectWriter::own_object(QPDFObjGen as, const std::string& body, const std::optional<std::string>& stream_data) {
    // Noted before raw moves the offset on, so it points at the line with the object's number.
    // Writing a number again replaces its note, and the table then leads to the later body.
    entries_[as.getObj()] = {offset_, as.getGen()};
    std::string text = std::to_string(as.getObj()) + " " + std::to_string(as.getGen()) + " obj\n";
    if (stream_data) {
        // The body is a dictionary "<< ... >>"; Length goes in front.
        text += "<< /Length " + std::to_string(stream_data->size());
        // The body's own "<<" is skipped: "<< /Filter /FlateDecode >>" with 120 bytes of data
        // gives "<< /Length 120 /Filter /FlateDecode >>".
        text.append(body, body.size() >= 2 && body.compare(0, 2, "<<") == 0 ? 2 : 0);
        text += "\nstream\n";
        if (auto status = raw(text); !status) return status;
        if (auto status = raw(*stream_data); !status) return status;
        return raw("\nendstream\nendobj\n");
    }
    text += body;
    text += "\nendobj\n";
    return raw(text);
}

// Gives each number below size a line, in use or free, so size has to be above the highest number
// written.
Status ObjectWriter::full_xref_and_trailer(int size, const std::string& trailer_dictionary,
                                           const std::map<int, int>& removed) {
    const std::uint64_t xref_offset = offset_;
    std::string text = "xref\n0 " + std::to_string(size) + "\n";
    // Free entries form a chain through ascending numbers back to 0.
    std::vector<int> free_numbers;
    for (int number = 1; number < size; ++number) {
        if (!entries_.count(number)) free_numbers.push_back(number);
    }
    std::size_t next_free = 0;
    for (int number = 0; number < size; ++number) {
        const auto found = entries_.find(number);
        if (number != 0 && found != entries_.end()) {
            append_entry_line(text, found->second.first, found->second.second, 'n');
        } else {
            // This loop meets 0 and the free numbers in the order of the list, so each takes the
            // next one as its link. With size 6 and objects 1, 2 and 4, entry 0 links to 3, 3 to 5
            // and 5 to 0.
            const int link = next_free < free_numbers.size() ? free_numbers[next_free] : 0;
            ++next_free;
            int generation = 0;
            if (number == 0) {
                generation = 65535;
            } else if (auto dropped = removed.find(number); dropped != removed.end()) {
                // A removed number becomes free with its generation raised by one, at most to
                // 65535; a number that was not in use keeps 0.
                generation = dropped->second < 65535 ? dropped->second + 1 : 65535;
            }
            append_entry_line(text, static_cast<std::uint64_t>(link), generation, 'f');
        }
        // Keeps a long table from piling up in memory. It bypasses raw, since xref_offset is
        // already taken.
        if (text.size() >= flush_threshold) {
            buffer_ += text;
            text.clear();
            if (auto status = finish(); !status) return status;
        }
    }
    text += "trailer\n" + trailer_dictionary + "\nstartxref\n" + std::to_string(xref_offset) + "\n%%EOF\n";
    buffer_ += text;
    offset_ = xref_offset;  // the offset is no longer needed
    return finish();
}

// Lists just the objects written here, in runs of consecutive numbers: 3, 4, 5 and 9 give the
// subsections "3 3" and "9 1". Numbers in between get no line, not even a free one.
Status ObjectWriter::section_xref_and_trailer(const std::string& trailer_dictionary) {
    const std::uint64_t xref_offset = offset_;
    std::string text = "xref\n";
    for (auto it = entries_.begin(); it != entries_.end();) {
        auto run_end = it;
        int count = 0;
        int expected = it->first;
        while (run_end != entries_.end() && run_end->first == expected) {
            ++run_end;
            ++expected;
            ++count;
        }
        text += std::to_string(it->first) + " " + std::to_string(count) + "\n";
        for (; it != run_end; ++it) append_entry_line(text, it->second.first, it->second.second, 'n');
    }
    text += "trailer\n" + trailer_dictionary + "\nstartxref\n" + std::to_string(xref_offset) + "\n%%EOF\n";
    buffer_ += text;
    return finish();
}

}  // namespace kavelo::pdf
