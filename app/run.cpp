#include "app/run.hpp"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <iostream>
#include <new>
#include <vector>

#include "app/command_line.hpp"
#include "app/logger.hpp"
#include "rates/endpoint.hpp"
#include "rates/sanitize.hpp"
#include "sheet/sheet.hpp"
#include "table/types/writer.hpp"
#include "width/width.hpp"

namespace valquin::app {
namespace {

// The innermost cause of a failure: the system's own text ("No space left on
// device") when the system gave one.
const table::Error& rootCause(const table::Error& error) {
  const table::Error* root = &error;
  while (root->Cause() != nullptr) root = root->Cause();
  return *root;
}

// SIGPIPE ignored while the rate client talks to the service (a peer that
// hangs up mid-exchange must fail the request, not end the process) and
// while a report goes to standard error. Outside these the process keeps the
// disposition it started with, so that standard output closed by its reader
// ends the tool as it ends any other program.
class IgnoringBrokenPipes {
 public:
  IgnoringBrokenPipes() : before_(std::signal(SIGPIPE, SIG_IGN)) {}
  ~IgnoringBrokenPipes() {
    if (before_ != SIG_ERR) std::signal(SIGPIPE, before_);
  }
  IgnoringBrokenPipes(const IgnoringBrokenPipes&) = delete;
  IgnoringBrokenPipes& operator=(const IgnoringBrokenPipes&) = delete;

 private:
  void (*before_)(int);
};

// A report on err: whatever becomes of err, the status stays the one the
// report goes with, so a reader that closed err only loses the line.
void report(std::ostream& err, std::string_view line) {
  IgnoringBrokenPipes whileReporting;
  err << line << std::flush;
}

// The status for what became of standard output: 0 when everything was
// written; when the reader closed it (seen as EPIPE where SIGPIPE was ignored
// or blocked before the tool started), that of a process SIGPIPE ended,
// quietly; otherwise 1, after the dated line on err.
int outputStatus(const table::Status& written, std::ostream& err) {
  if (written) return 0;
  if (rootCause(written.error()).Message() == std::strerror(EPIPE)) return kClosedPipeStatus;
  report(err, OutputFailureLine(written.error(), std::time(nullptr)));
  return 1;
}

}  // namespace

table::Status AuthorInformation(std::ostream& out) {
  const std::string rule(40, '-');
  std::string block = "welcome to our website ";
  block.append(rates::kAuthorWebsite).append("\n");
  block.append(rule).append("\n");
  block.append("软件名称：Valquin\n");
  block.append("腾讯扣扣：").append(rates::kAuthorMessengerNumber).append("\n");
  block.append("电子邮箱：").append(rates::kAuthorEmail).append("\n");
  block.append(rule).append("\n");
  table::OstreamWriter writer(out);
  if (auto written = writer.Write(block); !written) return std::unexpected(written.error());
  return writer.Flush();
}

std::string OutputFailureLine(const table::Error& error, std::time_t when) {
  static constexpr std::string_view kLeadIn = "写入标准输出错误：", kEnd = "\r\n";
  // The system's text, never a caller's: it holds no control to neutralise.
  return LogLine(std::string(kLeadIn) + rootCause(error).Message() + std::string(kEnd), when);
}

std::string FailureLine(const rates::Error& error, std::time_t when) {
  static constexpr std::string_view kLeadIn = "获取工商银行牌价错误：", kEnd = "\r\n";
  // Room for the cut marker, "… (N more bytes)", whatever N is.
  static constexpr std::size_t kMarkerRoom = 40;
  // The error may quote the service's raw answer: it must not reach the
  // terminal with its control characters intact. Each of those grows to a
  // three-byte U+FFFD, so a quote already cut can still outgrow a line.
  std::string message = rates::NeutralizeControls(error.message, true);
  const std::size_t fixed = DatePrefix(when).size() + kLeadIn.size() + kEnd.size();
  if (fixed + message.size() >= kMaxFailureLineBytes) {
    message = rates::CutQuote(message, kMaxFailureLineBytes - 1 - fixed - kMarkerRoom);
  }
  return LogLine(std::string(kLeadIn) + message + std::string(kEnd), when);
}

int ReportingFailures(const std::function<int()>& program, std::ostream& err) {
  std::string cause;
  try {
    return program();
  } catch (const std::bad_alloc&) {
    cause = "out of memory";
  } catch (const std::exception& e) {
    try {
      cause = e.what();
    } catch (...) {
      cause = "out of memory";
    }
  } catch (...) {
    cause = "unexpected failure";
  }
  try {
    report(err, FailureLine({std::move(cause)}, std::time(nullptr)));
  } catch (...) {
    // Nothing is left to report with.
  }
  return 0;
}

int Run(std::span<const std::string> args, std::ostream& out, std::ostream& err,
        rates::ClientSettings client) {
  const auto line = ParseCommandLine(args);
  if (!line) {
    report(err, line.error().text);
    return line.error().status;
  }
  rates::SetUpClient(std::move(client));
  if (line->author) return outputStatus(AuthorInformation(out), err);
  const auto records = [] {
    IgnoringBrokenPipes duringTheTransfer;
    return rates::GetLatest();
  }();
  if (!records) {
    report(err, FailureLine(records.error(), std::time(nullptr)));
    return 0;
  }
  return outputStatus(sheet::PrintTable(*records, out), err);
}

int Main(int argc, char** argv, rates::ClientSettings client) {
  // libcurl would append every session's secrets to the file it names. Still
  // one thread here, so changing the environment is safe.
  unsetenv("SSLKEYLOGFILE");
  return ReportingFailures(
      [&] {
        // The East Asian width mode is settled from the environment before
        // any of the tool's own work, so every later measure sees the same flags.
        width::Init();
        const std::vector<std::string> args(argv, argv + argc);
        return Run(args, std::cout, std::cerr, std::move(client));
      },
      std::cerr);
}

}  // namespace valquin::app
