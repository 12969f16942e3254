// Reading and writing the program's JSON records.
//
// A record accepts an object (keys matched exactly, unknown keys ignored, a
// repeated key counts with its last value) or an array of its members in
// their fixed order. Missing required members, wrong types and wrong array
// lengths are reported with the reader's texts:
//   missing field `titel`
//   invalid type: null, expected a string
//   invalid length 3, expected struct Notar with 7 elements
// JSON null is accepted only where a member is declared optional<T>.
// Records are written with every member, in their fixed order.
#pragma once

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <vector>

#include <nlohmann/json.hpp>

#include "lib/result.hpp"

namespace kavelo::json {

using Value = nlohmann::ordered_json;

// Reader texts.
std::string describe_unexpected(const Value& value);
std::string invalid_type(const Value& value, std::string_view expected);
std::string invalid_length(std::size_t length, std::string_view expected);
std::string missing_field(std::string_view key);

// Parses exactly one JSON value; only whitespace may follow it. A repeated
// key takes its last value.
Result<Value> parse(std::string_view text);

// The compact form (answers) and the indented form with two spaces (files).
std::string to_compact_text(const Value& value);
std::string to_indented_text(const Value& value);

// Codec<T>: read(const Value&) -> Result<T>, write(const T&) -> Value.
template <class T, class Enable = void>
struct Codec;

template <>
struct Codec<std::string> {
    static Result<std::string> read(const Value& value) {
        if (!value.is_string()) return fail(invalid_type(value, "a string"));
        return value.get<std::string>();
    }
    static Value write(const std::string& text) { return Value(text); }
};

template <>
struct Codec<bool> {
    static Result<bool> read(const Value& value) {
        if (!value.is_boolean()) return fail(invalid_type(value, "a boolean"));
        return value.get<bool>();
    }
    static Value write(bool flag) { return Value(flag); }
};

template <>
struct Codec<std::uint64_t> {
    static Result<std::uint64_t> read(const Value& value) {
        if (value.is_number_unsigned()) return value.get<std::uint64_t>();
        if (value.is_number_integer()) {
            return fail("invalid value: " + describe_unexpected(value) + ", expected u64");
        }
        return fail(invalid_type(value, "u64"));
    }
    static Value write(std::uint64_t number) { return Value(number); }
};

// An 8-bit unsigned number: a whole JSON number from 0 to 255.
template <>
struct Codec<std::uint8_t> {
    static Result<std::uint8_t> read(const Value& value) {
        if (value.is_number_unsigned() && value.get<std::uint64_t>() <= 255) {
            return static_cast<std::uint8_t>(value.get<std::uint64_t>());
        }
        if (value.is_number_integer()) {
            return fail("invalid value: " + describe_unexpected(value) + ", expected u8");
        }
        return fail(invalid_type(value, "u8"));
    }
    static Value write(std::uint8_t number) { return Value(static_cast<std::uint64_t>(number)); }
};

// A 32-bit float from any JSON number, rounded to the nearest float; a
// value beyond the float range becomes an infinity, as a float cast does.
template <>
struct Codec<float> {
    static Result<float> read(const Value& value) {
        if (!value.is_number()) return fail(invalid_type(value, "f32"));
        if (value.is_number_unsigned()) return static_cast<float>(value.get<std::uint64_t>());
        if (value.is_number_integer()) return static_cast<float>(value.get<std::int64_t>());
        return narrow(value.get<double>());
    }
    static Value write(float number) { return Value(number); }

