// Result<T>: the one way Tarvo's functions report failure. A Result holds
// either a value or an error text; the text is a message descriptor (see
// msg.h) when the user can act on it, or a plain sentence "step: cause" for
// internal failures. Nothing is thrown across a command boundary.
#pragma once

#include <string>
#include <utility>
#include <variant>

namespace tarvo {

// Marks an error text so that Result<std::string> stays unambiguous.
struct Error {
  std::string text;
};

inline Error fail(std::string text) { return Error{std::move(text)}; }

template <class T>
class [[nodiscard]] Result {
 public:
  Result(T value) : v_(std::in_place_index<0>, std::move(value)) {}
  Result(Error e) : v_(std::in_place_index<1>, std::move(e.text)) {}

  bool ok() const { return v_.index() == 0; }
  explicit operator bool() const { return ok(); }

  // Precondition: ok().
  T& value() & { return std::get<0>(v_); }
  const T& value() const& { return std::get<0>(v_); }
  T&& value() && { return std::get<0>(std::move(v_)); }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }
  T& operator*() & { return value(); }
  const T& operator*() const& { return value(); }

  // Precondition: !ok().
  const std::string& error() const { return std::get<1>(v_); }
  // Precondition: !ok(). Passes the error on as another Result type.
  Error take_error() const { return Error{error()}; }

 private:
  std::variant<T, std::string> v_;
};

// For operations that answer nothing but may fail.
struct Unit {};
using Status = Result<Unit>;
inline Status ok_status() { return Unit{}; }

}  // namespace tarvo
