// Result values: either the value or the error (a text unless said otherwise), never an exception.
#pragma once

#include <concepts>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>

namespace larkpage {

// The error half of a Result, so that `return fail(...)` reads plainly even when T is a string.
template <typename E>
struct Failure {
  E error;
};

[[nodiscard]] inline Failure<std::string> fail(std::string text) { return {std::move(text)}; }

template <typename E>
[[nodiscard]] Failure<E> fail_with(E error) {
  return {std::move(error)};
}

template <typename T, typename E = std::string>
class [[nodiscard]] Result {
 public:
  template <typename U = T>
  requires std::constructible_from<T, U&&> &&
      (!std::same_as<std::remove_cvref_t<U>, Result>)Result(U&& value)
      : data_(std::in_place_index<0>, std::forward<U>(value)) {}

  template <typename F>
  requires std::constructible_from<E, F&&> Result(Failure<F> failure)
      : data_(std::in_place_index<1>, std::move(failure.error)) {}

  [[nodiscard]] bool ok() const { return data_.index() == 0; }
  explicit operator bool() const { return ok(); }

  [[nodiscard]] T& value() & { return std::get<0>(data_); }
  [[nodiscard]] const T& value() const& { return std::get<0>(data_); }
  [[nodiscard]] T&& value() && { return std::get<0>(std::move(data_)); }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }
  T& operator*() & { return value(); }
  const T& operator*() const& { return value(); }

  [[nodiscard]] const E& error() const& { return std::get<1>(data_); }
  [[nodiscard]] E&& error() && { return std::get<1>(std::move(data_)); }

 private:
  std::variant<T, E> data_;
};

// A result without a value: success, or the error.
template <typename E>
class [[nodiscard]] Result<void, E> {
 public:
  Result() = default;

  template <typename F>
  requires std::constructible_from<E, F&&> Result(Failure<F> failure)
      : error_(std::move(failure.error)), failed_(true) {}

  [[nodiscard]] bool ok() const { return !failed_; }
  explicit operator bool() const { return ok(); }
  [[nodiscard]] const E& error() const& { return error_; }
  [[nodiscard]] E&& error() && { return std::move(error_); }

 private:
  E error_{};
  bool failed_ = false;
};

using Status = Result<void>;

}  // namespace larkpage

// Binds `name` to the Result of `expr`, or returns its error from the enclosing function, which
// returns a Result whose error the failed one's converts to. Only a macro can return from its
// caller in standard C++; it keeps the error paths from being written out by hand each time.
#define LARKPAGE_TRY(name, expr) \
  auto name = (expr);            \
  if (!name) return ::larkpage::fail_with(std::move(name).error())

// The same where the value is not needed (a Status, or a check made for its error only).
#define LARKPAGE_CHECK(expr)                                             \
  do {                                                                   \
    if (auto larkpage_checked = (expr); !larkpage_checked) {             \
      return ::larkpage::fail_with(std::move(larkpage_checked).error()); \
    }                                                                    \
  } while (false)
