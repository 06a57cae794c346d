#pragma once
// Conversion of the values given to Table::Header and Table::Append into cell
// texts. The kind of each value is decided at compile time; a type with no
// text form at all does not compile.
//
//   convertToString(0.1) == "0.1";  convertToString(1e21) == "1000000000000000000000"
//   convertRowCells(ctx, std::vector<std::string>{"a", "b"})  -> {"a", "b"}, the list moved in
//   convertRowCells(ctx, 1, "x", true)                        -> {"1", "x", "true"}
//   convertRowCells(ctx, person)                              -> one cell per described field
//
// One value to one text (convertToString), by the first rule that applies:
//   absent: nullptr, std::nullopt                    ""
//   text: anything convertible to std::string_view   the text (a null char pointer is "")
//     or to std::string
//   char, char8_t / char32_t                         that character / its UTF-8 form
//   bool                                             "true" or "false"
//   integers (signed and unsigned char included),    decimal
//     std::byte
//   floating point                                   the shortest decimal that reads back to
//                                                    the same number, never an exponent
//   bytes: a contiguous list of std::byte,           the bytes (characters) as text
//     unsigned char (std::uint8_t) or char
//   std::optional<T>                                 its value, "" when empty
//   a type with a Format() member (Formatter)        what Format() gives
//   a std::istream (read, so it is changed)          up to 512 bytes of it, then "…" when 512
//                                                    were read; "[reader error: %v]" on failure
//   error values: std::exception, std::error_code,   the message
//     std::error_condition, Error
//   pointers: raw, std::shared_ptr, std::unique_ptr  the value pointed to, "" when null
//   a type with an ADL to_string(value) or an        that text form
//     operator<< to std::ostream
//   an enumeration                                   its underlying integer
//   a described struct (table/describe.hpp)          "{" its field texts, spaced "}"
//   a list (any range: std::vector, std::array,      "[" its element texts, spaced "]"
//     std::span, …)
//
// A row (convertRowCells) is made from the row source: the list of the values
// when there are none or several (one cell each, by convertToString), else the
// single value, which gives:
//   absent                                  one empty cell
//   a std::vector<std::string>              the list itself (moved in when given as an rvalue)
//   a list, bytes included                  one cell per element, by convertToString (so a
//                                           byte list gives each byte in decimal)
//   a Formatter or a type with a text form  one cell
//   anything else                           the caller's Stringer when it takes the value's
//                                           type; else a described struct, or a pointer to
//                                           one, gives one cell per field (a null pointer
//                                           none); else one cell, by convertToString
//
// A header (convertHeaderCells) from a single list takes its elements, else the
// values as given; each becomes one cell by convertToString.
//
// The conversion steps are templates instantiated in the caller's code, so
// they are installed with this header, in table/convert_detail.hpp
// (namespace detail): they are not the library's interface.

#include <concepts>
#include <cstddef>
#include <expected>
#include <functional>
#include <istream>
#include <memory>
#include <optional>
#include <ranges>
#include <span>
#include <sstream>
#include <string>
#include <string_view>
#include <system_error>
#include <tuple>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

#include "table/describe.hpp"
#include "table/types/error.hpp"

namespace valquin::table {

class Stringer;

namespace detail {
template <class T>
std::expected<std::vector<std::string>, Error> convertToStringer(const Stringer& stringer,
                                                                 const T& value);
}  // namespace detail

// A type whose Format() member gives its cell text.
template <class T>
concept Formatter = requires(const T& value) {
  { value.Format() } -> std::convertible_to<std::string>;
};

// The caller's own conversion of one value type T into a row's cells, installed
// on a table. Values of other types keep the ordinary conversion.
//
//   auto s = Stringer::Make<Person>([](const Person& p) { return std::vector<std::string>{p.Name};
//   });
class Stringer {
 public:
  // fn: callable as fn(const T&), giving something convertible to std::vector<std::string>.
  template <class T, class F>
  static std::shared_ptr<const Stringer> Make(F&& fn);

  virtual ~Stringer() = default;
  Stringer(const Stringer&) = delete;
  Stringer& operator=(const Stringer&) = delete;

  // The value type the conversion takes.
  const std::type_info& InputType() const noexcept { return *input_; }
  template <class T>
  // Whether the conversion takes values of type T.
  bool Takes() const noexcept {
    return typeid(T) == *input_;
  }

 protected:
  // A conversion of values of type input.
  explicit Stringer(const std::type_info& input) noexcept : input_(&input) {}

 private:
  template <class T>
  friend std::expected<std::vector<std::string>, Error> detail::convertToStringer(
      const Stringer& stringer, const T& value);
  // value points to an object of InputType().
  virtual std::vector<std::string> call(const void* value) const = 0;

  const std::type_info* input_;
};

namespace detail {
template <class T, class F>
class TypedStringer final : public Stringer {
 public:
  // Stringer is neither copyable nor movable, so this constructor can hide
  // no copy or move.
  template <class G>
  explicit TypedStringer(G&& fn)  // NOLINT(bugprone-forwarding-reference-overload)
      : Stringer(typeid(T)), fn_(std::forward<G>(fn)) {}

 private:
  std::vector<std::string> call(const void* value) const override {
    return std::invoke(fn_, *static_cast<const T*>(value));
  }
  F fn_;
};
}  // namespace detail

template <class T, class F>
std::shared_ptr<const Stringer> Stringer::Make(F&& fn) {
  using Fn = std::decay_t<F>;
  static_assert(std::same_as<T, std::remove_cvref_t<T>>,
                "Stringer::Make<T>: name the plain value type");
  static_assert(std::is_invocable_v<const Fn&, const T&>,
                "a table stringer must be callable with const T&");
  if constexpr (std::is_invocable_v<const Fn&, const T&>) {
    static_assert(
        std::convertible_to<std::invoke_result_t<const Fn&, const T&>, std::vector<std::string>>,
        "a table stringer must give a std::vector<std::string>");
  }
  return std::make_shared<detail::TypedStringer<T, Fn>>(std::forward<F>(fn));
}

}  // namespace valquin::table

#include "table/convert_detail.hpp"  // IWYU pragma: export
