#include "pdf/pdfa/idle_transparency.hpp"

#include <exception>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include <qpdf/Buffer.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>

#include "pdf/pdf_source.hpp"
#include "pdf/pdfa/image_samples.hpp"
#include "pdf/pdfa/transparent_state.hpp"

namespace kavelo::pdf {

namespace {

// Deeper than this, what a form leads to counts as transparent: it cannot
// be judged.
constexpr int deepest = 32;

bool is_form(QPDFObjectHandle object) {
    return object.isStream() && object.getDict().getKey("/Subtype").isNameAndEquals("/Form");
}

bool is_image(QPDFObjectHandle object) {
    return object.isStream() && object.getDict().getKey("/Subtype").isNameAndEquals("/Image");
}

bool has_transparency_group(QPDFObjectHandle form) {
    QPDFObjectHandle group = form.getDict().getKey("/Group");
    return group.isDictionary() && group.getKey("/S").isNameAndEquals("/Transparency");
}

bool image_is_transparent(QPDFObjectHandle image) {
    QPDFObjectHandle dictionary = image.getDict();
    if (dictionary.getKey("/SMask").isStream()) return true;
    QPDFObjectHandle in_data = dictionary.getKey("/SMaskInData");
    return in_data.isInteger() && in_data.getIntValue() != 0;
}

// Judges resources and the forms, patterns and Type 3 fonts they hold; each
// form once.
class TransparencyJudge {
public:
    bool resources_transparent(QPDFObjectHandle resources, int depth) {
        if (!resources.isDictionary()) return false;
        if (depth > deepest) return true;
        QPDFObjectHandle states = resources.getKey("/ExtGState");
        if (states.isDictionary()) {
            for (auto& [name, state] : states.ditems()) {
                if (draws_with_transparency(state)) return true;
            }
        }
        QPDFObjectHandle objects = resources.getKey("/XObject");
        if (objects.isDictionary()) {
            for (auto& [name, object] : objects.ditems()) {
                if (is_image(object) && image_is_transparent(object)) return true;
                if (is_form(object) && form_transparent(object, depth + 1)) return true;
            }
        }
        QPDFObjectHandle patterns = resources.getKey("/Pattern");
        if (patterns.isDictionary()) {
            for (auto& [name, pattern] : patterns.ditems()) {
                if (pattern_transparent(pattern, depth + 1)) return true;
            }
        }
        QPDFObjectHandle fonts = resources.getKey("/Font");
        if (fonts.isDictionary()) {
            for (auto& entry : fonts.ditems()) {
                QPDFObjectHandle font = entry.second;
                if (font.isDictionary() && font.getKey("/Subtype").isNameAndEquals("/Type3") &&
                    remembered(font, depth + 1, [&] { return resources_transparent(font.getKey("/Resources"), depth + 1); })) {
                    return true;
                }
            }
        }
        return false;
    }

    bool pattern_transparent(QPDFObjectHandle pattern, int depth) {
        QPDFObjectHandle dictionary = pattern.isStream() ? pattern.getDict() : pattern;
        if (!dictionary.isDictionary()) return false;
        return remembered(pattern, depth, [&] {
            return draws_with_transparency(dictionary.getKey("/ExtGState")) ||
                   resources_transparent(dictionary.getKey("/Resources"), depth);
        });
    }

    // Whether what the form draws is transparent. Its own transparency group
    // does not count: without anything transparent inside, the group looks
    // like the same drawing without it. A form without resources of its own
    // draws with its caller's, which are judged with the caller.
    bool form_transparent(QPDFObjectHandle form, int depth) {
        return remembered(form, depth, [&] { return resources_transparent(form.getDict().getKey("/Resources"), depth); });
    }

private:
    // The judgement of a form, pattern or Type 3 font, made once for an
    // object that several resources share.
    template <typename Judgement>
    bool remembered(QPDFObjectHandle object, int depth, Judgement judge) {
        if (depth > deepest) return true;
        if (!object.isIndirect()) return judge();
        const QPDFObjGen key = object.getObjGen();
        if (auto known = judged_.find(key); known != judged_.end()) return known->second;
        // An object that draws itself: judged as transparent until known.
        judged_[key] = true;
        const bool transparent = judge();
        judged_[key] = transparent;
        return transparent;
    }

