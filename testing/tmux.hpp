#pragma once
// A real terminal for tests: a command run in a tmux pane of a chosen size
// and environment, on a tmux server of its own, and the pane read back as
// the terminal laid it out.
//
//   VALQUIN_SKIP_WITHOUT_TMUX();
//   TmuxSession tmux(quoteForShell(program) + " --flag", {.width = 40, .height = 10});
//   ASSERT_EQ(tmux.waitForExit(), 0);
//   EXPECT_EQ(tmux.lines(), (std::vector<std::string>{"first line", "second"}));
//   EXPECT_EQ(tmux.cursorX(), 0);
//
// Each session starts its own server (tmux -S <a socket in the session's
// scratch directory> -f /dev/null), so tests running in parallel never
// share a terminal, and the server is killed and its socket removed when
// the session object goes, however the test ends. The status line is off: the pane is the whole
// window, width x height cells.
//
// The command is a shell command line (sh), so it may hold pipes,
// redirections, `setsid`, or a background job of a shell with job control
// (`sh -c 'set -m; ... & wait $!' 2>/dev/null`, the notices of that shell
// sent elsewhere). When it ends, its exit status
// is written to a file that waitForExit() looks for, and the pane stays
// open with the screen and the cursor as the command left them (tmux's own
// remain-on-exit would write a line into the pane and scroll it). The
// command must not `exec` away its shell.
//
// tmux draws by its own width rules (tmux 3.3a takes them from the C
// library in a UTF-8 locale it picks itself), whatever the environment says.

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "testing/process.hpp"

namespace valquin::testing {

// The path of an executable found on PATH, or "" when there is none.
inline std::string findOnPath(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::istringstream dirs(path == nullptr ? "" : path);
  for (std::string dir; std::getline(dirs, dir, ':');) {
    const std::filesystem::path candidate = std::filesystem::path(dir.empty() ? "." : dir) / name;
    if (access(candidate.c_str(), X_OK) == 0) return candidate.string();
  }
  return "";
}

// text as one word of a shell command line.
inline std::string quoteForShell(std::string_view text) {
  std::string quoted = "'";
  for (const char ch : text) {
    if (ch == '\'')
      quoted += "'\\''";
    else
      quoted += ch;
  }
  return quoted + "'";
}

// Skips the running test, saying why, when tmux is not installed.
#define VALQUIN_SKIP_WITHOUT_TMUX()                                               \
  do {                                                                            \
    if (::valquin::testing::findOnPath("tmux").empty())                           \
      GTEST_SKIP() << "tmux is not installed (scripts/install-deps installs it)"; \
  } while (false)

struct TmuxOptions {
  int width = 80;   // cells
  int height = 24;  // rows
  // "NAME=value" entries over the test's own environment, and names taken
  // out of it, for the server and so for the command. LC_ALL is C.UTF-8
  // unless set here; TMUX and TMUX_PANE of a tmux the tests run in are
  // always taken out.
  std::vector<std::string> set;
  std::vector<std::string> unset;
  std::string term = "screen";  // TERM in the pane (tmux's default-terminal)
};

inline constexpr std::chrono::milliseconds kTmuxWait{20000};

class TmuxSession {
 public:
  // Starts the server and the command in a detached session; throws
  // std::runtime_error when tmux is missing or cannot start it.
  explicit TmuxSession(const std::string& command, const TmuxOptions& options = {})
      : tmux_(findOnPath("tmux")) {
    if (tmux_.empty()) throw std::runtime_error("tmux is not installed");
    std::vector<std::string> set = options.set;
    if (std::none_of(set.begin(), set.end(),
                     [](const std::string& entry) { return entry.starts_with("LC_ALL="); }))
      set.push_back("LC_ALL=C.UTF-8");
    std::vector<std::string> unset = options.unset;
    unset.insert(unset.end(), {"TMUX", "TMUX_PANE"});
    env_ = environmentWith(set, unset);
    const std::string script =
        dir_.write("command.sh", command + "\necho $? >" + quoteForShell(statusPath() + ".part") +
                                     " && mv " + quoteForShell(statusPath() + ".part") + " " +
                                     quoteForShell(statusPath()) + "\nexec sleep infinity\n");
    const ChildResult started =
        run({"set-option", "-g", "status", "off", ";", "set-option", "-g", "default-terminal",
             options.term, ";", "new-session", "-d", "-x", std::to_string(options.width), "-y",
             std::to_string(options.height), "--", "/bin/sh", script});
    if (started.status != 0) {
      kill();
      throw std::runtime_error("tmux could not start the session: " + started.err);
    }
  }
  ~TmuxSession() {
    try {
      kill();
    } catch (const std::exception&) {
      // The server ends with its last session anyway once the test process is gone.
    }
  }
  TmuxSession(const TmuxSession&) = delete;
  TmuxSession& operator=(const TmuxSession&) = delete;

