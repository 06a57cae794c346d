// The terminal probe against real and pretend terminals. In tmux its answers
// must be the widths tmux itself draws, with nothing of the probes left on
// the screen or in the input. On pseudo-terminals this test plays the
// terminal, to give the answers (and the silences) no real terminal gives on
// demand. The program asking is width/probe/terminal_answers.cpp.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <map>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "testing/process.hpp"
#include "testing/tmux.hpp"

namespace valquin::width {
namespace {

using namespace ::valquin::testing;

const std::string kAnswers = VALQUIN_TERMINAL_ANSWERS;

// The texts the program asks about, by the names it prints, after two it
// must never show the terminal: an escape sequence, and an emoji followed by
// a zero width joiner.
const std::vector<std::string> kRefused = {"escape", "zwj-at-end"};
const std::vector<std::string> kNames = {
    "flag-cn",      "thumbs-medium",     "heart-vs16", "warning-vs16", "family",  "keycap-1",
    "rainbow-flag", "technologist-dark", "england",    "hangul-jamo",  "e-acute", "middle-dot",
    "box"};

std::vector<std::string> splitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The program's lines when its terminal cannot be asked, ended by the
// --settings line.
std::vector<std::string> unanswered(const std::string& settings) {
  std::vector<std::string> lines;
  lines.reserve(kRefused.size() + kNames.size() + 2);
  for (const std::string& name : kRefused) lines.push_back(name + "=none");
  for (const std::string& name : kNames) lines.push_back(name + "=none");
  lines.insert(lines.end(), {"flags=none", "settings=" + settings});
  return lines;
}

std::size_t occurrences(std::string_view text, std::string_view part) {
  std::size_t n = 0;
  for (std::size_t at = text.find(part); at != std::string_view::npos; at = text.find(part, at + 1))
    ++n;
  return n;
}

// --- In tmux ---------------------------------------------------------------

class TerminalProbeInTmux : public ::testing::Test {
 protected:
  void SetUp() override { VALQUIN_SKIP_WITHOUT_TMUX(); }

