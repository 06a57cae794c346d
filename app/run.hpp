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
//   Every way but a malformed command line ends with status 0; so does a
//   failure thrown from anywhere in the run, reported as a failure line.

#include <cstddef>
#include <ctime>
#include <functional>
#include <ostream>
#include <span>
#include <string>

#include "rates/client.hpp"
#include "rates/error.hpp"

namespace valquin::app {

// Runs the program with args (args[0] = the program path) and returns the
// exit status. Output errors are ignored.
int Run(std::span<const std::string> args, std::ostream& out, std::ostream& err,
        rates::ClientSettings client);

// The process entry both executables share: Run on the real streams, with
// SIGPIPE ignored so that a closed pipe only loses output, and with
// SSLKEYLOGFILE removed from the environment before libcurl can read it (the
// tool never writes its session secrets anywhere).
int Main(int argc, char** argv, rates::ClientSettings client);

// program's status; or, when it throws, its failure line on err and 0.
//   ReportingFailures([] -> int { throw std::bad_alloc(); }, std::cerr)
//   // "2025/11/04 09:30:02 获取工商银行牌价错误：out of memory\r\n", 0
int ReportingFailures(const std::function<int()>& program, std::ostream& err);

// Six lines: the maker's web site, a rule, the name, messenger, e-mail, a rule.
void AuthorInformation(std::ostream& out);

// A failure line is always shorter than this many bytes.
inline constexpr std::size_t kMaxFailureLineBytes = 4096;

// The failure report for error, as logged at when. The error's text is cut
// (see rates::CutQuote) where its neutralised form would make the line
// kMaxFailureLineBytes or longer.
std::string FailureLine(const rates::Error& error, std::time_t when);

}  // namespace valquin::app