    std::map<QPDFObjGen, bool> judged_;
};

// What a form, pattern or Type 3 font draws with its resources.
void push_drawn_by(QPDFObjectHandle resources, std::vector<QPDFObjectHandle>& pending) {
    if (!resources.isDictionary()) return;
    for (const char* key : {"/XObject", "/Pattern", "/Font"}) {
        QPDFObjectHandle entries = resources.getKey(key);
        if (!entries.isDictionary()) continue;
        for (auto& [name, entry] : entries.ditems()) pending.push_back(entry);
    }
}

// The forms that may be drawn with transparency from outside: a soft mask's
// group, the appearance of an annotation drawn with transparency, and
// whatever resources that hold a transparent graphics state can draw, down
// to the last form, pattern and glyph. A group of such a form is composited
// as a whole (its overlaps blended once) or is what the mask is made of:
// without it the page would look different.
std::set<QPDFObjGen> forms_drawn_with_transparency(const std::vector<QPDFObjectHandle>& objects) {
    std::vector<QPDFObjectHandle> pending;
    // Direct dictionaries inside every object, each looked at for the three
    // kinds of entry.
    std::vector<QPDFObjectHandle> inside;
    for (QPDFObjectHandle object : objects) {
        inside.push_back(object.isStream() ? object.getDict() : object);
        while (!inside.empty()) {
            QPDFObjectHandle item = inside.back();
            inside.pop_back();
            if (item.isArray()) {
                for (QPDFObjectHandle element : item.aitems()) {
                    if (!element.isIndirect()) inside.push_back(element);
                }
                continue;
            }
            if (!item.isDictionary()) continue;
            QPDFObjectHandle mask = item.getKey("/SMask");
            if (mask.isDictionary()) pending.push_back(mask.getKey("/G"));
            QPDFObjectHandle appearances = item.getKey("/AP");
            if (appearances.isDictionary() && draws_with_transparency(item)) {
                for (auto& [kind, appearance] : appearances.ditems()) {
                    if (appearance.isStream()) pending.push_back(appearance);
                    if (!appearance.isDictionary()) continue;
                    for (auto& [state, stream] : appearance.ditems()) pending.push_back(stream);
                }
            }
            QPDFObjectHandle states = item.getKey("/ExtGState");
            if (states.isDictionary()) {
                for (auto& [name, state] : states.ditems()) {
                    if (draws_with_transparency(state)) {
                        push_drawn_by(item, pending);
                        break;
                    }
                }
            }
            for (auto& [key, value] : item.ditems()) {
                if (!value.isIndirect()) inside.push_back(value);
            }
        }
    }
    std::set<QPDFObjGen> drawn;
    std::set<QPDFObjGen> followed;
    while (!pending.empty()) {
        QPDFObjectHandle object = pending.back();
        pending.pop_back();
        if (object.isIndirect() && !followed.insert(object.getObjGen()).second) continue;
        if (is_form(object)) drawn.insert(object.getObjGen());
        QPDFObjectHandle dictionary = object.isStream() ? object.getDict() : object;
        if (dictionary.isDictionary()) push_drawn_by(dictionary.getKey("/Resources"), pending);
    }
    return drawn;
}

}  // namespace

IdleTransparencyReport remove_idle_transparency(QPDF& document) {
    IdleTransparencyReport report;
    std::vector<QPDFObjectHandle> objects = document.getAllObjects();
    for (QPDFObjectHandle& object : objects) {
        if (!is_image(object)) continue;
        QPDFObjectHandle mask = object.getDict().getKey("/SMask");
        if (!mask.isStream()) continue;
        try {
            if (!soft_mask_is_opaque(mask)) continue;
        } catch (const std::exception&) {
            continue;  // undecodable: left as it is
        }
        object.getDict().removeKey("/SMask");
        ++report.opaque_soft_masks;
    }
    TransparencyJudge judge;
    const std::set<QPDFObjGen> keep_groups = forms_drawn_with_transparency(objects);
    for (QPDFObjectHandle& object : objects) {
        if (!is_form(object) || !has_transparency_group(object)) continue;
        if (!object.getDict().getKey("/Resources").isDictionary()) continue;
        if (keep_groups.count(object.getObjGen()) != 0 || judge.form_transparent(object, 0)) continue;
        object.getDict().removeKey("/Group");
        ++report.opaque_groups;
    }
    return report;
}

}  // namespace kavelo::pdf
