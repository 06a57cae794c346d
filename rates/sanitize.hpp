#pragma once
// Text that came from the network is shown on the user's terminal; control
// characters in it could move the cursor, rewrite the screen or worse
// (escape-sequence injection), and bidirectional-text controls would let a
// terminal that shapes bidi text reorder what the user reads (721.59 shown
// as 95.127). Everything that prints such text passes it through here first.
//
//   NeutralizeControls("a\x1b[2Jb\r\n", true)  == "a\uFFFD[2Jb\r\n"
//   NeutralizeControls("a\x1b[2Jb\r\n", false) == "a\uFFFD[2Jb\uFFFD\n"
//   NeutralizeControls("\u202E95.127", false)  == "\uFFFD95.127"
//
// An error that quotes the service's answer quotes a bounded part of it:
//
//   CutQuote(std::string(3000, 'x')) == std::string(2048, 'x') + "… (952 more bytes)"

#include <cstddef>
#include <string>
#include <string_view>

namespace valquin::rates {

// text with every C0 control but tab and line feed, DEL, every C1 control
// (U+0080 to U+009F, or a stray byte 0x80 to 0x9F that an 8-bit terminal
// would take for one), every bidirectional-text control (U+061C, U+200E,
// U+200F, U+202A to U+202E, U+2066 to U+2069) and every byte that starts no
// valid UTF-8 sequence replaced by U+FFFD: width::Neutralize keeping no
// escape sequence, so the bank's text never colours the terminal. With
// keepCrBeforeLf a carriage return directly before a line feed stays.
std::string NeutralizeControls(std::string_view text, bool keepCrBeforeLf);

// The most bytes of the service's answer (or of a token or value from it)
// that an error text quotes.
inline constexpr std::size_t kMaxQuoteBytes = 2048;

// text itself when it holds at most limit bytes; otherwise its longest
// prefix of at most limit bytes that splits no well-formed UTF-8 sequence,
// followed by "… (N more bytes)", N being the bytes left out.
std::string CutQuote(std::string_view text, std::size_t limit = kMaxQuoteBytes);

}  // namespace valquin::rates
