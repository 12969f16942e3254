#include "pdf/pdfa/resource_trim.hpp"

#include <array>
#include <cstdint>
#include <exception>
#include <map>
#include <set>
#include <string>
#include <utility>

#include "pdf/pdf_source.hpp"

namespace kavelo::pdf {

namespace {

// The resource categories that content looks up by name.
enum class Category : std::size_t { font, xobject, ext_g_state, pattern, shading, colour_space, properties };
constexpr std::array<const char*, 7> category_keys = {"/Font",    "/XObject",    "/ExtGState", "/Pattern",
                                                      "/Shading", "/ColorSpace", "/Properties"};

using UsedNames = std::array<std::set<std::string>, category_keys.size()>;

// What the walk has read: an object by its number, or a direct one (a Type 3
// font held in a resource dictionary) by where it was named.
std::string identity(QPDFObjectHandle object, const std::string& named_as) {
    if (object.isIndirect()) return "#" + std::to_string(object_key(object.getObjGen()));
    return "/" + named_as;
}

// What owns a resource dictionary: the page, a form, a tiling pattern or a
// Type 3 font whose /Resources it is (the stream's dictionary for a stream).
struct Owner {
    QPDFObjectHandle holder;  // the dictionary with the /Resources entry
    QPDFObjectHandle resources;
    UsedNames used;
    std::string id;
};

// Content to read, and the owner whose resources its names are looked up in.
struct Reading {
    QPDFObjectHandle content;  // a stream, or a page's content array
    std::size_t owner = 0;
};

class NameCollector : public QPDFObjectHandle::ParserCallbacks {
public:
    explicit NameCollector(class PageWalk& walk, std::size_t owner) : walk_(walk), owner_(owner) {}
    void handleObject(QPDFObjectHandle object) override;
    void handleEOF() override {}

private:
    void handle_operator(const std::string& op);
    class PageWalk& walk_;
    std::size_t owner_;
    std::vector<QPDFObjectHandle> operands_;
    bool in_inline_image_ = false;
};

// One page's walk: its owners and what is still to be read.
class PageWalk {
public:
    PageWalk(QPDF& document, std::set<std::string>& finished) : document_(document), finished_(finished) {}

    // False when something could not be read completely.
    bool run(QPDFPageObjectHelper page) {
        QPDFObjectHandle dictionary = page.getObjectHandle();
        owners_.push_back(Owner{dictionary, dictionary.getKey("/Resources"), {}, {}});
        if (dictionary.hasKey("/Contents")) pending_.push_back(Reading{dictionary.getKey("/Contents"), 0});
        QPDFObjectHandle annotations = dictionary.getKey("/Annots");
        if (annotations.isArray()) {
            for (QPDFObjectHandle annotation : annotations.aitems()) {
                QPDFObjectHandle appearance = annotation.isDictionary() ? annotation.getKey("/AP")
                                                                        : QPDFObjectHandle::newNull();
                if (!appearance.isDictionary()) continue;
                for (auto [kind, entry] : appearance.ditems()) {
                    if (entry.isStream()) {
                        draw_stream(entry, 0);
                    } else if (entry.isDictionary()) {
                        for (auto [state, stream] : entry.ditems()) {
                            if (stream.isStream()) draw_stream(stream, 0);
                        }
                    }
                }
            }
        }
        while (!pending_.empty()) {
            const Reading reading = pending_.back();
            pending_.pop_back();
            const std::size_t warnings = document_.numWarnings();
            try {
                NameCollector collector(*this, reading.owner);
                QPDFObjectHandle::parseContentStream(reading.content, &collector);
            } catch (const std::exception&) {
                return false;
            }
            if (document_.numWarnings() != warnings) return false;
        }
        return true;
    }

    // Gives every owner its trimmed resources.
    void trim() {
        for (Owner& owner : owners_) {
            if (!owner.resources.isDictionary()) continue;
            QPDFObjectHandle trimmed = QPDFObjectHandle::newDictionary();
            for (auto [key, value] : owner.resources.ditems()) {
                std::size_t category = category_keys.size();
                for (std::size_t c = 0; c < category_keys.size(); ++c) {
                    if (key == category_keys[c]) category = c;
                }
                if (category == category_keys.size() || !value.isDictionary()) {
                    trimmed.replaceKey(key, value);
                    continue;
                }
                QPDFObjectHandle kept = QPDFObjectHandle::newDictionary();
                for (const std::string& name : owner.used[category]) {
                    if (value.hasKey(name)) kept.replaceKey(name, value.getKey(name));
                }
                if (kept.getKeys().empty()) continue;
                trimmed.replaceKey(key, kept);
            }
            owner.holder.replaceKey("/Resources", trimmed);
            if (!owner.id.empty() && owner.id.front() == '#') finished_.insert(owner.id);
        }
    }

    QPDFObjectHandle look_up(std::size_t owner, Category category, QPDFObjectHandle name) {
        used(owner, category, name);
        QPDFObjectHandle resources = owners_[owner].resources;
        if (!name.isName() || !resources.isDictionary()) return QPDFObjectHandle::newNull();
        QPDFObjectHandle entries = resources.getKey(category_keys[static_cast<std::size_t>(category)]);
        return entries.isDictionary() ? entries.getKey(name.getName()) : QPDFObjectHandle::newNull();
    }

    void used(std::size_t owner, Category category, QPDFObjectHandle name) {
        if (name.isName()) owners_[owner].used[static_cast<std::size_t>(category)].insert(name.getName());
    }

