#pragma once
// Terminal display width of UTF-8 text.
//
//   Width("币种") == 4;  Width("\x1b[31mred\x1b[0m") == 3;  Width("e\u0301") == 1
//   Truncate("abcdef", 4, "...") == "a..."
//
// Each code point counts alone by default (ClusterMode::CodePoints): 0 for
// controls, combining and format marks, 2 for wide and fullwidth East Asian
// characters and emoji, 1 or 2 for Ambiguous ones by the East Asian flag, 1
// otherwise. A byte that is not valid UTF-8 counts 1. Escape sequences count
// nothing. The other modes count some grapheme clusters as one emoji or
// syllable and never cut one (width/cluster.hpp).
//
// Measures of texts that cost more to walk than to look up (not ASCII, 32
// to 1024 bytes) are cached, each from its second measure on, in one cache
// for the process of at most 8192 texts and 2 MiB, its bookkeeping
// included; a longer text is measured every time and never kept.
// Safe to call from several threads.
// The flags are decided from the environment before first use (see
// width/east_asian.hpp) unless a program sets them (SetFlags). This header
// brings in what a program calls: the measure, the cut, the tab width, the
// grapheme clusters, the modes and the flags.

#include <string>
#include <string_view>
#include <type_traits>

#include "width/cluster.hpp"
#include "width/flags.hpp"

namespace valquin::width {

// Sets up the process-wide state (flags, escape pattern, width cache) now
// rather than on the first measure. Optional; a program may call it first
// thing in main so that the environment is read before anything else runs.
void Init();

// Display width in terminal cells, 0 or more, under the rules in force.
int Width(std::string_view text);
// Display width in terminal cells, 0 or more, under the given rules.
int Width(std::string_view text, const Rules& rules);

// The longest leading part of text that, with the suffix, fits in maxWidth
// cells; escape sequences are kept whole and closed with the reset sequence
// ESC "[0m". A text that fits is kept whole and gains the suffix only when
// both fit; a negative maxWidth gives "".
//
//   Truncate("币种", 3) == "币";  Truncate("abc", 10, "...") == "abc...";
//   Truncate("abc", 4, "...") == "abc";  Truncate("\x1b[31mabcdef", 3) == "\x1b[31mabc\x1b[0m"
std::string Truncate(std::string_view text, int maxWidth);
// The same, ending a text that is cut with suffix.
std::string Truncate(std::string_view text, int maxWidth, std::string_view suffix);
// The same, under the given rules.
std::string Truncate(std::string_view text, int maxWidth, std::string_view suffix,
                     const Rules& rules);
// Several suffixes are joined into one.
template <class... Suffixes>
requires(sizeof...(Suffixes) >= 2 &&
         (std::is_convertible_v<const Suffixes&, std::string_view> && ...)) std::string
    Truncate(std::string_view text, int maxWidth, const Suffixes&... suffixes) {
  std::string joined;
  (joined.append(std::string_view(suffixes)), ...);
  return Truncate(text, maxWidth, std::string_view(joined));
}

// Width of a tab in cells (1 to 32, 8 when nothing says otherwise), detected
// once per process on first use from TABWIDTH, TS, VIM_TABSTOP, the nearest
// ".editorconfig", the kind of project in the working directory and TERM.
int TabWidth();

}  // namespace valquin::width