    // Rounds to nearest, ties to even; from half an ulp above the largest
    // float on, the result is infinite.
    static float narrow(double number) {
        constexpr double largest = std::numeric_limits<float>::max();
        constexpr double overflow = 0x1.ffffffp127;
        if (number >= overflow) return std::numeric_limits<float>::infinity();
        if (number <= -overflow) return -std::numeric_limits<float>::infinity();
        if (number > largest) return std::numeric_limits<float>::max();
        if (number < -largest) return -std::numeric_limits<float>::max();
        return static_cast<float>(number);
    }
};

template <class T>
struct Codec<std::vector<T>> {
    static Result<std::vector<T>> read(const Value& value) {
        if (!value.is_array()) return fail(invalid_type(value, "a sequence"));
        std::vector<T> items;
        items.reserve(value.size());
        for (const Value& element : value) {
            auto item = Codec<T>::read(element);
            if (!item) return std::move(item).take_error();
            items.push_back(std::move(item).value());
        }
        return items;
    }
    static Value write(const std::vector<T>& items) {
        Value array = Value::array();
        for (const T& item : items) array.push_back(Codec<T>::write(item));
        return array;
    }
};

template <class T>
struct Codec<std::optional<T>> {
    static Result<std::optional<T>> read(const Value& value) {
        if (value.is_null()) return std::optional<T>{};
        auto inner = Codec<T>::read(value);
        if (!inner) return std::move(inner).take_error();
        return std::optional<T>(std::move(inner).value());
    }
    static Value write(const std::optional<T>& maybe) {
        return maybe ? Codec<T>::write(*maybe) : Value(nullptr);
    }
};

// ---- Records ----------------------------------------------------------------

enum class Presence { Required, Defaulted };

template <class Record, class Field>
struct Member {
    std::string_view key;
    Field Record::*field;
    Presence presence;
};

template <class Record, class Field>
constexpr Member<Record, Field> required(std::string_view key, Field Record::*field) {
    return {key, field, Presence::Required};
}

// A member that takes the value of a default-constructed record when missing.
template <class Record, class Field>
constexpr Member<Record, Field> defaulted(std::string_view key, Field Record::*field) {
    return {key, field, Presence::Defaulted};
}

// Specialise for each record:
//   template <> struct RecordLayout<Notar> {
//       static constexpr std::string_view name = "Notar";
//       static constexpr auto members = std::make_tuple(required("id", &Notar::id), ...);
//   };
template <class Record>
struct RecordLayout;

template <class Record, class = void>
struct HasRecordLayout : std::false_type {};
template <class Record>
struct HasRecordLayout<Record, std::void_t<decltype(RecordLayout<Record>::members)>> : std::true_type {};

template <class Record>
struct Codec<Record, std::enable_if_t<HasRecordLayout<Record>::value>> {
    using Layout = RecordLayout<Record>;
    static constexpr std::size_t member_count = std::tuple_size_v<std::decay_t<decltype(Layout::members)>>;

    static std::string description() { return "struct " + std::string(Layout::name); }

    static Result<Record> read(const Value& value) {
        if (value.is_object()) return read_object(value);
        if (value.is_array()) return read_array(value);
        return fail(invalid_type(value, description()));
    }

    static Value write(const Record& record) {
        Value object = Value::object();
        std::apply(
            [&](const auto&... member) {
                ((object[std::string(member.key)] = Codec<std::decay_t<decltype(record.*(member.field))>>::write(
                      record.*(member.field))),
                 ...);
            },
            Layout::members);
        return object;
    }

private:
    template <class Field>
    static bool read_member(const Value& element, Record& record, Field Record::*field, std::string& error) {
        auto item = Codec<Field>::read(element);
        if (!item) {
            error = item.error().message;
            return false;
        }
        record.*field = std::move(item).value();
        return true;
    }

    static Result<Record> read_object(const Value& object) {
        Record record{};
        std::string error;
        bool present[member_count > 0 ? member_count : 1] = {};
        // Members are visited in the order in which their keys stand in the
        // object; the first wrong type ends the read.
        for (auto it = object.begin(); it != object.end(); ++it) {
            bool ok = true;
            std::size_t index = 0;
            std::apply(
                [&](const auto&... member) {
                    (
                        [&] {
                            const std::size_t i = index++;
                            if (ok && member.key == it.key()) {
                                present[i] = true;
                                ok = read_member(it.value(), record, member.field, error);
                            }
                        }(),
                        ...);
                },
                Layout::members);
            if (!ok) return fail(error);
        }
        std::size_t index = 0;
        std::apply(
            [&](const auto&... member) {
                (
                    [&] {
                        const std::size_t i = index++;
                        if (error.empty() && !present[i] && member.presence == Presence::Required) {
                            error = missing_field(member.key);
                        }
                    }(),
                    ...);
            },
            Layout::members);
        if (!error.empty()) return fail(error);
        return record;
    }

    static Result<Record> read_array(const Value& array) {
        Record record{};
        std::string error;
        const std::size_t length = array.size();
        std::size_t index = 0;
        std::apply(
            [&](const auto&... member) {
                (
                    [&] {
                        const std::size_t i = index++;
                        if (!error.empty()) return;
                        if (i < length) {
                            read_member(array[i], record, member.field, error);
                        } else if (member.presence == Presence::Required) {
                            // The position of the first required member that is
                            // missing; members with defaults before it take them.
                            error = invalid_length(i, description() + " with " + std::to_string(member_count) +
                                                               (member_count == 1 ? " element" : " elements"));
                        }
                    }(),
                    ...);
            },
            Layout::members);
        if (!error.empty()) return fail(error);
        if (length > member_count) return fail(invalid_length(length, "fewer elements in array"));
        return record;
    }
};

// Convenience wrappers.
template <class T>
Result<T> read(const Value& value) {
    return Codec<T>::read(value);
}

template <class T>
Value write(const T& value) {
    return Codec<T>::write(value);
}

}  // namespace kavelo::json
