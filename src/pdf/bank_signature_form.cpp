/*
 * Reads a colour from a JSON array and writes it back as one, in the order red, green, blue.
 */
#include "pdf/bank_signature_form.hpp"

namespace kavelo::json {

Result<RgbColor> Codec<RgbColor>::read(const Value& value) {
    static constexpr std::string_view expected = "an array of length 3";
    if (!value.is_array()) return fail(invalid_type(value, expected));
    // Elements are read in order, so a wrong element type is reported
    // before a wrong length.
    float components[3] = {};
    const std::size_t length = value.size();
    for (std::size_t i = 0; i < 3; ++i) {
        // The length is checked only when an element is due: ["a"] reports the wrong type, [1] the
        // length 1.
        if (i >= length) return fail(invalid_length(length, expected));
        auto component = Codec<float>::read(value[i]);
        if (!component) return std::move(component).take_error();
        components[i] = *component;
    }
    // Reached only after three valid numbers, so an array of four fails here with length 4.
    if (length > 3) return fail(invalid_length(length, "fewer elements in array"));
    return RgbColor{components[0], components[1], components[2]};
}

Value Codec<RgbColor>::write(const RgbColor& color) {
    return Value::array({color.red, color.green, color.blue});
}

}  // namespace kavelo::json
