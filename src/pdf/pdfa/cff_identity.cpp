/*
 * Boils a CFF font program down to a text that can be compared, so that programs with the same
 * content but another layout can be recognised as equal. The tables are read in file order through
 * a bounds-checked reader, and the top dictionary then leads to glyphs, encoding, private
 * dictionary and subroutines. File positions are left out, string numbers are replaced by what
 * they name, and glyphs are sorted by name. The bounding box is returned beside the text. Data
 * that cannot be read is signalled by an internal exception, which ends as an empty result.
 */
#include "pdf/pdfa/cff_identity.hpp"

#include <algorithm>
#include <cstdint>
#include <map>
#include <utility>
#include <vector>

namespace kavelo::pdf {

namespace {

// The strings that a CFF font names by the numbers 0 to 390 without storing
// them.
constexpr unsigned standard_strings = 391;

// Thrown by the helpers below and caught in cff_identity, so that they need no error results of
// their own.
struct Unreadable {};

class Reader {
public:
    explicit Reader(std::string_view data) : data_(data) {}

    std::uint32_t byte(std::size_t at) const {
        if (at >= data_.size()) throw Unreadable{};
        return static_cast<unsigned char>(data_[at]);
    }
    std::uint32_t card16(std::size_t at) const { return (byte(at) << 8) | byte(at + 1); }
    std::uint32_t offset(std::size_t at, unsigned size) const {
        std::uint32_t value = 0;
        for (unsigned i = 0; i < size; ++i) value = (value << 8) | byte(at + i);
        return value;
    }
    std::string_view slice(std::size_t at, std::size_t length) const {
        // Comparing with the remaining length avoids the sum at + length, which could overflow. An
        // empty slice right at the end is allowed.
        if (at > data_.size() || length > data_.size() - at) throw Unreadable{};
        return data_.substr(at, length);
    }
    std::size_t size() const { return data_.size(); }

private:
    std::string_view data_;
};

// An INDEX: its entries and the position after it.
struct Index {
    // Views into the program's bytes, not copies; they are valid only as long as those bytes.
    std::vector<std::string_view> entries;
    std::size_t end = 0;
};

Index read_index(const Reader& cff, std::size_t at) {
    Index index;
    const std::uint32_t count = cff.card16(at);
    // An empty INDEX is just its two count bytes, with no offset size or offsets after them.
    if (count == 0) {
        index.end = at + 2;
        return index;
    }
    const unsigned size = cff.byte(at + 2);
    if (size < 1 || size > 4) throw Unreadable{};
    const std::size_t offsets = at + 3;
    // Stored offsets count from the byte before the data, hence the - 1. With at = 0, two entries
    // and one-byte offsets 1, 4, 6, the offsets lie at 3 to 5 and data is 5: the entries are 3
    // bytes at 6 and 2 bytes at 9, and the end is 11.
    const std::size_t data = offsets + (static_cast<std::size_t>(count) + 1) * size - 1;
    std::uint32_t previous = cff.offset(offsets, size);
    if (previous != 1) throw Unreadable{};
    for (std::uint32_t i = 1; i <= count; ++i) {
        const std::uint32_t next = cff.offset(offsets + static_cast<std::size_t>(i) * size, size);
        // Offsets may repeat (an empty entry) but not fall, otherwise the unsigned length below
        // would wrap around.
        if (next < previous) throw Unreadable{};
        index.entries.push_back(cff.slice(data + previous, next - previous));
        previous = next;
    }
    index.end = data + previous;
    return index;
}

// A DICT: for each operator (12 x as 1200 + x) its operands, as stored and
// as numbers.
struct DictEntry {
    std::string_view stored;
    std::vector<double> numbers;
};
using Dict = std::map<unsigned, DictEntry>;

Dict read_dict(std::string_view data) {
    Dict dict;
    const Reader reader(data);
    std::size_t at = 0;
    std::size_t operands_start = 0;
    std::vector<double> numbers;
    while (at < data.size()) {
        const std::uint32_t b0 = reader.byte(at);
        // Operands come before their operator, so numbers pile up until a byte up to 21 closes the
        // entry. The bytes 28 1 0 17 give operator 17 the number 256 and the first three bytes as
        // its stored form.
        if (b0 <= 21) {
            unsigned op = b0;
            std::size_t next = at + 1;
            if (b0 == 12) {
                op = 1200 + reader.byte(at + 1);
                next = at + 2;
            }
            // An operator that occurs again replaces its earlier entry.
            dict[op] = DictEntry{data.substr(operands_start, at - operands_start), numbers};
            numbers.clear();
            at = next;
            operands_start = at;
        } else if (b0 == 28) {
            // The cast through 16 bits restores the sign: 0xFFFF becomes -1, not 65535.
            numbers.push_back(static_cast<std::int16_t>(static_cast<std::uint16_t>(reader.card16(at + 1))));
            at += 3;
        } else if (b0 == 29) {
            numbers.push_back(static_cast<std::int32_t>(reader.offset(at + 1, 4)));
            at += 5;
        } else if (b0 == 30) {
            // A real number in nibbles: digits, ".", "E", "E-", "-", and 15
            // at its end.
            ++at;
            std::string text;
            bool ended = false;
            while (!ended) {
                const std::uint32_t nibbles = reader.byte(at++);
                for (const std::uint32_t nibble : {nibbles >> 4, nibbles & 0x0f}) {
                    // The end mark can be the high half of a byte, and the low half is then
                    // padding: e1 a5 ff reads as "-1.5".
                    if (ended) break;
                    if (nibble <= 9) {
                        text += static_cast<char>('0' + nibble);
                    } else if (nibble == 0x0a) {
                        text += '.';
                    } else if (nibble == 0x0b) {
                        text += 'E';
                    } else if (nibble == 0x0c) {
                        text += "E-";
                    } else if (nibble == 0x0e) {
                        text += '-';
                    } else if (nibble == 0x0f) {
                        ended = true;
                    } else {
                        throw Unreadable{};
                    }
                }
            }
            char* end = nullptr;
            const double value = std::strtod(text.c_str(), &end);
            // Nibbles can spell text that is no number, such as "1.2.3"; strtod would stop early,
            // so it must have used up all of it.
            if (text.empty() || end != text.c_str() + text.size()) throw Unreadable{};
            numbers.push_back(value);
        } else if (b0 >= 32 && b0 <= 246) {
            // One byte covers -107 to 107: 139 is 0 and 100 is -39.
            numbers.push_back(static_cast<double>(b0) - 139);
            at += 1;
        } else if (b0 >= 247 && b0 <= 250) {
            // Continues after 107 with two bytes: 248 and 10 give 256 + 10 + 108 = 374. The next
            // branch mirrors it, so 252 and 10 give -374.
            numbers.push_back((static_cast<double>(b0) - 247) * 256 + reader.byte(at + 1) + 108);
            at += 2;
        } else if (b0 >= 251 && b0 <= 254) {
            numbers.push_back(-(static_cast<double>(b0) - 251) * 256 - reader.byte(at + 1) - 108);
            at += 2;
        } else {
            throw Unreadable{};
        }
    }
    // Operands with no operator behind them mean that the dictionary is cut off or malformed.
    if (!numbers.empty()) throw Unreadable{};
    return dict;
}

// A missing operator or operand throws, so callers check count() first wherever an entry is
// optional.
double number(const Dict& dict, unsigned op, std::size_t position = 0) {
    auto found = dict.find(op);
    if (found == dict.end() || found->second.numbers.size() <= position) throw Unreadable{};
    return found->second.numbers[position];
}

// A whole number of the program (a string number, an offset, a size).
long long whole(double value) {
    // Written as a negated range so that NaN fails too, and tested first because converting a
    // double outside the range of long long is undefined.
    if (!(value >= -2147483648.0 && value <= 2147483647.0) || value != static_cast<double>(static_cast<long long>(value))) {
        throw Unreadable{};
    }
    return static_cast<long long>(value);
}

long long whole_number(const Dict& dict, unsigned op, std::size_t position = 0) {
    return whole(number(dict, op, position));
}

std::size_t position(long long value, const Reader& cff) {
    // The position must be that of an existing byte; one equal to the size is refused.
    if (value < 0 || static_cast<unsigned long long>(value) >= cff.size()) throw Unreadable{};
    return static_cast<std::size_t>(value);
}

// Appends a piece so that no two sequences of pieces give the same text.
void add(std::string& text, std::string_view piece) {
    // The length in front marks where a piece ends: "ab" and "c" give "2:ab1:c", "a" and "bc" give
    // "1:a2:bc".
    text += std::to_string(piece.size());
    text += ':';
    text += piece;
}

// The operators of the top dictionary whose operand is a string number.
bool names_a_string(unsigned op) {
    return op <= 4 || op == 1200 || op == 1221 || op == 1222 || op == 1238;
}

// The operators whose operands are positions in the program.
bool is_position(unsigned op) { return op == 15 || op == 16 || op == 17 || op == 18 || op == 1236 || op == 1237; }

}  // namespace

// The result is empty both for unreadable data and for readable kinds not handled here, such as
// CID-keyed fonts or fonts with two glyphs of one name. An empty result therefore says nothing
// about whether two programs are equal.
std::optional<CffIdentity> cff_identity(std::string_view program) {
    try {
        const Reader cff(program);
        if (cff.byte(0) != 1) return std::nullopt;
        // Byte 2 holds the header's size, which is where the first INDEX starts. The four follow
        // one another without stored positions, so each can be found only by reading the one
        // before.
        const Index names = read_index(cff, cff.byte(2));
        const Index tops = read_index(cff, names.end);
        const Index strings = read_index(cff, tops.end);
        const Index global_subrs = read_index(cff, strings.end);
        if (names.entries.size() != 1 || tops.entries.size() != 1) return std::nullopt;
        const Dict top = read_dict(tops.entries[0]);
        if (top.count(1230) != 0) return std::nullopt;  // CID-keyed
        if (top.count(1206) != 0 && whole_number(top, 1206) != 2) return std::nullopt;  // not Type 2 charstrings

        // A standard string as "#" and its number, a stored one as "=" and
        // its text.
        auto string_of = [&](long long sid) -> std::string {
            if (sid < 0) throw Unreadable{};
            if (sid < static_cast<long long>(standard_strings)) return std::string(1, '#').append(std::to_string(sid));
            // Stored strings are numbered after the standard ones: 391 is entry 0 and 400 is entry
            // 9. The differing first characters keep a stored string "17" ("=17") apart from
            // standard string 17 ("#17").
            const auto custom = static_cast<std::size_t>(sid - standard_strings);
            if (custom >= strings.entries.size()) throw Unreadable{};
            return std::string(1, '=').append(strings.entries[custom]);
        };

        std::string identity = "cff1";
        add(identity, names.entries[0]);
        CffIdentity result;
        if (auto box = top.find(5); box != top.end()) {
            if (box->second.numbers.size() != 4) return std::nullopt;
            for (std::size_t i = 0; i < 4; ++i) result.bounding_box[i] = box->second.numbers[i];
        }
        for (const auto& [op, entry] : top) {
            // Positions change with the layout alone, and the box is already in the result, so
            // neither may influence the text.
            if (is_position(op) || op == 5) continue;
            identity += "|" + std::to_string(op);
            if (names_a_string(op)) {
                add(identity, string_of(whole_number(top, op)));
            } else {
                // The operand bytes are compared, not their values: a zero stored as 139 and one
                // stored as 28 0 0 give different texts.
                add(identity, entry.stored);
            }
        }

        // The glyphs: their names from the charset, their charstrings.
        const Index charstrings = read_index(cff, position(whole_number(top, 17), cff));
        const std::size_t glyphs = charstrings.entries.size();
        if (glyphs == 0) return std::nullopt;
        std::vector<std::string> glyph_names(glyphs);
        glyph_names[0] = "#0";  // .notdef
        const long long charset = top.count(15) != 0 ? whole_number(top, 15) : 0;
        if (charset <= 2) {
            // A predefined charset: its names are the standard strings in
            // a fixed order, the same for every program that names it.
            const std::string prefix = std::string(1, 'p').append(std::to_string(charset)).append(1, ':');
            for (std::size_t gid = 1; gid < glyphs; ++gid) glyph_names[gid] = std::string(prefix).append(std::to_string(gid));
        } else {
            std::size_t at = position(charset, cff);
            const std::uint32_t format = cff.byte(at++);
            std::size_t gid = 1;
            if (format == 0) {
                for (; gid < glyphs; ++gid, at += 2) glyph_names[gid] = string_of(cff.card16(at));
            } else if (format == 1 || format == 2) {
                // No range count is stored, so the number of glyphs ends the loop. A range with
                // first 400 and left 2 names three glyphs, 400 to 402; a last range that goes too
                // far is cut.
                while (gid < glyphs) {
                    const std::uint32_t first = cff.card16(at);
                    const std::uint32_t left = format == 1 ? cff.byte(at + 2) : cff.card16(at + 2);
                    at += format == 1 ? 3 : 4;
                    for (std::uint32_t i = 0; i <= left && gid < glyphs; ++i, ++gid) glyph_names[gid] = string_of(first + i);
                }
            } else {
                return std::nullopt;
            }
        }
        std::vector<std::pair<std::string, std::string_view>> by_name;
        for (std::size_t gid = 0; gid < glyphs; ++gid) by_name.emplace_back(glyph_names[gid], charstrings.entries[gid]);
        // Sorting by name makes the glyphs' order in the file irrelevant and puts equal names side
        // by side for the check below.
        std::sort(by_name.begin(), by_name.end());
        for (std::size_t i = 1; i < by_name.size(); ++i) {
            if (by_name[i].first == by_name[i - 1].first) return std::nullopt;  // a name twice
        }
        identity += "|glyphs";
        for (const auto& [name, charstring] : by_name) {
            add(identity, name);
            add(identity, charstring);
        }

        // The built-in encoding, code to glyph name.
        const long long encoding = top.count(16) != 0 ? whole_number(top, 16) : 0;
        identity += "|encoding";
        if (encoding <= 1) {
            identity += std::to_string(encoding);
        } else {
            // Keyed by code, so a list of codes and a set of ranges that say the same give the
            // same text.
            std::map<std::uint32_t, std::string> codes;
            std::size_t at = position(encoding, cff);
            const std::uint32_t format = cff.byte(at++);
            if ((format & 0x7f) == 0) {
                const std::uint32_t count = cff.byte(at++);
                for (std::uint32_t i = 0; i < count; ++i) {
                    // Glyph 0 has no code in the list, so entry i belongs to glyph i + 1. Codes
                    // beyond the last glyph are dropped.
                    if (i + 1 < glyphs) codes[cff.byte(at + i)] = glyph_names[i + 1];
                }
                // Moves to the supplements, which start right after the codes.
                at += count;
            } else if ((format & 0x7f) == 1) {
                const std::uint32_t ranges = cff.byte(at++);
                std::size_t gid = 1;
                for (std::uint32_t r = 0; r < ranges; ++r, at += 2) {
                    const std::uint32_t first = cff.byte(at);
                    const std::uint32_t left = cff.byte(at + 1);
                    // Glyph numbers run on across ranges: 65 with left 2 gives codes 65 to 67 to
                    // glyphs 1 to 3, and the next range starts at glyph 4.
                    for (std::uint32_t i = 0; i <= left; ++i, ++gid) {
                        if (gid < glyphs) codes[first + i] = glyph_names[gid];
                    }
                }
            } else {
                return std::nullopt;
            }
            // The high bit of the format byte is a flag for supplements, which is why it is masked
            // off above. Each one gives a code a glyph by string number and replaces an earlier
            // entry for that code.
            if ((format & 0x80) != 0) {
                const std::uint32_t supplements = cff.byte(at++);
                for (std::uint32_t i = 0; i < supplements; ++i, at += 3) {
                    codes[cff.byte(at)] = string_of(cff.card16(at + 1));
                }
            }
            for (const auto& [code, name] : codes) {
                identity += ',';
                identity += std::to_string(code);
                add(identity, name);
            }
        }

        // The private dictionary and the subroutines, in their order (the
        // charstrings call them by number).
        if (top.count(18) == 0) return std::nullopt;
        // Operator 18 has two operands, the size first and then the position.
        const long long private_size = whole_number(top, 18, 0);
        const std::size_t private_at = position(whole_number(top, 18, 1), cff);
        if (private_size < 0) return std::nullopt;
        const Dict private_dict = read_dict(cff.slice(private_at, static_cast<std::size_t>(private_size)));
        identity += "|private";
        for (const auto& [op, entry] : private_dict) {
            // This operand is the distance to the local subroutines, again a matter of layout;
            // their contents are added below instead.
            if (op == 19) continue;
            identity += "|" + std::to_string(op);
            add(identity, entry.stored);
        }
        identity += "|subrs";
        if (private_dict.count(19) != 0) {
            const long long relative = whole_number(private_dict, 19);
            if (relative < 0) return std::nullopt;
            // The distance counts from the start of the private dictionary, not of the program: 40
            // with the dictionary at 900 means 940.
            for (std::string_view subr : read_index(cff, position(static_cast<long long>(private_at) + relative, cff)).entries) {
                add(identity, subr);
            }
        }
        identity += "|global";
        // Not sorted, unlike the glyphs: another order would change what a call by number reaches.
        for (std::string_view subr : global_subrs.entries) add(identity, subr);
        result.text = std::move(identity);
        return result;
    } catch (const Unreadable&) {
        return std::nullopt;
    }
}

}  // namespace kavelo::pdf
