#include "app/run.hpp"

#include <csignal>
#include <cstdlib>
#include <exception>
#include <iostream>
#include <new>
#include <vector>

#include "app/command_line.hpp"
#include "app/logger.hpp"
#include "rates/endpoint.hpp"
#include "rates/sanitize.hpp"
#include "sheet/sheet.hpp"
#include "width/width.hpp"

namespace valquin::app {

void AuthorInformation(std::ostream& out) {
  const std::string rule(40, '-');
  out << "welcome to our website " << rates::kAuthorWebsite << "\n"
      << rule << "\n"
      << "软件名称：Valquin\n"
      << "腾讯扣扣：" << rates::kAuthorMessengerNumber << "\n"
      << "电子邮箱：" << rates::kAuthorEmail << "\n"
      << rule << "\n";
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
    err << FailureLine({std::move(cause)}, std::time(nullptr)) << std::flush;
  } catch (...) {
    // Nothing is left to report with.
  }
  return 0;
}

int Run(std::span<const std::string> args, std::ostream& out, std::ostream& err,
        rates::ClientSettings client) {
  const auto line = ParseCommandLine(args);
  if (!line) {
    err << line.error().text << std::flush;
    return line.error().status;
  }
  rates::SetUpClient(std::move(client));
  if (line->author) {
    AuthorInformation(out);
    out.flush();
    return 0;
  }
  const auto records = rates::GetLatest();
  if (!records) {
    err << FailureLine(records.error(), std::time(nullptr)) << std::flush;
    return 0;
  }
  sheet::PrintTable(*records, out);
  out.flush();
  return 0;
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
        std::signal(SIGPIPE, SIG_IGN);
        const std::vector<std::string> args(argv, argv + argc);
        return Run(args, std::cout, std::cerr, std::move(client));
      },
      std::cerr);
}

}  // namespace valquin::app
