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
//      Control characters that came from the network are neutralised there.
//   Every way but a malformed command line ends with status 0.

#include <ctime>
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
// SIGPIPE ignored so that a closed pipe only loses output.
int Main(int argc, char** argv, rates::ClientSettings client);

// Six lines: the maker's web site, a rule, the name, messenger, e-mail, a rule.
void AuthorInformation(std::ostream& out);

// The failure report for error, as logged at when.
std::string FailureLine(const rates::Error& error, std::time_t when);

}  // namespace valquin::app