  // The cells tmux gives a text: where the cursor stands after the text is
  // printed at the start of a fresh pane.
  static int drawnWidth(const std::string& name) {
    TmuxSession tmux(quoteForShell(kAnswers) + " --print " + name);
    EXPECT_EQ(tmux.waitForExit(), 0);
    EXPECT_EQ(tmux.cursorY(), 0);
    return tmux.cursorX();
  }
};

// What tmux 3.3a draws, in the order of the names: 2, 4, 1, 1, 2, 1, 1, 4,
// 2, 2, 1, 1 and 1 cells (so the flags are off).
TEST_F(TerminalProbeInTmux, AnswersAreWhatTmuxDrawsAndTheLineStaysAsItWas) {
  TmuxSession tmux(quoteForShell(kAnswers) + " --before 'before:' --settings");
  ASSERT_EQ(tmux.waitForExit(), 0);
  // The text before the cursor stays, and nothing of the probes follows it.
  std::vector<std::string> want = {"before:"};
  for (const std::string& name : kRefused) want.push_back(name + "=none");
  std::map<std::string, int> drawn;
  for (const std::string& name : kNames) {
    drawn[name] = drawnWidth(name);
    want.push_back(name + "=" + std::to_string(drawn[name]));
  }
  const bool eastAsian = drawn["middle-dot"] == 2;
  want.push_back("flags=" + std::to_string(eastAsian) +
                 std::to_string(eastAsian && drawn["box"] == 1));
  want.push_back("settings=kept");
  EXPECT_EQ(tmux.lines(), want);
}

// A line typed before the probes is read by the program afterwards, whole,
// and shown once: when it was typed, not again when it is given back.
TEST_F(TerminalProbeInTmux, InputTypedAheadIsReadWholeAndShownOnce) {
  TmuxSession tmux(quoteForShell(kAnswers) + " --wait-input --read-line");
  tmux.sendText("typed ahead");
  tmux.sendKeys({"Enter"});
  ASSERT_EQ(tmux.waitForExit(), 0);
  const std::vector<std::string> lines = tmux.lines();
  ASSERT_EQ(lines.size(), 2 + kRefused.size() + kNames.size() + 1 + 1);
  EXPECT_EQ(lines[0], "typed ahead");
  EXPECT_EQ(lines[1], "");
  // The input waiting did not keep the probes from running.
  for (std::size_t i = 0; i < kNames.size(); ++i)
    EXPECT_NE(lines[2 + kRefused.size() + i], kNames[i] + "=none") << kNames[i];
  EXPECT_EQ(lines.back(), "read=typed ahead");
}

struct FailureCase {
  const char* name;
  std::string command;
  const char* settings;
};
void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }

class TerminalProbeFailureInTmux : public TerminalProbeInTmux,
                                   public ::testing::WithParamInterface<FailureCase> {};

TEST_P(TerminalProbeFailureInTmux, NothingIsAsked) {
  TmuxSession tmux(GetParam().command);
  // A background job stopped by SIGTTOU would never end.
  ASSERT_EQ(tmux.waitForExit(), 0) << tmux.capture();
  std::vector<std::string> want = unanswered(GetParam().settings);
  want.insert(want.begin(), "");
  EXPECT_EQ(tmux.lines(), want);
}

INSTANTIATE_TEST_SUITE_P(
    Paths, TerminalProbeFailureInTmux,
    ::testing::Values(
        FailureCase{"StandardOutputPiped", quoteForShell(kAnswers) + " --settings | cat", "kept"},
        // Standard output is still the pane, a terminal, but not the
        // process's controlling terminal: it has none.
        FailureCase{"NoControllingTerminal",
                    "setsid -w " + quoteForShell(kAnswers) + " --settings </dev/null", "no-tty"},
        // A shell with job control, whose notices go elsewhere.
        FailureCase{
            "BackgroundProcessGroup",
            "sh -c " +
                quoteForShell("set -m; " + quoteForShell(kAnswers) + " --settings & wait $!") +
                " 2>/dev/null",
            "kept"}),
    [](const ::testing::TestParamInfo<FailureCase>& p) { return p.param.name; });

// --- On a pseudo-terminal this test plays ------------------------------------

// What the pretend terminal does when asked where the cursor is (it keeps
// the cursor on row 1 and moves it one column for each character written).
enum class Reply {
  Position,   // it tells
  Never,      // it says nothing
  NextRow,    // the row below, after a text has been written: the text wrapped
  RightEdge,  // column 79 of 80, leaving no room
};

// The terminal side of the probe's conversation, byte by byte.
class PretendTerminal {
 public:
  PretendTerminal(Reply reply, std::string typed) : reply_(reply), typed_(std::move(typed)) {}

  // Takes what the program wrote; gives what the terminal sends back.
  std::string take(std::string_view bytes) {
    std::string back;
    for (const char ch : bytes) {
      if (!sequence_.empty() || ch == '\x1b') {
        sequence_ += ch;
        if (sequenceEnded()) {
          back += act();
          sequence_.clear();
        }
      } else if (ch == '\r') {
        col_ = 1;
      } else if (static_cast<unsigned char>(ch) >= 0x20 &&
                 (static_cast<unsigned char>(ch) & 0xC0) != 0x80) {
        ++col_;
        wrote_ = true;
      }
    }
    return back;
  }

 private:
  bool sequenceEnded() const {
    if (sequence_.size() < 2) return false;
    if (sequence_[1] != '[') return true;
    const auto last = static_cast<unsigned char>(sequence_.back());
    return sequence_.size() > 2 && last >= 0x40 && last <= 0x7E;
  }