    // A stream with content of its own (a form, a tiling pattern, a soft
    // mask's group, an appearance): read with its own resources, or with
    // the caller's when it has none.
    void draw_stream(QPDFObjectHandle stream, std::size_t caller) {
        if (!stream.isStream()) return;
        QPDFObjectHandle dictionary = stream.getDict();
        QPDFObjectHandle own = dictionary.getKey("/Resources");
        const std::size_t owner = own.isDictionary() ? owner_of(stream, dictionary, own) : caller;
        if (owner == no_owner) return;  // trimmed on an earlier page
        if (!read_.insert({identity(stream, ""), owner}).second) return;
        pending_.push_back(Reading{stream, owner});
    }

    // The glyph procedures of a Type 3 font, with the font's resources or,
    // when it has none, the caller's.
    void draw_glyphs(QPDFObjectHandle font, std::size_t caller, const std::string& named_as) {
        if (!font.isDictionary() || !font.getKey("/Subtype").isNameAndEquals("/Type3")) return;
        QPDFObjectHandle procedures = font.getKey("/CharProcs");
        if (!procedures.isDictionary()) return;
        QPDFObjectHandle own = font.getKey("/Resources");
        const std::string id = identity(font, std::to_string(caller) + named_as);
        const std::size_t owner = own.isDictionary() ? owner_of(id, font, own) : caller;
        if (owner == no_owner) return;
        if (!read_.insert({id, owner}).second) return;
        for (auto [name, procedure] : procedures.ditems()) {
            if (procedure.isStream()) pending_.push_back(Reading{procedure, owner});
        }
    }

private:
    static constexpr std::size_t no_owner = static_cast<std::size_t>(-1);

    std::size_t owner_of(QPDFObjectHandle object, QPDFObjectHandle holder, QPDFObjectHandle resources) {
        return owner_of(identity(object, ""), holder, resources);
    }

    std::size_t owner_of(const std::string& id, QPDFObjectHandle holder, QPDFObjectHandle resources) {
        // A form with resources of its own reads alike wherever it is drawn:
        // once it has been trimmed, it need not be read again.
        if (finished_.count(id) != 0) return no_owner;
        if (auto found = owner_index_.find(id); found != owner_index_.end()) return found->second;
        owners_.push_back(Owner{holder, resources, {}, id});
        owner_index_.emplace(id, owners_.size() - 1);
        return owners_.size() - 1;
    }

    QPDF& document_;
    std::set<std::string>& finished_;
    std::vector<Owner> owners_;
    std::map<std::string, std::size_t> owner_index_;
    std::vector<Reading> pending_;
    std::set<std::pair<std::string, std::size_t>> read_;
};

void NameCollector::handleObject(QPDFObjectHandle object) {
    if (object.isOperator()) {
        handle_operator(object.getOperatorValue());
        operands_.clear();
    } else if (!object.isInlineImage()) {
        operands_.push_back(object);
    }
}

void NameCollector::handle_operator(const std::string& op) {
    const auto last = [&]() { return operands_.empty() ? QPDFObjectHandle::newNull() : operands_.back(); };
    if (op == "BI") {
        in_inline_image_ = true;
    } else if (op == "ID") {
        // The inline image's dictionary: its colour space may be a name of
        // the resources.
        for (std::size_t i = 0; i + 1 < operands_.size(); ++i) {
            if (operands_[i].isNameAndEquals("/CS") || operands_[i].isNameAndEquals("/ColorSpace")) {
                walk_.used(owner_, Category::colour_space, operands_[i + 1]);
            }
        }
        in_inline_image_ = false;
    } else if (op == "Tf") {
        if (operands_.size() >= 2) {
            QPDFObjectHandle name = operands_[operands_.size() - 2];
            walk_.draw_glyphs(walk_.look_up(owner_, Category::font, name), owner_,
                              name.isName() ? name.getName() : std::string());
        }
    } else if (op == "Do") {
        QPDFObjectHandle object = walk_.look_up(owner_, Category::xobject, last());
        if (object.isStream() && object.getDict().getKey("/Subtype").isNameAndEquals("/Form")) {
            walk_.draw_stream(object, owner_);
        }
    } else if (op == "gs") {
        QPDFObjectHandle state = walk_.look_up(owner_, Category::ext_g_state, last());
        QPDFObjectHandle mask = state.isDictionary() ? state.getKey("/SMask") : QPDFObjectHandle::newNull();
        if (mask.isDictionary()) walk_.draw_stream(mask.getKey("/G"), owner_);
        if (state.isDictionary()) {
            QPDFObjectHandle font = state.getKey("/Font");
            if (font.isArray() && font.getArrayNItems() > 0) {
                walk_.draw_glyphs(font.getArrayItem(0), owner_, "gs" + last().unparse());
            }
        }
    } else if (op == "sh") {
        walk_.look_up(owner_, Category::shading, last());
    } else if (op == "cs" || op == "CS") {
        walk_.look_up(owner_, Category::colour_space, last());
    } else if (op == "scn" || op == "SCN") {
        QPDFObjectHandle pattern = walk_.look_up(owner_, Category::pattern, last());
        if (pattern.isStream() && pattern.getDict().getKey("/PatternType").isInteger() &&
            pattern.getDict().getKey("/PatternType").getIntValue() == 1) {
            walk_.draw_stream(pattern, owner_);
        }
    } else if (op == "BDC" || op == "DP") {
        if (operands_.size() >= 2) walk_.look_up(owner_, Category::properties, operands_.back());
    }
}

}  // namespace

void trim_page_resources(QPDF& document, const std::vector<QPDFPageObjectHelper>& pages) {
    std::set<std::string> finished;
    for (const QPDFPageObjectHelper& page : pages) {
        PageWalk walk(document, finished);
        if (walk.run(page)) walk.trim();
    }
}

}  // namespace kavelo::pdf
