// A wide table on a real terminal: tmux panes of 40, 60, 80 and 120 columns.
// With Fit.Terminal on, the terminal shows exactly the lines the table
// wrote, none folded; with it off, the same table is folded. The table is
// drawn by this test executable itself, run again inside the pane
// (FitTerminalChild), onto its terminal.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "table/table.hpp"
#include "testing/process.hpp"
#include "width/width.hpp"

namespace valquin::table {
namespace {

using Texts = std::vector<std::string>;

constexpr const char* kChildMode = "VALQUIN_FIT_TERMINAL_CHILD";  // "on" or "off"
constexpr const char* kChildDir = "VALQUIN_FIT_TERMINAL_DIR";     // where it leaves its copy

// Far wider than every pane: a long mixed Chinese and English column.
void drawWideTable(const WriterPtr& out, State fitTerminal) {
  Config cfg;
  cfg.Fit.Terminal = fitTerminal;
  Rendition look;
  look.Symbols = NewSymbols(1);
  Table t = NewTable(out);
  t.Options(WithRenderer(renderer::NewBlueprint(look)), WithConfig(cfg));
  t.Header(Texts{"code", "rate", "description"});
  (void)t.Append(Texts{"USD", "7.1234",
                       "US dollar 美元，全球储备货币，报价以每一百外币折合人民币计, quoted per 100 "
                       "units at the bank's counters in every province"});
  (void)t.Append(Texts{"JPY", "0.0472",
                       "Japanese yen 日元, a funding currency; 成交价以各地分行实际交易汇率为准, "
                       "see https://example.com/rates/jpy/latest for the history"});
  ASSERT_TRUE(t.Render());
}

// Run inside a tmux pane by the tests below: draws on its terminal, and
// leaves a copy of what it drew for them.
TEST(FitTerminalChild, DrawsOnItsTerminal) {
  const char* mode = getenv(kChildMode);
  const char* dir = getenv(kChildDir);
  if (mode == nullptr || dir == nullptr) GTEST_SKIP() << "run by the FitTerminal tests in tmux";
  const int tty = open("/dev/tty", O_WRONLY | O_CLOEXEC);
  ASSERT_GE(tty, 0);
  auto terminal = std::make_shared<DescriptorWriter>(tty);
  auto copy = std::make_shared<StringWriter>();
  // A fan-out answers for its first member: the terminal.
  drawWideTable(std::make_shared<MultiWriter>(std::vector<WriterPtr>{terminal, copy}),
                std::string_view(mode) == "on" ? State::On : State::Off);
  close(tty);
  std::ofstream(std::string(dir) + "/drawn") << copy->String();
}

std::string findOnPath(const std::string& name) {
  const char* path = getenv("PATH");
  std::istringstream dirs(path == nullptr ? "" : path);
  for (std::string dir; std::getline(dirs, dir, ':');) {
    const std::filesystem::path candidate = std::filesystem::path(dir.empty() ? "." : dir) / name;
    if (access(candidate.c_str(), X_OK) == 0) return candidate.string();
  }
  return "";
}

std::string shellWord(std::string_view text) {
  std::string out = "'";
  for (const char ch : text) out += ch == '\'' ? std::string("'\\''") : std::string(1, ch);
  return out + "'";
}

// One tmux server of its own, killed when the object goes, with one pane of
// the given size running a shell command; the command's exit status lands
// in a file, and the pane stays as the command left it.
class TmuxPane {
 public:
  TmuxPane(const std::string& tmux, const testing::TempDir& dir, int width, int height,
           const std::string& command)
      : tmux_(tmux), dir_(dir) {
    static int servers = 0;
    server_ = "valquin-fit-" + std::to_string(getpid()) + "-" + std::to_string(++servers);
    const std::string status = dir.path() + "/status";
    const std::string script = dir.write(
        "run.sh", command + "\necho $? >" + shellWord(status + ".part") + " && mv " +
                      shellWord(status + ".part") + " " + shellWord(status) + "\nexec sleep 600\n");
    const testing::ChildResult started =
        run({"set-option", "-g", "status", "off", ";", "new-session", "-d", "-x",
             std::to_string(width), "-y", std::to_string(height), "--", "/bin/sh", script});
    if (started.status != 0) throw std::runtime_error("tmux did not start: " + started.err);
  }
  ~TmuxPane() { run({"kill-server"}); }
  TmuxPane(const TmuxPane&) = delete;
  TmuxPane& operator=(const TmuxPane&) = delete;

