#include "pdf/pdfa/idle_transparency.hpp"

#include <exception>
#include <map>
#include <memory>
#include <vector>

#include <qpdf/Buffer.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>

#include "pdf/pdf_source.hpp"
#include "pdf/pdfa/image_samples.hpp"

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

bool below_one(QPDFObjectHandle value) { return value.isNumber() && value.getNumericValue() < 1.0; }

bool blends(QPDFObjectHandle mode) {
    if (mode.isArray() && mode.getArrayNItems() > 0) mode = mode.getArrayItem(0);
    return mode.isName() && mode.getName() != "/Normal" && mode.getName() != "/Compatible";
}

// A graphics state that draws with transparency.
bool state_is_transparent(QPDFObjectHandle state) {
    if (!state.isDictionary()) return false;
    if (below_one(state.getKey("/CA")) || below_one(state.getKey("/ca"))) return true;
    if (state.getKey("/SMask").isDictionary()) return true;
    return blends(state.getKey("/BM"));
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
                if (state_is_transparent(state)) return true;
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
                QPDFObjectHandle dictionary = pattern.isStream() ? pattern.getDict() : pattern;
                if (!dictionary.isDictionary()) continue;
                if (state_is_transparent(dictionary.getKey("/ExtGState"))) return true;
                if (resources_transparent(dictionary.getKey("/Resources"), depth + 1)) return true;
            }
        }
        QPDFObjectHandle fonts = resources.getKey("/Font");
        if (fonts.isDictionary()) {
            for (auto& [name, font] : fonts.ditems()) {
                if (font.isDictionary() && font.getKey("/Subtype").isNameAndEquals("/Type3") &&
                    resources_transparent(font.getKey("/Resources"), depth + 1)) {
                    return true;
                }
            }
        }
        return false;
    }

    // Whether what the form draws is transparent. Its own transparency group
    // does not count: without anything transparent inside, the group looks
    // like the same drawing without it. A form without resources of its own
    // draws with its caller's, which are judged with the caller.
    bool form_transparent(QPDFObjectHandle form, int depth) {
        if (depth > deepest) return true;
        const bool indirect = form.isIndirect();
        if (indirect) {
            if (auto known = judged_.find(form.getObjGen()); known != judged_.end()) return known->second;
            // A form that draws itself: judged as transparent until known.
            judged_[form.getObjGen()] = true;
        }
        const bool transparent = resources_transparent(form.getDict().getKey("/Resources"), depth);
        if (indirect) judged_[form.getObjGen()] = transparent;
        return transparent;
    }

private:
    std::map<QPDFObjGen, bool> judged_;
};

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
    for (QPDFObjectHandle& object : objects) {
        if (!is_form(object) || !has_transparency_group(object)) continue;
        if (!object.getDict().getKey("/Resources").isDictionary()) continue;
        if (judge.form_transparent(object, 0)) continue;
        object.getDict().removeKey("/Group");
        ++report.opaque_groups;
    }
    return report;
}

}  // namespace kavelo::pdf
