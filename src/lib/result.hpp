// Errors as values: a command body returns its result or one German sentence.
#pragma once

#include <cassert>
#include <string>
#include <utility>
#include <variant>

namespace kavelo {

struct Error {
    std::string message;
};

inline Error fail(std::string message) { return Error{std::move(message)}; }

// Success or failure is the variant's index, not its type. Both constructors are implicit, so a
// body can return either a plain value or fail("...").
template <class T>
class [[nodiscard]] Result {
public:
    Result(T value) : state_(std::in_place_index<0>, std::move(value)) {}
    Result(Error error) : state_(std::in_place_index<1>, std::move(error)) {}

    bool ok() const { return state_.index() == 0; }
    explicit operator bool() const { return ok(); }

    // Check ok() first: the assert is gone under NDEBUG, and std::get then throws
    // std::bad_variant_access on a failed result.
    T& value() & { assert(ok()); return std::get<0>(state_); }
    const T& value() const& { assert(ok()); return std::get<0>(state_); }
    T&& value() && { assert(ok()); return std::get<0>(std::move(state_)); }
    T& operator*() & { return value(); }
    const T& operator*() const& { return value(); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }

    const Error& error() const { assert(!ok()); return std::get<1>(state_); }
    // Callable only on an rvalue, as in std::move(result).take_error(), since it moves the message
    // out.
    Error take_error() && { assert(!ok()); return std::get<1>(std::move(state_)); }

private:
    std::variant<T, Error> state_;
};

// With no value to hold, a default-constructed result means success, so "return {};" reports it.
template <>
class [[nodiscard]] Result<void> {
public:
    Result() = default;
    Result(Error error) : error_(std::move(error)), failed_(true) {}

    bool ok() const { return !failed_; }
    explicit operator bool() const { return ok(); }
    // Under NDEBUG a successful result yields its empty Error here instead of throwing.
    const Error& error() const { assert(failed_); return error_; }
    Error take_error() && { assert(failed_); return std::move(error_); }

private:
    Error error_;
    bool failed_ = false;
};

using Status = Result<void>;

}  // namespace kavelo