  // The command's exit status, or -1 when it has not ended within 20 s.
  int wait() const {
    const std::string status = dir_.path() + "/status";
    for (int i = 0; i < 2000 && !std::filesystem::exists(status); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (!std::filesystem::exists(status)) return -1;
    return std::stoi(testing::readFile(status));
  }

  // The pane's rows, scrollback included, trailing blanks and blank rows at
  // the end dropped; joined: a row the terminal folded joined to the next.
  std::vector<std::string> rows(bool joined) const {
    std::vector<std::string> args = {"capture-pane", "-p", "-S", "-", "-E", "-"};
    if (joined) args.emplace_back("-J");
    std::istringstream text(run(args).out);
    std::vector<std::string> out;
    for (std::string line; std::getline(text, line);) {
      line.erase(line.find_last_not_of(' ') + 1);
      out.push_back(line);
    }
    while (!out.empty() && out.back().empty()) out.pop_back();
    return out;
  }

 private:
  testing::ChildResult run(const std::vector<std::string>& args) const {
    std::vector<std::string> argv = {tmux_, "-u", "-L", server_, "-f", "/dev/null"};
    argv.insert(argv.end(), args.begin(), args.end());
    testing::ChildOptions options;
    options.env = testing::environmentWith({"LC_ALL=C.UTF-8"}, {"TMUX", "TMUX_PANE"});
    return testing::runChild(argv, options);
  }

  std::string tmux_;
  const testing::TempDir& dir_;
  std::string server_;
};

std::vector<std::string> splitLines(std::string_view text) {
  std::vector<std::string> out;
  while (!text.empty()) {
    const std::size_t nl = text.find('\n');
    std::string line(text.substr(0, nl));
    line.erase(line.find_last_not_of(' ') + 1);
    out.push_back(line);
    if (nl == std::string_view::npos) break;
    text.remove_prefix(nl + 1);
  }
  return out;
}

std::string self() { return std::filesystem::read_symlink("/proc/self/exe").string(); }

// The child drawn in a pane `width` columns wide with Fit.Terminal on or off:
// what it drew, and the pane's rows as shown and joined.
struct OnTerminal {
  std::vector<std::string> drawn, shown, joined;
};

OnTerminal drawIn(const std::string& tmux, int width, bool fit) {
  testing::TempDir dir;
  // COLUMNS says otherwise: the terminal's own width is the one taken.
  const std::string command = std::string(kChildMode) + "=" + (fit ? "on" : "off") + " " +
                              kChildDir + "=" + shellWord(dir.path()) +
                              " COLUMNS=300 RUNEWIDTH_EASTASIAN=0 " + shellWord(self()) +
                              " --gtest_filter=FitTerminalChild.DrawsOnItsTerminal >" +
                              shellWord(dir.path() + "/log") + " 2>&1";
  TmuxPane pane(tmux, dir, width, 100, command);
  EXPECT_EQ(pane.wait(), 0) << testing::readFile(dir.path() + "/log");
  return {splitLines(testing::readFile(dir.path() + "/drawn")), pane.rows(false), pane.rows(true)};
}

TEST(FitTerminal, NoLineIsFoldedWithTheSettingOnAndTheSameTableIsWithout) {
  const std::string tmux = findOnPath("tmux");
  if (tmux.empty()) GTEST_SKIP() << "tmux is not installed (scripts/install-deps installs it)";
  for (const int width : {40, 60, 80, 120}) {
    SCOPED_TRACE("a pane of " + std::to_string(width) + " columns");
    const OnTerminal on = drawIn(tmux, width, true);
    ASSERT_GT(on.drawn.size(), 5u);
    for (const auto& line : on.drawn) EXPECT_EQ(width::Width(line), width) << line;
    // One row per line: the terminal folded none of them.
    EXPECT_EQ(on.shown, on.drawn);
    EXPECT_EQ(on.joined, on.drawn);

    const OnTerminal off = drawIn(tmux, width, false);
    EXPECT_GT(width::Width(off.drawn.front()), width);
    EXPECT_GT(off.shown.size(), off.drawn.size()) << "the terminal folds the unfitted lines";
    EXPECT_EQ(off.joined, off.drawn);
  }
}

}  // namespace
}  // namespace valquin::table
