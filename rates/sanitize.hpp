#pragma once
// Text that came from the network is shown on the user's terminal; control
// characters in it could move the cursor, rewrite the screen or worse
// (escape-sequence injection). Everything that prints such text passes it
// through here first.
//
//   NeutralizeControls("a\x1b[2Jb\r\n", true)  == "a\uFFFD[2Jb\r\n"
//   NeutralizeControls("a\x1b[2Jb\r\n", false) == "a\uFFFD[2Jb\uFFFD\n"

#include <string>
#include <string_view>

namespace valquin::rates {

// text with every C0 control but tab and line feed, DEL and every C1 control
// (U+0080 to U+009F, or a stray byte 0x80 to 0x9F that an 8-bit terminal
// would take for one) replaced by U+FFFD. With keepCrBeforeLf a carriage
// return directly before a line feed stays. Everything else, invalid UTF-8
// included, passes unchanged.
std::string NeutralizeControls(std::string_view text, bool keepCrBeforeLf);

}  // namespace valquin::rates