  std::string act() {
    if (sequence_.ends_with('H')) {
      col_ = std::stoi(sequence_.substr(sequence_.find(';') + 1));
      wrote_ = false;
    }
    if (sequence_ != "\x1b[6n") return "";
    std::string back;
    back.swap(typed_);  // typed while the first question was on its way
    int row = 1, col = col_;
    if (reply_ == Reply::Never) return back;
    if (reply_ == Reply::NextRow && wrote_) row = 2;
    if (reply_ == Reply::RightEdge) col = 79;
    wrote_ = false;
    return back + "\x1b[" + std::to_string(row) + ";" + std::to_string(col) + "R";
  }

  Reply reply_;
  std::string typed_;
  std::string sequence_;
  int col_ = 1;
  bool wrote_ = false;
};

// A pseudo-terminal of 80 columns and 24 rows; this end is the terminal's.
class Pty {
 public:
  Pty() {
    master_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0)
      throw std::runtime_error("no pseudo-terminal");
    slave_ = ptsname(master_);
    const winsize size{.ws_row = 24, .ws_col = 80, .ws_xpixel = 0, .ws_ypixel = 0};
    ioctl(master_, TIOCSWINSZ, &size);
    fcntl(master_, F_SETFL, O_NONBLOCK);
  }
  ~Pty() { close(master_); }
  Pty(const Pty&) = delete;
  Pty& operator=(const Pty&) = delete;
  int master() const { return master_; }
  const std::string& slave() const { return slave_; }

 private:
  int master_ = -1;
  std::string slave_;
};

// Where the program's standard output goes.
enum class Output {
  Terminal,       // its controlling terminal, the pretend one
  Pipe,           // a pipe
  OtherTerminal,  // a terminal, but not its controlling one
};

struct PtyRun {
  std::string written;  // everything the program sent its controlling terminal
  std::vector<std::string> lines;
  int status = -1;
};

// Appends what fd holds now to into; false once it holds nothing more.
bool drain(int fd, std::string& into) {
  char buf[4096];
  for (;;) {
    const ssize_t n = read(fd, buf, sizeof buf);
    if (n > 0)
      into.append(buf, static_cast<std::size_t>(n));
    else
      return n < 0 && errno == EAGAIN;
  }
}

// Runs the program in a session of its own whose controlling terminal is a
// pseudo-terminal answered by a PretendTerminal. With typed bytes, the
// program reads a line at the end.
PtyRun runOnPty(Reply reply, Output output, const std::string& typed = "") {
  TempDir dir;
  const std::string report = dir.path() + "/report";
  Pty tty, other;
  int outPipe[2];
  if (pipe2(outPipe, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
  fcntl(outPipe[0], F_SETFL, O_NONBLOCK);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Opened after setsid: the pseudo-terminal becomes the session's
  // controlling terminal, the new process group its foreground.
  posix_spawn_file_actions_addopen(&actions, 0, tty.slave().c_str(), O_RDWR, 0);
  if (output == Output::Terminal) posix_spawn_file_actions_adddup2(&actions, 0, 1);
  if (output == Output::Pipe) posix_spawn_file_actions_adddup2(&actions, outPipe[1], 1);
  if (output == Output::OtherTerminal)
    posix_spawn_file_actions_addopen(&actions, 1, other.slave().c_str(), O_RDWR | O_NOCTTY, 0);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSID);
  std::vector<std::string> argv = {kAnswers, "--settings", "--out", report};
  if (!typed.empty()) argv.push_back("--read-line");
  std::vector<char*> args;
  args.reserve(argv.size() + 1);
  for (std::string& a : argv) args.push_back(a.data());
  args.push_back(nullptr);
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, kAnswers.c_str(), &actions, &attr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  close(outPipe[1]);
  if (spawned != 0) {
    close(outPipe[0]);
    throw std::runtime_error("cannot start " + kAnswers);
  }
  PtyRun run;
  PretendTerminal terminal(reply, typed);
  std::string elsewhere;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  for (bool ended = false;;) {
    pollfd fds[] = {
        {tty.master(), POLLIN, 0}, {outPipe[0], POLLIN, 0}, {other.master(), POLLIN, 0}};
    poll(fds, 3, 5);
    std::string got;
    drain(tty.master(), got);
    run.written += got;
    const std::string back = terminal.take(got);
    if (!back.empty()) {
      EXPECT_EQ(write(tty.master(), back.data(), back.size()), ssize_t(back.size()));
    }
    drain(outPipe[0], elsewhere);
    drain(other.master(), elsewhere);
    if (ended) break;  // one more round after the end, for what was still on its way
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) == pid) {
      run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      ended = true;
    } else if (std::chrono::steady_clock::now() > deadline) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      ADD_FAILURE() << "the program did not end; it wrote "
                    << ::testing::PrintToString(run.written);
      break;
    }
  }
  close(outPipe[0]);
  EXPECT_EQ(elsewhere, "");
  run.lines = splitLines(readFile(report));
  return run;
}