  // The command's exit status once it has ended, or nullopt when it has not
  // ended within limit.
  std::optional<int> waitForExit(std::chrono::milliseconds limit = kTmuxWait) const {
    if (!waitUntil([&] { return std::filesystem::exists(statusPath()); }, limit))
      return std::nullopt;
    return std::stoi(readFile(statusPath()));
  }

  // Asks done() every few milliseconds until it gives true (then true) or
  // limit has passed (then false).
  bool waitUntil(const std::function<bool()>& done,
                 std::chrono::milliseconds limit = kTmuxWait) const {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
      if (done()) return true;
      if (std::chrono::steady_clock::now() >= deadline) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }

  // Waits until the pane shows text somewhere.
  bool waitForText(std::string_view text, std::chrono::milliseconds limit = kTmuxWait) const {
    return waitUntil([&] { return capture().find(text) != std::string::npos; }, limit);
  }

  // The visible pane, one line per row, each ended by "\n", without the
  // blanks at the ends of rows (capture-pane -p).
  std::string capture() const { return tmuxOut({"capture-pane", "-p"}); }
  // The same with the escape sequences of colours and attributes
  // (capture-pane -p -e).
  std::string captureWithAttributes() const { return tmuxOut({"capture-pane", "-p", "-e"}); }
  // The rows of capture(), without the empty rows under the last text.
  std::vector<std::string> lines() const {
    std::vector<std::string> rows;
    std::istringstream in(capture());
    for (std::string row; std::getline(in, row);) rows.push_back(row);
    while (!rows.empty() && rows.back().empty()) rows.pop_back();
    return rows;
  }

  // A tmux format expanded for the pane, e.g. "#{pane_width}".
  std::string display(const std::string& format) const {
    std::string out = tmuxOut({"display-message", "-p", format});
    if (!out.empty() && out.back() == '\n') out.pop_back();
    return out;
  }
  // The cursor's cell, counted from 0.
  int cursorX() const { return std::stoi(display("#{cursor_x}")); }
  int cursorY() const { return std::stoi(display("#{cursor_y}")); }

  // Keys as tmux names them ("Enter", "C-c", "Up"), typed in order.
  void sendKeys(const std::vector<std::string>& keys) const {
    std::vector<std::string> args = {"send-keys"};
    args.insert(args.end(), keys.begin(), keys.end());
    tmuxOut(args);
  }
  // Text typed as it is, byte for byte.
  void sendText(const std::string& text) const { tmuxOut({"send-keys", "-l", text}); }

  // Any tmux command on this session's server.
  ChildResult run(std::vector<std::string> args) const {
    args.insert(args.begin(), {tmux_, "-u", "-S", dir_.path() + "/tmux.sock", "-f", "/dev/null"});
    ChildOptions options;
    options.env = env_;
    return runChild(args, options);
  }

  // A scratch directory that goes with the session.
  const std::string& dir() const { return dir_.path(); }

 private:
  std::string statusPath() const { return dir_.path() + "/status"; }

  std::string tmuxOut(const std::vector<std::string>& args) const {
    const ChildResult result = run(args);
    if (result.status != 0)
      throw std::runtime_error("tmux " + args.front() + " failed: " + result.err);
    return result.out;
  }

  void kill() const { run({"kill-server"}); }

  std::string tmux_;
  std::vector<std::string> env_;
  TempDir dir_;
};

}  // namespace valquin::testing
