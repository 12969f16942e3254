#include "pdf/pdfa/text_only_copy.hpp"

#include <map>
#include <memory>
#include <set>
#include <string_view>
#include <utility>

#include <qpdf/Buffer.hh>
#include <qpdf/Pl_String.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include "pdf/pdf_source.hpp"

namespace kavelo::pdf {

namespace {

using Token = QPDFTokenizer::Token;

// Forms inside forms deeper than this are left out of the copy.
constexpr int deepest_form = 32;

// The operators that place and show text, and those that save, restore and
// transform the coordinates the text is placed in. Everything else draws
// something other than text (or sets how it looks) and is left out.
bool keeps_operator(std::string_view op) {
    static const std::set<std::string_view> kept = {"BT", "ET", "q",  "Q",  "cm", "Tc", "Tw", "Tz", "TL", "Tf",
                                                    "Ts", "Td", "TD", "Tm", "T*", "Tj", "TJ", "'",  "\""};
    return kept.count(op) != 0;
}

bool shows_text(std::string_view op) { return op == "Tj" || op == "TJ" || op == "'" || op == "\""; }

class Copier;

// Copies one content stream (a page's or a form's) with only its text.
class TextFilter : public QPDFObjectHandle::TokenFilter {
public:
    TextFilter(Copier& copier, QPDFObjectHandle resources, QPDFObjectHandle copied_resources, int depth)
        : copier_(copier), resources_(std::move(resources)), copied_(std::move(copied_resources)), depth_(depth) {}

    void handleToken(const Token& token) override {
        // An inline image, from BI to its data and EI, is left out whole
        // (the data is one token of its own, never the word EI).
        if (in_inline_image_) {
            if (token.getType() == QPDFTokenizer::tt_word && token.getValue() == "EI") in_inline_image_ = false;
            return;
        }
        if (token.getType() == QPDFTokenizer::tt_word) {
            handle_operator(token);
            pending_.clear();
            return;
        }
        pending_.push_back(token);
    }

    void handleEOF() override { pending_.clear(); }

    std::size_t shown_strings() const { return shown_strings_; }

private:
    void handle_operator(const Token& op);

    // The last operand before the operator when it is a name.
    std::string name_operand() const {
        for (auto it = pending_.rbegin(); it != pending_.rend(); ++it) {
            if (it->getType() == QPDFTokenizer::tt_space || it->getType() == QPDFTokenizer::tt_comment) continue;
            return it->getType() == QPDFTokenizer::tt_name ? it->getValue() : std::string();
        }
        return {};
    }

    void write_kept(const Token& op) {
        write(" ");
        for (const Token& token : pending_) writeToken(token);
        writeToken(op);
        write("\n");
    }

    // The resource of the category under the name, copied into the copy's
    // resources as it is.
    QPDFObjectHandle resource(const char* category, const std::string& name) {
        QPDFObjectHandle entries = resources_.isDictionary() ? resources_.getKey(category) : QPDFObjectHandle::newNull();
        return entries.isDictionary() ? entries.getKey(name) : QPDFObjectHandle::newNull();
    }
    void add_resource(const char* category, const std::string& name, QPDFObjectHandle value) {
        QPDFObjectHandle entries = copied_.getKey(category);
        if (!entries.isDictionary()) {
            entries = QPDFObjectHandle::newDictionary();
            copied_.replaceKey(category, entries);
        }
        entries.replaceKey(name, value);
    }

    Copier& copier_;
    QPDFObjectHandle resources_;
    QPDFObjectHandle copied_;
    int depth_;
    std::vector<Token> pending_;
    bool in_inline_image_ = false;
    std::size_t shown_strings_ = 0;
};

class Copier {
public:
    explicit Copier(QPDF& source) : source_(source) {}

    // The page's text as a new page of the source document (not yet in its
    // page tree); none when neither the page nor a form it draws shows
    // text.
    QPDFObjectHandle copy_page(QPDFPageObjectHelper& page) {
        shown_strings_ = 0;
        QPDFObjectHandle copied_resources = QPDFObjectHandle::newDictionary();
        std::string content = "3 Tr\n";
        Pl_String output("text only page", nullptr, content);
        TextFilter filter(*this, page.getAttribute("/Resources", false), copied_resources, 0);
        page.filterContents(&filter, &output);
        shown_strings_ += filter.shown_strings();
        if (shown_strings_ == 0) return QPDFObjectHandle::newNull();

        QPDFObjectHandle copy = QPDFObjectHandle::newDictionary();
        copy.replaceKey("/Type", QPDFObjectHandle::newName("/Page"));
        for (const char* key : {"/MediaBox", "/CropBox", "/Rotate"}) {
            QPDFObjectHandle value = page.getAttribute(key, false);
            if (!value.isNull()) copy.replaceKey(key, value.shallowCopy());
        }
        QPDFObjectHandle unit = page.getObjectHandle().getKey("/UserUnit");
        if (unit.isNumber()) copy.replaceKey("/UserUnit", unit);
        copy.replaceKey("/Resources", copied_resources);
        copy.replaceKey("/Contents", QPDFObjectHandle::newStream(&source_, content));
        return source_.makeIndirectObject(copy);
    }

