/*
 * Pins how JSON text becomes a BankSignatureForm and which error text a malformed one yields. Each
 * test sends text through read_form, which parses it and then reads the value into the struct, so
 * a failure of either step arrives as the same kind of error. Objects and plain arrays are both
 * accepted as input for the form, its pages and their items. The error texts are compared word for
 * word, so a change in the reader's wording shows up here.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "pdf/bank_signature_form.hpp"

using namespace kavelo;

namespace {

// A syntax error leaves at the first return, with its error moved into the new result; only
// well-formed JSON reaches the typed read.
Result<BankSignatureForm> read_form(std::string_view text) {
    auto value = json::parse(text);
    if (!value) return std::move(value).take_error();
    return json::read<BankSignatureForm>(*value);
}

// Holds all eight fields of an item. The numbers differ from one another, so a value that lands in
// the wrong field is noticed.
const char* const full_item = R"({"x":1,"y":2,"text":"t","font":"f","size":3,"color":[0,0.5,1],"underline":true,"width":4})";

// The item is pasted in as raw JSON without quoting, so the caller can pass an object, an array or
// something deliberately wrong.
std::string form_with_item(const std::string& item) {
    return R"({"pdfPath":"/a.pdf","pages":[{"items":[)" + item + "]}]}";
}

}  // namespace

TEST(BankSignatureForm, DefaultsAndValues) {
    // Only pdfPath has to be given; the other fields fall back to empty text, zero or an empty
    // list.
    auto form = read_form(R"({"pdfPath":"/tmp/a.pdf"})");
    ASSERT_TRUE(form.ok());
    EXPECT_EQ(form->pdf_path, "/tmp/a.pdf");
    EXPECT_EQ(form->footer_text, "");
    EXPECT_EQ(form->page_width, 0.0f);
    EXPECT_EQ(form->page_height, 0.0f);
    EXPECT_TRUE(form->pages.empty());

    // Spaces in the path are kept, a whole number is accepted for a float field, and the unknown
    // key "extra" is skipped whatever its value.
    form = read_form(R"({"pdfPath":" p ","pageWidth":595,"pageHeight":595.28,"extra":[null],"pages":[{"items":[]}]})");
    ASSERT_TRUE(form.ok());
    EXPECT_EQ(form->pdf_path, " p ");
    EXPECT_EQ(form->page_width, 595.0f);
    EXPECT_EQ(form->page_height, 595.28f);
    ASSERT_EQ(form->pages.size(), 1u);
    EXPECT_TRUE(form->pages[0].items.empty());

    form = read_form(form_with_item(full_item));
    ASSERT_TRUE(form.ok());
    // Refers into form, so it must not be used after the next assignment to form below.
    const auto& item = form->pages[0].items[0];
    EXPECT_EQ(item.x, 1.0f);
    EXPECT_EQ(item.text, "t");
    EXPECT_EQ(item.color.green, 0.5f);
    EXPECT_EQ(item.color.blue, 1.0f);
    EXPECT_TRUE(item.underline);
    EXPECT_EQ(item.width, 4.0f);

    // An array fills the fields by position. Trailing fields that have a default may be left out,
    // so one element is enough here.
    form = read_form(R"(["/x.pdf"])");
    ASSERT_TRUE(form.ok());
    EXPECT_EQ(form->pdf_path, "/x.pdf");
    // Read from the outside in, the four brackets are the list of pages, one page as an array, its
    // list of items, and one item as an array.
    form = read_form(R"(["/x.pdf","Fuß",1,2,[[[[1,2,"t","f",3,[0,0,0],false,4]]]]])");
    ASSERT_TRUE(form.ok());
    EXPECT_EQ(form->pages[0].items[0].font, "f");
}

TEST(BankSignatureForm, NumbersBeyondTheFloatRangeBecomeInfinite) {
    // 1e39 fits a double but exceeds the largest float, about 3.4e38, so the value turns infinite
    // and keeps its sign instead of being an error.
    auto form = read_form(R"({"pdfPath":"p","pageWidth":1e39,"pageHeight":-1e39})");
    ASSERT_TRUE(form.ok());
    EXPECT_TRUE(std::isinf(form->page_width) && form->page_width > 0);
    EXPECT_TRUE(std::isinf(form->page_height) && form->page_height < 0);
    form = read_form(R"({"pdfPath":"p","pageWidth":3.4028235e38,"pageHeight":18446744073709551615})");
    ASSERT_TRUE(form.ok());
    EXPECT_EQ(form->page_width, std::numeric_limits<float>::max());
    // The largest unsigned 64-bit integer has more digits than a float can hold; both sides round
    // to the same value, 2 to the power of 64.
    EXPECT_EQ(form->page_height, 18446744073709551615.0f);
}

TEST(BankSignatureForm, ReaderTexts) {
    // Pairs an input with its exact error text. An object that lacks a field names that field,
    // whereas a short array reports its length: {} misses pdfPath, [] has length 0. A null is not
    // treated as an absent field, so it fails even where a default exists. Item fields have no
    // defaults, which is why an array of six is refused although the form itself accepts one
    // element.
    const std::pair<std::string, const char*> cases[] = {
        {R"(null)", "invalid type: null, expected struct BankSignatureForm"},
        {R"("x")", "invalid type: string \"x\", expected struct BankSignatureForm"},
        {R"({})", "missing field `pdfPath`"},
        {R"([])", "invalid length 0, expected struct BankSignatureForm with 5 elements"},
        {R"(["p","",0,0,[],1])", "invalid length 6, expected fewer elements in array"},
        {R"({"pdfPath":"p","footerText":null})", "invalid type: null, expected a string"},
        {R"({"pdfPath":"p","pageWidth":null})", "invalid type: null, expected f32"},
        {R"({"pdfPath":"p","pageHeight":"1"})", "invalid type: string \"1\", expected f32"},
        {R"({"pdfPath":"p","pages":null})", "invalid type: null, expected a sequence"},
        {R"({"pdfPath":"p","pages":[{}]})", "missing field `items`"},
        {R"({"pdfPath":"p","pages":[[]]})", "invalid length 0, expected struct SignaturePage with 1 element"},
        {R"({"pdfPath":"p","pages":[[[],1]]})", "invalid length 2, expected fewer elements in array"},
        {R"({"pdfPath":"p","pages":[7]})", "invalid type: integer `7`, expected struct SignaturePage"},
        {R"({"pdfPath":"p","pages":[{"items":{}}]})", "invalid type: map, expected a sequence"},
        {form_with_item(R"({"x":1,"y":2,"text":"t","font":"f","size":3,"color":[0,0,0],"underline":true})"),
         "missing field `width`"},
        {form_with_item(R"({"x":1,"y":2,"font":"f","size":3,"color":[0,0,0],"underline":true})"),
         "missing field `text`"},
        {form_with_item(R"({"x":1,"y":2,"text":"t","font":"f","size":3,"color":[0,0],"underline":true,"width":4})"),
         "invalid length 2, expected an array of length 3"},
        {form_with_item(R"({"x":1,"y":2,"text":"t","font":"f","size":3,"color":[0,0,0,0],"underline":true,"width":4})"),
         "invalid length 4, expected fewer elements in array"},
        {form_with_item(R"({"x":1,"y":2,"text":"t","font":"f","size":3,"color":"red","underline":true,"width":4})"),
         "invalid type: string \"red\", expected an array of length 3"},
        {form_with_item(R"({"x":1,"y":2,"text":"t","font":"f","size":3,"color":[0,"g",0],"underline":true,"width":4})"),
         "invalid type: string \"g\", expected f32"},
        {form_with_item(R"({"x":1,"y":2,"text":"t","font":"f","size":3,"color":[0,0,0],"underline":1,"width":4})"),
         "invalid type: integer `1`, expected a boolean"},
        {form_with_item(R"({"x":null,"y":2,"text":"t","font":"f","size":3,"color":[0,0,0],"underline":true,"width":4})"),
         "invalid type: null, expected f32"},
        {form_with_item(R"([1,2,"t","f",3,[0,0,0]])"), "invalid length 6, expected struct SignatureItem with 8 elements"},
        {form_with_item(R"([1,2,"t","f",3,[0,0,0],true,4,5])"), "invalid length 9, expected fewer elements in array"},
    };
    for (const auto& [text, expected] : cases) {
        const auto form = read_form(text);
        // Ends the test at the first text that is accepted, since there would be no error to read;
        // a differing message lets the loop go on.
        ASSERT_FALSE(form.ok()) << text;
        EXPECT_EQ(form.error().message, expected) << text;
    }
}
