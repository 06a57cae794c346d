#pragma once
// Small value types shared by the table, its renderers and its settings.

#include <concepts>
#include <string>
#include <string_view>
#include <utility>

#include "table/types/mapper.hpp"

namespace valquin::table {

// Three-state switch: 1 on, -1 off, 0 not set. Every test asks for one exact
// value, so "not set" behaves as off wherever "on" is tested.
//
// Made from a bool it is set either way: true is on, false is off. Through
// the int it would otherwise convert to, false would read as "not set", and
// a setting a caller switched off would fall back to its default.
class State {
 public:
  constexpr State() = default;
  // The state that value stands for: 1 on, -1 off, 0 not set.
  constexpr State(int value) : value_(value) {}  // NOLINT: a State is an int on purpose
  // Only an argument that is a bool picks this one; other integers keep the int.
  template <std::same_as<bool> B>
  constexpr State(B on) : value_(on ? 1 : -1) {}  // NOLINT: a condition sets a switch

  // On (1).
  static const State On;
  // Off (-1).
  static const State Off;
  // Not set (0).
  static const State Unset;

  // The value itself.
  constexpr int Value() const noexcept { return value_; }
  // Whether it is on.
  constexpr bool Enabled() const noexcept { return value_ == 1; }
  // Whether it is off.
  constexpr bool Disabled() const noexcept { return value_ == -1; }
  // Whether it is not set.
  constexpr bool Default() const noexcept { return value_ == 0; }
  // "on", "off", or "undefined" for any other value.
  constexpr std::string_view String() const noexcept {
    return value_ == 1 ? "on" : value_ == -1 ? "off" : "undefined";
  }
  // Equal when the values are.
  friend constexpr bool operator==(State, State) = default;

 private:
  int value_ = 0;
};
inline constexpr State State::On{1};
inline constexpr State State::Off{-1};
inline constexpr State State::Unset{0};

// The alignments a renderer tells apart; Other is any text it does not know,
// placed as Left is.
enum class AlignKind : unsigned char { Unset, Left, Right, Center, None, Other };

// The alignment a text names, by its length first.
constexpr AlignKind AlignKindOf(std::string_view t) noexcept {
  switch (t.size()) {
    case 0:
      return AlignKind::Unset;
    case 4:
      return t == "left" ? AlignKind::Left : t == "none" ? AlignKind::None : AlignKind::Other;
    case 5:
      return t == "right" ? AlignKind::Right : AlignKind::Other;
    case 6:
      return t == "center" ? AlignKind::Center : AlignKind::Other;
    default:
      return AlignKind::Other;
  }
}

// Alignment is a text: "left", "right", "center", "none"; empty means not set.
// Any other text is kept as given (a renderer may know it). Kind() sorts it
// without comparing texts, for code that asks per cell.
class Align : public std::string {
 public:
  using std::string::string;
  Align() = default;
  // The alignment a text names.
  Align(std::string text) : std::string(std::move(text)) {}  // NOLINT: an Align is a text
  // The alignment a text names.
  Align(std::string_view text) : std::string(text) {}  // NOLINT: an Align is a text

  // The alignment the text names.
  AlignKind Kind() const noexcept { return AlignKindOf(*this); }
};
// Content at the left, padded after.
inline const Align AlignLeft{"left"};
// Content at the right, padded before.
inline const Align AlignRight{"right"};
// Content centred; an odd cell of room goes after it.
inline const Align AlignCenter{"center"};
// The text as it comes, padded after.
inline const Align AlignNone{"none"};
// Not set: the section's own default applies.
inline const Align AlignDefault{};

// Fill around a cell's content.
struct Padding {
  std::string Left;        // before the content
  std::string Right;       // after the content
  std::string Top;         // fill of a padding line above
  std::string Bottom;      // fill of a padding line below
  bool Overwrite = false;  // counts as set even when all four texts are empty

  // Set: any text not empty, or Overwrite. Only a set per-column padding beats the global one.
  bool IsSet() const noexcept {
    return !Left.empty() || !Right.empty() || !Top.empty() || !Bottom.empty() || Overwrite;
  }
  // Equal when every field is.
  friend bool operator==(const Padding&, const Padding&) = default;
};

// Width limits in display cells; 0 or a missing entry means no limit.
struct CellWidth {
  // The limit of every column.
  int Global = 0;
  // Limits by column index; an entry above 0 beats Global.
  Mapper<int, int> PerColumn;
  // Equal when both fields are.
  friend bool operator==(const CellWidth&, const CellWidth&) = default;
};

}  // namespace valquin::table