    // The text of a form, once per form; none beyond the deepest form.
    QPDFObjectHandle copy_form(QPDFObjectHandle form, QPDFObjectHandle caller_resources, int depth) {
        if (depth > deepest_form) return QPDFObjectHandle::newNull();
        const auto key = object_key(form.getObjGen());
        if (auto found = forms_.find(key); found != forms_.end()) {
            // The same text again, on this page too.
            shown_strings_ += found->second.shown_strings;
            return found->second.copy;
        }
        QPDFObjectHandle dictionary = form.getDict();
        QPDFObjectHandle copied_resources = QPDFObjectHandle::newDictionary();
        QPDFObjectHandle copy_dictionary = QPDFObjectHandle::newDictionary();
        copy_dictionary.replaceKey("/Type", QPDFObjectHandle::newName("/XObject"));
        copy_dictionary.replaceKey("/Subtype", QPDFObjectHandle::newName("/Form"));
        for (const char* key : {"/BBox", "/Matrix"}) {
            QPDFObjectHandle value = dictionary.getKey(key);
            if (!value.isNull()) copy_dictionary.replaceKey(key, value.shallowCopy());
        }
        copy_dictionary.replaceKey("/Resources", copied_resources);
        // Known before its content is read: a form that draws itself ends there.
        QPDFObjectHandle copy = QPDFObjectHandle::newStream(&source_);
        auto& known = forms_.emplace(key, CopiedForm{copy, 0}).first->second;
        QPDFObjectHandle resources = dictionary.getKey("/Resources");
        if (!resources.isDictionary()) resources = caller_resources;
        std::string content;
        Pl_String output("text only form", nullptr, content);
        TextFilter filter(*this, resources, copied_resources, depth);
        const std::size_t before = shown_strings_;
        form.filterAsContents(&filter, &output);
        shown_strings_ += filter.shown_strings();
        known.shown_strings = shown_strings_ - before;
        copy.replaceStreamData(content, QPDFObjectHandle::newNull(), QPDFObjectHandle::newNull());
        copy.replaceDict(copy_dictionary);
        return copy;
    }

private:
    QPDF& source_;
    struct CopiedForm {
        QPDFObjectHandle copy;
        // The strings it shows, with those of the forms it draws.
        std::size_t shown_strings = 0;
    };
    std::map<std::uint64_t, CopiedForm> forms_;
    std::size_t shown_strings_ = 0;
};

void TextFilter::handle_operator(const Token& op) {
    const std::string& name = op.getValue();
    if (name == "BI") {
        in_inline_image_ = true;
        return;
    }
    if (name == "Tr") {
        // Every text stays invisible, whatever mode the content sets.
        write(" 3 Tr\n");
        return;
    }
    if (name == "Tf") {
        // The font operand comes before the size.
        for (auto it = pending_.rbegin(); it != pending_.rend(); ++it) {
            if (it->getType() != QPDFTokenizer::tt_name) continue;
            QPDFObjectHandle font = resource("/Font", it->getValue());
            if (!font.isNull()) add_resource("/Font", it->getValue(), font);
            break;
        }
        write_kept(op);
        return;
    }
    if (name == "gs") {
        // Only a font that the graphics state sets matters for the text.
        const std::string state_name = name_operand();
        QPDFObjectHandle state = resource("/ExtGState", state_name);
        if (!state.isDictionary() || !state.getKey("/Font").isArray()) return;
        QPDFObjectHandle font_only = QPDFObjectHandle::newDictionary();
        font_only.replaceKey("/Type", QPDFObjectHandle::newName("/ExtGState"));
        font_only.replaceKey("/Font", state.getKey("/Font").shallowCopy());
        add_resource("/ExtGState", state_name, font_only);
        write_kept(op);
        return;
    }
    if (name == "Do") {
        const std::string object_name = name_operand();
        QPDFObjectHandle object = resource("/XObject", object_name);
        if (!object.isStream() || !object.getDict().getKey("/Subtype").isNameAndEquals("/Form")) return;
        QPDFObjectHandle copy = copier_.copy_form(object, resources_, depth_ + 1);
        if (copy.isNull()) return;
        add_resource("/XObject", object_name, copy);
        write_kept(op);
        return;
    }
    if (!keeps_operator(name)) return;
    if (shows_text(name)) ++shown_strings_;
    write_kept(op);
}

}  // namespace

TextOnlyCopy text_only_copy(QPDF& source, const std::vector<std::size_t>& pages) {
    TextOnlyCopy result;
    std::vector<QPDFPageObjectHelper> all = QPDFPageDocumentHelper(source).getAllPages();
    Copier copier(source);
    std::vector<QPDFObjectHandle> copies;
    for (std::size_t position = 0; position < pages.size(); ++position) {
        if (pages[position] >= all.size()) continue;
        QPDFObjectHandle copy = copier.copy_page(all[pages[position]]);
        if (copy.isNull()) continue;
        copies.push_back(copy);
        result.pages.push_back(position);
    }
    if (copies.empty()) return result;

    QPDF copy;
    copy.emptyPDF();
    QPDFPageDocumentHelper copy_pages(copy);
    for (QPDFObjectHandle& page : copies) copy_pages.addPage(QPDFPageObjectHelper(page), false);
    QPDFWriter writer(copy);
    writer.setOutputMemory();
    writer.setObjectStreamMode(qpdf_o_disable);
    writer.setStreamDataMode(qpdf_s_preserve);
    writer.setMinimumPDFVersion(source.getPDFVersion());
    writer.write();
    const std::shared_ptr<Buffer> written = writer.getBufferSharedPointer();
    result.pdf.assign(reinterpret_cast<const char*>(written->getBuffer()), written->getSize());
    return result;
}

}  // namespace kavelo::pdf
