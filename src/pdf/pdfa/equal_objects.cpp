#include "pdf/pdfa/equal_objects.hpp"

#include <algorithm>
#include <array>
#include <exception>
#include <initializer_list>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include <qpdf/Buffer.hh>
#include <qpdf/Pipeline.hh>
#include <qpdf/Pl_Buffer.hh>
#include <qpdf/QPDFCryptoProvider.hh>
#include <qpdf/QPDFObjectHandle.hh>

#include "pdf/pdf_source.hpp"
#include "pdf/pdfa/cff_identity.hpp"

namespace kavelo::pdf {

namespace {

// Sends every container held directly in object (a stream: its dictionary)
// to `visit(container)`, and every indirect object it names to
// `named(reference, replace)`, where replace(target) puts target in the
// reference's place.
template <class Named>
void each_reference(QPDFObjectHandle object, std::vector<QPDFObjectHandle>& direct_containers, Named named) {
    if (object.isStream()) object = object.getDict();
    if (object.isDictionary()) {
        for (const std::string& key : object.getKeys()) {
            QPDFObjectHandle value = object.getKey(key);
            if (value.isIndirect()) {
                named(value, [&](const QPDFObjectHandle& target) { object.replaceKey(key, target); });
            } else if (value.isDictionary() || value.isArray()) {
                direct_containers.push_back(value);
            }
        }
    } else if (object.isArray()) {
        const int count = object.getArrayNItems();
        for (int index = 0; index < count; ++index) {
            QPDFObjectHandle value = object.getArrayItem(index);
            if (value.isIndirect()) {
                named(value, [&](const QPDFObjectHandle& target) { object.setArrayItem(index, target); });
            } else if (value.isDictionary() || value.isArray()) {
                direct_containers.push_back(value);
            }
        }
    }
}

// Walks everything reachable from the trailer, each indirect object once;
// `named(reference, replace)` as above for every reference met. Answers the
// indirect objects in the order in which they were reached.
template <class Named>
std::vector<QPDFObjectHandle> walk_from_trailer(QPDF& document, Named named) {
    std::vector<QPDFObjectHandle> reached;
    std::set<QPDFObjGen> seen;
    std::vector<QPDFObjectHandle> pending{document.getTrailer()};
    while (!pending.empty()) {
        QPDFObjectHandle container = pending.back();
        pending.pop_back();
        each_reference(container, pending, [&](QPDFObjectHandle reference, auto replace) {
            reference = named(reference, replace);
            if (!reference.isIndirect() || !seen.insert(reference.getObjGen()).second) return;
            reached.push_back(reference);
            if (reference.isDictionary() || reference.isArray() || reference.isStream()) pending.push_back(reference);
        });
    }
    return reached;
}

bool has_name(QPDFObjectHandle dictionary, const char* key, std::initializer_list<const char*> names) {
    QPDFObjectHandle value = dictionary.getKey(key);
    if (!value.isName()) return false;
    const std::string name = value.getName();
    for (const char* candidate : names) {
        if (name == candidate) return true;
    }
    return false;
}

// Whether the object may be taken for another one with the same content.
bool may_be_shared(QPDFObjectHandle object) {
    if (object.isStream() || object.isArray()) return true;
    if (!object.isDictionary()) return false;
    if (object.hasKey("/Type")) {
        return has_name(object, "/Type", {"/Font", "/FontDescriptor", "/Encoding", "/ExtGState", "/Pattern", "/Halftone"});
    }
    return object.hasKey("/FunctionType") || object.hasKey("/ShadingType") || object.hasKey("/PatternType") ||
           (object.hasKey("/Registry") && object.hasKey("/Ordering"));
}

using Canonical = std::unordered_map<std::uint64_t, QPDFObjGen>;

// The object that objgen has been found equal to, following the chain of
// later rounds (an object found equal to a first one that was itself found
// equal to an earlier one in a later round); objgen itself when none.
QPDFObjGen canonical_of(const Canonical& canonical, QPDFObjGen objgen) {
    // Chains are as long as the rounds at most; the bound only guards.
    for (int step = 0; step < 1024; ++step) {
        auto found = canonical.find(object_key(objgen));
        if (found == canonical.end()) break;
        objgen = found->second;
    }
    return objgen;
}

// The content of an object as text, with every reference written as the
// object it has been found equal to; for a stream, its dictionary without
// Length. Built with a list of its own, not by recursion.
std::string content_text(QPDFObjectHandle object, const Canonical& canonical) {
    std::string text;
    struct Item {
        QPDFObjectHandle object;
        const char* token = nullptr;
    };
    const bool stream = object.isStream();
    std::vector<Item> pending;
    pending.push_back({stream ? object.getDict() : object.shallowCopy(), nullptr});
    bool top = true;
    while (!pending.empty()) {
        Item item = std::move(pending.back());
        pending.pop_back();
        if (item.token != nullptr) {
            text += item.token;
            continue;
        }
        QPDFObjectHandle value = item.object;
        if (value.isIndirect()) {
            const QPDFObjGen target = canonical_of(canonical, value.getObjGen());
            text += ' ';
            text += std::to_string(target.getObj());
            text += '.';
            text += std::to_string(target.getGen());
            text += 'R';
        } else if (value.isDictionary()) {
            pending.push_back({QPDFObjectHandle(), ">>"});
            const std::set<std::string> keys = value.getKeys();
            for (auto key = keys.rbegin(); key != keys.rend(); ++key) {
                if (top && stream && *key == "/Length") continue;
                pending.push_back({value.getKey(*key), nullptr});
                // The key's own text lives as long as the text is built.
                pending.push_back({QPDFObjectHandle::newName(*key), nullptr});
            }
            pending.push_back({QPDFObjectHandle(), "<<"});
        } else if (value.isArray()) {
            pending.push_back({QPDFObjectHandle(), "]"});
            const int count = value.getArrayNItems();
            for (int index = count - 1; index >= 0; --index) pending.push_back({value.getArrayItem(index), nullptr});
            pending.push_back({QPDFObjectHandle(), "["});
        } else {
            text += ' ';
            text += value.unparse();
        }
        top = false;
    }
    return text;
}

// The SHA-256 of the bytes sent to it, and how many there were.
class Sha256 : public Pipeline {
public:
    Sha256() : Pipeline("sha256", nullptr), crypto_(QPDFCryptoProvider::getImpl()) { crypto_->SHA2_init(256); }
    void write(unsigned char const* data, size_t length) override {
        crypto_->SHA2_update(data, length);
        bytes_ += length;
    }
    void finish() override { crypto_->SHA2_finalize(); }
    std::string digest() { return crypto_->SHA2_digest() + "#" + std::to_string(bytes_); }

private:
    std::shared_ptr<QPDFCryptoImpl> crypto_;
    std::uint64_t bytes_ = 0;
};

std::string sha256_of(std::string_view bytes) {
    Sha256 sha;
    sha.write(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
    sha.finish();
    return sha.digest();
}

// The largest font program whose glyphs are read to be compared by what
// they draw; larger ones are compared by their stored bytes.
constexpr std::size_t largest_compared_font = 64u << 20;

// What a stream holds, as far as it is compared: a digest of its stored
// bytes, or for a Type1C font program a digest of what it draws (without
// the order of its glyphs and its bounding box; pdf/pdfa/cff_identity.hpp)
// and that bounding box.
struct StreamContent {
    std::string digest;
    std::optional<std::array<double, 4>> bounding_box;
};

std::optional<StreamContent> font_program_content(QPDFObjectHandle stream) {
    if (!stream.getDict().getKey("/Subtype").isNameAndEquals("/Type1C")) return std::nullopt;
    try {
        Pl_Buffer buffer("font program");
        bool filtered = false;
        if (!stream.pipeStreamData(&buffer, &filtered, 0, qpdf_dl_generalized, true)) return std::nullopt;
        // Data that could not be decoded are no program to read.
        if (!filtered && !stream.getDict().getKey("/Filter").isNull()) return std::nullopt;
        std::unique_ptr<Buffer> program(buffer.getBuffer());
        if (program->getSize() > largest_compared_font) return std::nullopt;
        const auto identity =
            cff_identity(std::string_view(reinterpret_cast<const char*>(program->getBuffer()), program->getSize()));
        if (!identity) return std::nullopt;
        return StreamContent{"cff " + sha256_of(identity->text), identity->bounding_box};
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// None when the stream cannot be read.
std::optional<StreamContent> stream_content(QPDFObjectHandle stream) {
    if (auto font = font_program_content(stream)) return font;
    try {
        Sha256 sha;
        bool filtered = false;
        if (!stream.pipeStreamData(&sha, &filtered, 0, qpdf_dl_none, true)) return std::nullopt;
        return StreamContent{sha.digest(), std::nullopt};
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

bool contains(const std::array<double, 4>& outer, const std::array<double, 4>& inner) {
    return outer[0] <= inner[0] && outer[1] <= inner[1] && outer[2] >= inner[2] && outer[3] >= inner[3];
}

// Among streams of the same content (in object number order), what each is
// taken for: all for the first; font programs whose bounding boxes differ
// for the first of those whose box holds theirs and lies in no other box
// (that of a run that used more glyphs), so that no glyph lies outside the
// box of the program kept. None for the streams that stay.
std::vector<std::optional<std::size_t>> taken_for(
    const std::vector<std::pair<QPDFObjectHandle, const StreamContent*>>& same) {
    std::vector<std::optional<std::size_t>> targets(same.size());
    if (!same.front().second->bounding_box) {
        for (std::size_t i = 1; i < same.size(); ++i) targets[i] = 0;
        return targets;
    }
    auto box = [&](std::size_t i) { return *same[i].second->bounding_box; };
    // Kept: the programs whose box lies in no other box (of equal boxes, the
    // first).
    std::vector<bool> kept(same.size(), true);
    for (std::size_t i = 0; i < same.size(); ++i) {
        for (std::size_t j = 0; j < same.size() && kept[i]; ++j) {
            if (j == i || !contains(box(j), box(i))) continue;
            if (box(j) != box(i) || j < i) kept[i] = false;
        }
    }
    for (std::size_t i = 0; i < same.size(); ++i) {
        if (kept[i]) continue;
        for (std::size_t j = 0; j < same.size(); ++j) {
            if (kept[j] && contains(box(j), box(i))) {
                targets[i] = j;
                break;
            }
        }
    }
    return targets;
}

}  // namespace

void redirect_references(QPDF& document, const std::map<QPDFObjGen, QPDFObjectHandle>& targets) {
    if (targets.empty()) return;
    walk_from_trailer(document, [&](QPDFObjectHandle reference, auto replace) {
        auto found = targets.find(reference.getObjGen());
        if (found == targets.end()) return reference;
        replace(found->second);
        return found->second;
    });
}

std::size_t store_equal_objects_once(QPDF& document) {
    std::vector<QPDFObjectHandle> candidates;
    for (QPDFObjectHandle& object : walk_from_trailer(document, [](QPDFObjectHandle reference, auto) { return reference; })) {
        if (may_be_shared(object)) candidates.push_back(object);
    }
    // The lowest object number stays, whatever the order of the walk.
    std::sort(candidates.begin(), candidates.end(),
              [](const QPDFObjectHandle& a, const QPDFObjectHandle& b) { return a.getObjGen() < b.getObjGen(); });

    Canonical canonical;
    std::unordered_map<std::uint64_t, std::optional<StreamContent>> contents;
    // Each round can join objects that refer to objects joined in the round
    // before (a font, its descriptor, its font program): rounds go on while
    // they find something, as deep as such chains go.
    constexpr int most_rounds = 64;
    for (int round = 0; round < most_rounds; ++round) {
        std::unordered_map<std::string, std::vector<QPDFObjectHandle>> by_content;
        for (QPDFObjectHandle& object : candidates) {
            if (canonical.count(object_key(object.getObjGen())) != 0) continue;
            std::string text;
            try {
                text.assign(1, object.isStream() ? 'S' : 'O');
                text += content_text(object, canonical);
            } catch (const std::exception&) {
                continue;  // cannot be read whole: stays as it is
            }
            by_content[std::move(text)].push_back(object);
        }
        bool joined = false;
        for (auto& [text, group] : by_content) {
            if (group.size() < 2) continue;
            if (!group.front().isStream()) {
                for (std::size_t i = 1; i < group.size(); ++i) {
                    canonical[object_key(group[i].getObjGen())] = group.front().getObjGen();
                }
                joined = true;
                continue;
            }
            // Streams with the same dictionary: the same bytes too (for a
            // font program: the same glyphs)?
            std::sort(group.begin(), group.end(),
                      [](const QPDFObjectHandle& a, const QPDFObjectHandle& b) { return a.getObjGen() < b.getObjGen(); });
            std::map<std::string, std::vector<std::pair<QPDFObjectHandle, const StreamContent*>>> by_bytes;
            for (QPDFObjectHandle& stream : group) {
                auto [entry, added] = contents.try_emplace(object_key(stream.getObjGen()));
                if (added) entry->second = stream_content(stream);
                if (entry->second) by_bytes[entry->second->digest].emplace_back(stream, &*entry->second);
            }
            for (auto& [digest, same] : by_bytes) {
                if (same.size() < 2) continue;
                const std::vector<std::optional<std::size_t>> targets = taken_for(same);
                for (std::size_t i = 0; i < same.size(); ++i) {
                    if (!targets[i]) continue;
                    canonical[object_key(same[i].first.getObjGen())] = same[*targets[i]].first.getObjGen();
                    joined = true;
                }
            }
        }
        if (!joined) break;
    }
    if (canonical.empty()) return 0;

    std::map<QPDFObjGen, QPDFObjectHandle> targets;
    for (const auto& [key, target] : canonical) {
        const QPDFObjGen objgen(static_cast<int>(key >> 32), static_cast<int>(key & 0xffffffffu));
        targets.emplace(objgen, document.getObject(canonical_of(canonical, target)));
    }
    redirect_references(document, targets);
    return targets.size();
}

}  // namespace kavelo::pdf
