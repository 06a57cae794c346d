#include "app/run.hpp"

#include <csignal>
#include <iostream>
#include <vector>

#include "app/command_line.hpp"
#include "app/logger.hpp"
#include "app/print_sheet_internal.hpp"
#include "rates/endpoint.hpp"
#include "rates/sanitize.hpp"
#include "width/width.hpp"

namespace valquin::app {

void AuthorInformation(std::ostream& out) {
  const std::string rule(40, '-');
  out << "welcome to our website " << rates::authorWebsite << "\n"
      << rule << "\n"
      << "软件名称：Valquin\n"
      << "腾讯扣扣：" << rates::authorMessengerNumber << "\n"
      << "电子邮箱：" << rates::authorEmail << "\n"
      << rule << "\n";
}

std::string FailureLine(const rates::Error& error, std::time_t when) {
  // The error may quote the service's raw answer: it must not reach the
  // terminal with its control characters intact.
  return LogLine("获取工商银行牌价错误：" + rates::NeutralizeControls(error.message, true) + "\r\n", when);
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
  printSheet(*records, out);
  out.flush();
  return 0;
}

int Main(int argc, char** argv, rates::ClientSettings client) {
  // The East Asian width mode is settled from the environment before any of
  // the tool's own work, so every later measure sees the same flags.
  width::Init();
  std::signal(SIGPIPE, SIG_IGN);
  const std::vector<std::string> args(argv, argv + argc);
  return Run(args, std::cout, std::cerr, std::move(client));
}

}  // namespace valquin::app
