// The request of the bank signature confirmation: the source PDF, an
// optional footer text, the size of the added pages and the pages of
// positioned text items. Positions, sizes and widths are PDF points, y
// measured from the bottom edge; colours are red, green, blue from 0 to 1.
// The records are only read from JSON, never written.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "lib/json_record.hpp"

namespace kavelo {

// Red, green and blue, read from a JSON array of exactly three numbers.
struct RgbColor {
    float red = 0;
    float green = 0;
    float blue = 0;
};

struct SignatureItem {
    float x = 0;
    float y = 0;
    std::string text;
    std::string font;
    float size = 0;
    RgbColor color;
    bool underline = false;
    float width = 0;
};

struct SignaturePage {
    std::vector<SignatureItem> items;
};

struct BankSignatureForm {
    std::string pdf_path;
    std::string footer_text;
    float page_width = 0;
    float page_height = 0;
    std::vector<SignaturePage> pages;
};

}  // namespace kavelo

template <>
struct kavelo::json::Codec<kavelo::RgbColor> {
    static Result<kavelo::RgbColor> read(const Value& value);
    static Value write(const kavelo::RgbColor& color);
};

template <>
struct kavelo::json::RecordLayout<kavelo::SignatureItem> {
    static constexpr std::string_view name = "SignatureItem";
    static constexpr auto members = std::make_tuple(
        required("x", &SignatureItem::x), required("y", &SignatureItem::y), required("text", &SignatureItem::text),
        required("font", &SignatureItem::font), required("size", &SignatureItem::size),
        required("color", &SignatureItem::color), required("underline", &SignatureItem::underline),
        required("width", &SignatureItem::width));
};

template <>
struct kavelo::json::RecordLayout<kavelo::SignaturePage> {
    static constexpr std::string_view name = "SignaturePage";
    static constexpr auto members = std::make_tuple(required("items", &SignaturePage::items));
};

template <>
struct kavelo::json::RecordLayout<kavelo::BankSignatureForm> {
    static constexpr std::string_view name = "BankSignatureForm";
    static constexpr auto members = std::make_tuple(
        required("pdfPath", &BankSignatureForm::pdf_path), defaulted("footerText", &BankSignatureForm::footer_text),
        defaulted("pageWidth", &BankSignatureForm::page_width),
        defaulted("pageHeight", &BankSignatureForm::page_height), defaulted("pages", &BankSignatureForm::pages));
};
