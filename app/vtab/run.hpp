#pragma once
// vtab's run: each input read whole (or streamed) and drawn as one table.
//
//   1. the command line (options.hpp): a malformed one ends here, status 2;
//   2. for each FILE in order (none: standard input): open it, pick its
//      format (--from, else its extension, else its first byte), read its
//      records and draw them:
//        batch     every record read first, then the table drawn: nothing
//                  of an input with a bad record is drawn;
//        --stream  the first --sample records read and drawn with the
//                  widths they give, then each later record drawn as it is
//                  read; a bad record closes the table drawn so far;
//      a blank line between two drawn tables;
//   3. the status: 0, or 1 when an input could not be read or drawn
//      ("vtab: FILE:LINE: message" on err for each), or when the output
//      failed ("vtab: No space left on device"); a pipe closed by its
//      reader ends the run quietly with 141.

#include <ostream>
#include <span>
#include <string>

#include "app/vtab/options.hpp"
#include "app/vtab/output.hpp"

namespace valquin::vtab {

// Runs vtab with args (args[0] the program's name): tables, help and lists
// to out, messages to err; gives the exit status.
int Run(std::span<const std::string> args, OutputWriter& out, std::ostream& err);

// The exit status of a pipe closed by its reader, as a shell shows a
// process that SIGPIPE ended.
inline constexpr int kClosedPipeStatus = 141;

}  // namespace valquin::vtab
