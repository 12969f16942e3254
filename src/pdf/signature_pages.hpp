// The positioned text pages of the bank signature confirmation: one font
// object per standard font used, and per request page with items a content
// stream and a page object. Every item is drawn where the request puts it.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <qpdf/QPDFObjGen.hh>

#include "lib/result.hpp"
#include "pdf/bank_signature_form.hpp"
#include "pdf/pdf_serializer.hpp"

namespace kavelo::pdf {

// Objects added to a document, numbered in order of creation from a first
// number on.
class NewObjects {
public:
    explicit NewObjects(int first_number) : next_(first_number) {}

    int add(std::string body, std::optional<std::string> stream_data = std::nullopt) {
        objects_.push_back({next_, std::move(body), std::move(stream_data)});
        return next_++;
    }
    const std::vector<OwnObject>& objects() const { return objects_; }
    // The next number that would be given; one above the highest added.
    int next_number() const { return next_; }

private:
    int next_;
    std::vector<OwnObject> objects_;
};

// One of the twelve standard Type 1 font names (Times, Courier, Helvetica
// families) chosen by words in the name, in ASCII lower case.
std::string standard_font_name(std::string_view font);

// The standard fonts that the items use, each once, in order of first use;
// "Helvetica" alone when there are no items.
std::vector<std::string> collect_page_fonts(const std::vector<SignaturePage>& pages);

// The fill colour actually used: a colour whose luminance, computed in
// 32-bit floats, exceeds 0.85 is replaced by (0.12, 0.12, 0.15).
RgbColor drawn_color(const RgbColor& color);

// The page size: pageWidth/pageHeight when greater than 0, else 595.28 by
// 841.89.
float page_width_or_default(float width);
float page_height_or_default(float height);

// The content operators of one item (fill colour, text object, and the
// underline when asked for); font_resource is the resource name ("F0").
std::string item_content(const SignatureItem& item, const std::string& font_resource);

// Adds the fonts, content streams and pages to `document`; the pages' Parent
// is pages_root. Each page carries MediaBox, CropBox (the same), Rotate 0
// and its Resources itself, inheriting none of them. Answers the page numbers in order, or "Bitte geben Sie den
// Text ein, der eingefügt werden soll." when no page has an item.
Result<std::vector<int>> build_signature_pages(NewObjects& document, const BankSignatureForm& form,
                                               QPDFObjGen pages_root);

}  // namespace kavelo::pdf