// The pretend terminal counts a cell for every character, and the answers
// are just that; a line typed while the first question was on its way, one
// that starts like a cursor report, reaches the program after the probes,
// and its echo appears once.
TEST(TerminalProbeOnPty, AnswersAreColumnDifferencesAndTypedBytesAreGivenBack) {
  const std::string typed = "\x1b[1;5Ax\n";
  const PtyRun run = runOnPty(Reply::Position, Output::Terminal, typed);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.lines,
            (std::vector<std::string>{
                "escape=none", "zwj-at-end=none", "flag-cn=2", "thumbs-medium=2", "heart-vs16=2",
                "warning-vs16=2", "family=5", "keycap-1=3", "rainbow-flag=4", "technologist-dark=4",
                "england=7", "hangul-jamo=3", "e-acute=2", "middle-dot=1", "box=1", "flags=00",
                "settings=kept", "read=\x1b[1;5Ax"}));
  // Two questions for each cluster, three for the two flags; each text shown
  // is taken away again with the cursor put back; the refused texts are
  // never sent.
  EXPECT_EQ(occurrences(run.written, "\x1b[6n"), 2 * kNames.size() + 3);
  EXPECT_EQ(occurrences(run.written, "\x1b[1;1H\x1b[K"), kNames.size() + 2);
  EXPECT_EQ(occurrences(run.written, "\x1b[31m"), 0u);
  EXPECT_EQ(occurrences(run.written, "\u200D\x1b[6n"), 0u);
  EXPECT_EQ(occurrences(run.written, "^[[1;5Ax"), 1u);
}

struct SilentCase {
  const char* name;
  Reply reply;
  Output output;
  const char* settings;
  std::string written;  // all the program sends its terminal
};
void PrintTo(const SilentCase& c, std::ostream* os) { *os << c.name; }

class TerminalProbeFailureOnPty : public ::testing::TestWithParam<SilentCase> {};

// After the first failure no probe runs again, and the terminal's settings
// are as they were.
TEST_P(TerminalProbeFailureOnPty, EverythingIsUnanswered) {
  const PtyRun run = runOnPty(GetParam().reply, GetParam().output);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.lines, unanswered(GetParam().settings));
  EXPECT_EQ(run.written, GetParam().written);
}

INSTANTIATE_TEST_SUITE_P(
    Paths, TerminalProbeFailureOnPty,
    ::testing::Values(
        // One question, then the time limit.
        SilentCase{"TerminalNeverAnswers", Reply::Never, Output::Terminal, "kept", "\x1b[6n"},
        // The text is taken away again and the cursor put back.
        SilentCase{"TextWraps", Reply::NextRow, Output::Terminal, "kept",
                   "\x1b[6n \U0001F1E8\U0001F1F3\x1b[6n\x1b[1;1H\x1b[K"},
        SilentCase{"NoRoomLeftOnTheLine", Reply::RightEdge, Output::Terminal, "kept", "\x1b[6n"},
        SilentCase{"StandardOutputPiped", Reply::Position, Output::Pipe, "kept", ""},
        SilentCase{"StandardOutputAnotherTerminal", Reply::Position, Output::OtherTerminal, "kept",
                   ""}),
    [](const ::testing::TestParamInfo<SilentCase>& p) { return p.param.name; });

}  // namespace
}  // namespace valquin::width
