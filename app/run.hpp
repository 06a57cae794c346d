#pragma once
// The program: start-up, then one of two things.
//
//   1. parse the command line (a malformed one or a help request ends here:
//      the message and the usage listing on err, status 2 or 0);
//   2. set up the rate client (its roots are only indexed when a request is
//      made, so -author never pays for them);
//   3. -author: the author block on out;
//      otherwise: fetch the latest quotations and print the rate sheet on
//      out, or, when the fetch fails, one dated line on err:
//        "2025/11/04 09:30:02 获取工商银行牌价错误：<error>\r\n"
//      Control characters that came from the network are neutralised there,
//      and the line stays under kMaxFailureLineBytes whatever the error holds.
//   4. the status: 0, also for a failed fetch and for a failure thrown from
//      anywhere in the run (reported as a failure line); 2 for a malformed
//      command line; 1 when the author block or the sheet could not be
//      written, after one dated line on err:
//        "2025/11/04 09:30:02 写入标准输出错误：No space left on device\r\n"
//      and 141, quietly, when the reader of out closed it (the status of a
//      process SIGPIPE ended, which is what the tool becomes there).

#include <cstddef>
#include <ctime>
#include <functional>
#include <ostream>
#include <span>
#include <string>

#include "rates/client.hpp"
#include "rates/error.hpp"
#include "table/types/error.hpp"

namespace valquin::app {

// Runs the program with args (args[0] = the program path) and returns the
// exit status. Errors writing to err are ignored; there is nowhere left to
// report them.
int Run(std::span<const std::string> args, std::ostream& out, std::ostream& err,
        rates::ClientSettings client);

// The process entry both executables share: Run on the real streams, with
// SSLKEYLOGFILE removed from the environment before libcurl can read it (the
// tool never writes its session secrets anywhere). SIGPIPE is ignored only
// while the rates are fetched; writing to a closed pipe afterwards ends the
// process by SIGPIPE.
int Main(int argc, char** argv, rates::ClientSettings client);

// program's status; or, when it throws, its failure line on err and 0.
//   ReportingFailures([] -> int { throw std::bad_alloc(); }, std::cerr)
//   // "2025/11/04 09:30:02 获取工商银行牌价错误：out of memory\r\n", 0
int ReportingFailures(const std::function<int()>& program, std::ostream& err);

// Six lines: the maker's web site, a rule, the name, messenger, e-mail, a
// rule; written and flushed, or the write's failure ("write failed: No space
// left on device").
table::Status AuthorInformation(std::ostream& out);

// The exit status of a tool whose reader closed standard output, as a shell
// shows a process that SIGPIPE ended.
inline constexpr int kClosedPipeStatus = 141;

// The report of a lost sheet or author block, as logged at when: the
// system's text for the failure (error's innermost cause), ended like the
// failure line.
//   OutputFailureLine(Error("write failed", Error("No space left on device")), t)
//   == "2025/11/04 09:30:02 写入标准输出错误：No space left on device\r\n"
std::string OutputFailureLine(const table::Error& error, std::time_t when);

// A failure line is always shorter than this many bytes.
inline constexpr std::size_t kMaxFailureLineBytes = 4096;

// The failure report for error, as logged at when. The error's text is cut
// (see rates::CutQuote) where its neutralised form would make the line
// kMaxFailureLineBytes or longer.
std::string FailureLine(const rates::Error& error, std::time_t when);

}  // namespace valquin::app
