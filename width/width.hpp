#pragma once
// Terminal display width of UTF-8 text.
//
//   Width("币种") == 4;  Width("\x1b[31mred\x1b[0m") == 3;  Width("e\u0301") == 1
//   Truncate("abcdef", 4, "...") == "a..."
//
// Measures are cached and safe to call from several threads. The East Asian
// mode (ambiguous characters two cells wide) is decided once from the
// environment before first use; see width/east_asian.hpp.

#include <initializer_list>
#include <string>
#include <string_view>

namespace valquin::width {

// Display width in terminal cells, 0 or more.
int Width(std::string_view text);

// The longest leading part of text that, with the suffix, fits in maxWidth
// cells; escape sequences are kept whole and closed with the reset sequence.
std::string Truncate(std::string_view text, int maxWidth);
std::string Truncate(std::string_view text, int maxWidth, std::string_view suffix);
// Several suffixes are joined into one.
template <class... Suffixes>
  requires(sizeof...(Suffixes) >= 2 && (std::is_convertible_v<const Suffixes&, std::string_view> && ...))
std::string Truncate(std::string_view text, int maxWidth, const Suffixes&... suffixes) {
  std::string joined;
  (joined.append(std::string_view(suffixes)), ...);
  return Truncate(text, maxWidth, std::string_view(joined));
}

// Width of a tab in cells (1 to 32, 8 when nothing says otherwise), detected
// once per process on first use.
int TabWidth();

}  // namespace valquin::width
