#pragma once
// Grapheme clusters and how the width library counts them.
//
//   Graphemes("e\u0301🇨🇳") == {"e\u0301", "🇨🇳"}
//   SetClusterMode(ClusterMode::Graphemes);  Width("🇨🇳") == 2

#include <string_view>
#include <vector>

#include "width/flags.hpp"

namespace valquin::width {

// How Width, Truncate and the table's cuts count a text.
enum class ClusterMode {
  CodePoints,  // each code point alone (the default)
  Graphemes,   // emoji and Hangul jamo clusters as the clustering terminals draw them
  Terminal,    // such clusters measured in the controlling terminal
};

// Sets the mode for the whole process, from any thread at any time.
void SetClusterMode(ClusterMode mode);
// The mode in force: at start from VALQUIN_WIDTH_CLUSTERS ("codepoints",
// "graphemes", "terminal", any letter case), CodePoints otherwise.
ClusterMode CurrentClusterMode();

// Sets both width flags for the whole process, from any thread at any time,
// over what the environment decided.
void SetFlags(Flags flags);

// The extended grapheme clusters of text, in order; an escape sequence is a
// piece of its own, and so is each byte that starts no valid UTF-8 sequence.
std::vector<std::string_view> Graphemes(std::string_view text);

}  // namespace valquin::width
