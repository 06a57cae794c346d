#pragma once
// The steps of the East Asian decision (width/east_asian.hpp), each reading
// the environment it is given, the process environment by default.

#include <string>
#include <string_view>

#include "width/environment.hpp"
#include "width/flags.hpp"

namespace valquin::width {

// The override from RUNEWIDTH_EASTASIAN: "1", "on", "true", "yes" turn the
// mode on, "0", "off", "false", "no" off (any letter case, no trimming);
// anything else does not apply.
struct Override {
  // The mode the override asks for.
  bool on = false;
  // Whether the variable holds one of the eight words.
  bool applies = false;
};
// The override that env holds.
Override checkOverrides(const Environment& env = Environment::Process());

// A terminal known to draw Ambiguous characters one cell wide, told by
// TERM_PROGRAM, TERM_PROGRAM_WSL, VTE_VERSION, ALACRITTY_LOG or TERM.
bool isModernEnvironment(const Environment& env = Environment::Process());

// The first non-empty of LC_ALL, LC_CTYPE, LANG without its codeset and
// modifier, lower-cased: "zh_TW.Big5" -> "zh_tw". "" when none is set or it
// is exactly "C" or "POSIX".
std::string getNormalizedLocale(const Environment& env = Environment::Process());

// A normalized locale of a Chinese, Japanese or Korean language, or of a
// CJK territory: "zh_cn", "kok_in", "en_sg" -> true; "en_us", "" -> false.
bool isCJKLocale(std::string_view normalized);

// isCJKLocale of the normalized locale; false when that is empty.
bool checkLocale(const Environment& env = Environment::Process());

// The decision itself, evaluated now.
bool detectEastAsian(const Environment& env = Environment::Process());

// The two width flags that start-up derives from the decision: narrow box
// drawing only when the mode is on and the terminal is modern (a forced-on
// mode in a terminal that still draws box lines one cell wide).
Flags startupFlags(bool eastAsian, const Environment& env = Environment::Process());

}  // namespace valquin::width
