// The command table: each row names a command, reads its JSON arguments by
// their keys, in order, and calls the body.
//
//   command("merge_pdfs", merge_pdfs, arg<std::vector<std::string>>("paths"), arg<std::string>("outputPath"))
//
// A body returns Result<R> (R written with json::Codec<R>, void as null) and
// may take the application handle as its first parameter.
#pragma once

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>

#include "lib/app_handle.hpp"
#include "lib/json_record.hpp"
#include "lib/result.hpp"

namespace kavelo {

struct Answer {
    enum class Kind { Success, Rejection };
    Kind kind;
    json::Value payload;

    static Answer success(json::Value payload) { return {Kind::Success, std::move(payload)}; }
    static Answer rejection(std::string text) { return {Kind::Rejection, json::Value(std::move(text))}; }
    bool is_success() const { return kind == Kind::Success; }
};

using CommandRunner = std::function<Answer(const json::Value& arguments, AppHandle& app)>;

struct CommandRow {
    std::string_view name;
    CommandRunner run;
};

using CommandTable = std::span<const CommandRow>;

// A required argument of type T.
template <class T>
struct Arg {
    std::string_view key;
    using Type = T;
    static constexpr bool optional = false;
};

// An argument that may be missing or null; the body gets std::optional<T>.
template <class T>
struct OptionalArg {
    std::string_view key;
    using Type = std::optional<T>;
    static constexpr bool optional = true;
};

template <class T>
constexpr Arg<T> arg(std::string_view key) {
    return {key};
}
template <class T>
constexpr OptionalArg<T> optional_arg(std::string_view key) {
    return {key};
}

// The shell's argument-error texts.
std::string missing_argument_text(std::string_view command, std::string_view key);
std::string invalid_argument_text(std::string_view command, std::string_view key, std::string_view reason);
std::string arguments_not_object_text(std::string_view command);

namespace detail {

template <class Spec>
bool read_argument(std::string_view command, const json::Value& arguments, const Spec& spec,
                   std::optional<typename Spec::Type>& slot, std::string& error) {
    const std::string key(spec.key);
    const auto found = arguments.find(key);
    if (found == arguments.end()) {
        if constexpr (Spec::optional) {
            slot.emplace();
            return true;
        } else {
            error = missing_argument_text(command, spec.key);
            return false;
        }
    }
    auto value = json::Codec<typename Spec::Type>::read(*found);
    if (!value) {
        error = invalid_argument_text(command, spec.key, value.error().message);
        return false;
    }
    slot.emplace(std::move(value).value());
    return true;
}

template <class R>
Answer to_answer(Result<R>&& result) {
    if (!result) return Answer::rejection(std::move(result).take_error().message);
    if constexpr (std::is_void_v<R>) {
        return Answer::success(json::Value(nullptr));
    } else {
        return Answer::success(json::Codec<R>::write(result.value()));
    }
}

template <class Body, class... Values>
auto call_body(Body& body, AppHandle& app, Values&&... values) {
    if constexpr (std::is_invocable_v<Body&, AppHandle&, Values...>) {
        return body(app, std::forward<Values>(values)...);
    } else {
        return body(std::forward<Values>(values)...);
    }
}

}  // namespace detail

template <class Body, class... Specs>
CommandRow command(std::string_view name, Body body, Specs... specs) {
    return CommandRow{name, [name, body, specs...](const json::Value& arguments, AppHandle& app) mutable -> Answer {
                          if (!arguments.is_object()) return Answer::rejection(arguments_not_object_text(name));
                          std::tuple<std::optional<typename Specs::Type>...> slots;
                          std::string error;
                          bool ok = true;
                          // Arguments are read in the order of the row; the
                          // first failure ends the call before the body runs.
                          std::apply(
                              [&](auto&... slot) {
                                  ((ok = ok && detail::read_argument(name, arguments, specs, slot, error)), ...);
                              },
                              slots);
                          if (!ok) return Answer::rejection(error);
                          return std::apply(
                              [&](auto&... slot) {
                                  return detail::to_answer(detail::call_body(body, app, std::move(*slot)...));
                              },
                              slots);
                      }};
}

// Runs the named command of the table. None when the name is not in it.
// Whatever a body throws becomes a rejection; nothing escapes a command.
std::optional<Answer> dispatch(CommandTable table, std::string_view name, const json::Value& arguments,
                               AppHandle& app);

// The shell's rejection for a name that no table holds.
std::string unknown_command_text(std::string_view name);

}  // namespace kavelo
