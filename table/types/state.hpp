#pragma once
// Small value types shared by the table, its renderers and its settings.

#include <concepts>
#include <string>
#include <string_view>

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
  constexpr State(int value) : value_(value) {}  // NOLINT: a State is an int on purpose
  // Only an argument that is a bool picks this one; other integers keep the int.
  template <std::same_as<bool> B>
  constexpr State(B on) : value_(on ? 1 : -1) {}  // NOLINT: a condition sets a switch

  static const State On;
  static const State Off;
  static const State Unset;

  constexpr int Value() const noexcept { return value_; }
  constexpr bool Enabled() const noexcept { return value_ == 1; }
  constexpr bool Disabled() const noexcept { return value_ == -1; }
  constexpr bool Default() const noexcept { return value_ == 0; }
  // "on", "off", or "undefined" for any other value.
  constexpr std::string_view String() const noexcept {
    return value_ == 1 ? "on" : value_ == -1 ? "off" : "undefined";
  }
  friend constexpr bool operator==(State, State) = default;

 private:
  int value_ = 0;
};
inline constexpr State State::On{1};
inline constexpr State State::Off{-1};
inline constexpr State State::Unset{0};

// Alignment is a text: "left", "right", "center", "none"; empty means not set.
using Align = std::string;
inline constexpr std::string_view AlignLeft = "left";
inline constexpr std::string_view AlignRight = "right";
inline constexpr std::string_view AlignCenter = "center";
inline constexpr std::string_view AlignNone = "none";
inline constexpr std::string_view AlignDefault = "";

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
  friend bool operator==(const Padding&, const Padding&) = default;
};

// Width limits in display cells; 0 or a missing entry means no limit.
struct CellWidth {
  int Global = 0;
  Mapper<int, int> PerColumn;
  friend bool operator==(const CellWidth&, const CellWidth&) = default;
};

}  // namespace valquin::table
