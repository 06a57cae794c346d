#pragma once
// Terminals for tests without a terminal emulator.
//
// PseudoTerminal: a pseudo-terminal of a chosen width, raw (no "\r" added
// to line ends), whose output side a test writes to and whose input side it
// reads back.
//
//   PseudoTerminal pty(60);
//   table::DescriptorWriter out(pty.fd());   // IsTerminal(out), 60 columns
//   ...
//   std::string drawn = pty.drain();
//
// runInPretendTerminal: a program run in a session of its own whose
// controlling terminal is a pseudo-terminal (as a terminal emulator leaves
// it: cooked, echoing) that the test plays, a PretendTerminal: it follows
// the cursor, answers cursor-position, device-attributes and mode requests,
// as late as asked, and notes where each line drawn ends.
//
//   PretendAnswers answers{.delay = std::chrono::milliseconds(30)};
//   PretendRun run = runInPretendTerminal({program, "--flag"}, answers);
//   EXPECT_EQ(run.status, 0);
//   EXPECT_EQ(run.rounds, 2);

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace valquin::testing {

class PseudoTerminal {
 public:
  explicit PseudoTerminal(int columns, int rows = 24) {
    controller_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (controller_ < 0 || grantpt(controller_) != 0 || unlockpt(controller_) != 0) {
      close();
      throw std::runtime_error("no pseudo-terminal");
    }
    const char* name = ptsname(controller_);
    terminal_ = name != nullptr ? ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC) : -1;
    termios mode{};
    if (terminal_ < 0 || tcgetattr(terminal_, &mode) != 0) {
      close();
      throw std::runtime_error("cannot open the pseudo-terminal");
    }
    cfmakeraw(&mode);
    tcsetattr(terminal_, TCSANOW, &mode);
    resize(columns, rows);
  }
  ~PseudoTerminal() { close(); }
  PseudoTerminal(const PseudoTerminal&) = delete;
  PseudoTerminal& operator=(const PseudoTerminal&) = delete;

  // The terminal side: what a program draws on.
  int fd() const { return terminal_; }

  void resize(int columns, int rows = 24) const {
    winsize size{};
    size.ws_col = static_cast<unsigned short>(columns);
    size.ws_row = static_cast<unsigned short>(rows);
    ioctl(terminal_, TIOCSWINSZ, &size);
  }

  // Everything drawn so far (the terminal's buffer holds a few kilobytes).
  std::string drain() const {
    std::string out;
    pollfd p{controller_, POLLIN, 0};
    while (poll(&p, 1, 100) > 0 && (p.revents & POLLIN) != 0) {
      char buf[4096];
      const ssize_t n = read(controller_, buf, sizeof buf);
      if (n <= 0) break;
      out.append(buf, static_cast<std::size_t>(n));
    }
    return out;
  }

 private:
  void close() {
    if (terminal_ >= 0) ::close(terminal_);
    if (controller_ >= 0) ::close(controller_);
    terminal_ = controller_ = -1;
  }

  int controller_ = -1;
  int terminal_ = -1;
};

// How a PretendTerminal answers.
struct PretendAnswers {
  // The answers to the questions of one read are sent this long after it.
  std::chrono::milliseconds delay{0};
  enum class Cursor {
    Tells,      // where the cursor is
    Never,      // nothing, to any question
    NextRow,    // the row below once a text was drawn since the last answer: it wrapped
    RightEdge,  // column 79, whatever the width: no room
  };
  Cursor cursor = Cursor::Tells;
  // The state it reports for mode 2027 (DECRQM: 0 not recognised, 1 set, 2
  // reset, 3 permanently set, 4 permanently reset); nullopt: it ignores the
  // question.
  std::optional<int> graphemeMode = 0;
  // Sent before the first answer, as if typed while the first question was
  // on its way.
  std::string typed;
  // The cells it gives each code point; without it, one each.
  std::function<int(char32_t)> cells;
  int columns = 80;
  int rows = 24;
};

// A line as a PretendTerminal drew it.
struct DrawnLine {
  std::string text;  // the characters, as written
  int end = 0;       // the cursor's column after its last cell (from 1)
};

// The terminal side of a program's conversation with its terminal, byte by
// byte: the cursor (row and column from 1) moves one code point at a time
// (there is no wrap), "\r" and "\n" end a line, CSI row;col H moves it, other
// sequences leave it.
class PretendTerminal {
 public:
  explicit PretendTerminal(PretendAnswers answers) : answers_(std::move(answers)) {}

  // Takes what the program wrote; gives what the terminal sends back.
  std::string take(std::string_view bytes) {
    std::string back;
    for (const char ch : bytes) {
      const auto byte = static_cast<unsigned char>(ch);
      if (!sequence_.empty() || ch == '\x1b') {
        sequence_ += ch;
        if (sequenceEnded()) {
          back += act();
          sequence_.clear();
        }
      } else if (ch == '\r' || ch == '\n') {
        endLine();
        if (ch == '\r') col_ = 1;
        if (ch == '\n') ++row_;
      } else if (byte >= 0x80) {
        line_.push_back(ch);
        takeUtf8(byte);
      } else if (byte >= 0x20 && byte < 0x7F) {
        line_.push_back(ch);
        draw(byte);
      }
    }
    return back;
  }

  // Every line drawn since the cursor was last placed, in order.
  const std::vector<DrawnLine>& lines() const { return lines_; }
  // Ends the last line, if anything is drawn on it.
  void finish() { endLine(); }

 private:
  void takeUtf8(unsigned char byte) {
    if ((byte & 0xC0) == 0x80) {
      if (need_ == 0) return;
      cp_ = (cp_ << 6) | (byte & 0x3F);
      if (--need_ == 0) draw(cp_);
      return;
    }
    need_ = byte >= 0xF0 ? 3 : byte >= 0xE0 ? 2 : 1;
    cp_ = byte & (0x3F >> need_);
  }

  void draw(char32_t cp) {
    col_ += answers_.cells ? answers_.cells(cp) : 1;
    drawn_ = true;
    wrote_ = true;
  }

  void endLine() {
    if (drawn_) lines_.push_back({line_, col_});
    drawn_ = false;
    line_.clear();
  }

  bool sequenceEnded() const {
    if (sequence_.size() < 2) return false;
    if (sequence_[1] != '[') return true;
    const auto last = static_cast<unsigned char>(sequence_.back());
    return sequence_.size() > 2 && last >= 0x40 && last <= 0x7E;
  }

  std::string act() {
    using Cursor = PretendAnswers::Cursor;
    if (sequence_.size() > 2 && sequence_.back() == 'H') {
      const std::size_t semicolon = sequence_.find(';');
      row_ = std::stoi(sequence_.substr(2));
      col_ = semicolon == std::string::npos ? 1 : std::stoi(sequence_.substr(semicolon + 1));
      drawn_ = false;
      wrote_ = false;
      line_.clear();
      return "";
    }
    if (answers_.cursor == Cursor::Never) return "";
    std::string answer;
    if (sequence_ == "\x1b[6n") {
      int row = row_;
      int col = col_;
      if (answers_.cursor == Cursor::NextRow && wrote_) ++row;
      if (answers_.cursor == Cursor::RightEdge) col = 79;
      wrote_ = false;
      answer = "\x1b[" + std::to_string(row) + ";" + std::to_string(col) + "R";
    } else if (sequence_ == "\x1b[c" || sequence_ == "\x1b[0c") {
      answer = "\x1b[?62;22c";
    } else if (answers_.graphemeMode && sequence_ == "\x1b[?2027$p") {
      answer = "\x1b[?2027;" + std::to_string(*answers_.graphemeMode) + "$y";
    }
    if (answer.empty()) return "";
    std::string typed;
    typed.swap(answers_.typed);  // typed while the first question was on its way
    return typed + answer;
  }

  PretendAnswers answers_;
  std::string sequence_;
  int row_ = 1;
  int col_ = 1;
  bool drawn_ = false;  // on this line since the cursor was placed
  bool wrote_ = false;  // since the last cursor answer or placing
  char32_t cp_ = 0;
  int need_ = 0;      // continuation bytes still due
  std::string line_;  // drawn on this line since the cursor was placed
  std::vector<DrawnLine> lines_;
};

// Where the program's standard output (and error) goes.
enum class PretendOutput {
  Terminal,       // its controlling terminal, the pretend one
  Pipe,           // a pipe
  OtherTerminal,  // a terminal, but not its controlling one
};

struct PretendRun {
  int status = -1;        // the exit status, 128 + a signal; -1 when killed for taking too long
  std::string written;    // everything its controlling terminal got, echoes included
  std::string elsewhere;  // what its standard output got when that was not the terminal
  std::vector<DrawnLine> lines;  // PretendTerminal::lines
  int rounds = 0;                // reads of the terminal side that the terminal answered
};

namespace detail {

// A pseudo-terminal whose other side a child opens as its controlling
// terminal; this end is the terminal's.
class ControllingPty {
 public:
  ControllingPty(int columns, int rows) {
    master_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) {
      if (master_ >= 0) ::close(master_);
      throw std::runtime_error("no pseudo-terminal");
    }
    slave_ = ptsname(master_);
    winsize size{};
    size.ws_col = static_cast<unsigned short>(columns);
    size.ws_row = static_cast<unsigned short>(rows);
    ioctl(master_, TIOCSWINSZ, &size);
    fcntl(master_, F_SETFL, O_NONBLOCK);
  }
  ~ControllingPty() { ::close(master_); }
  ControllingPty(const ControllingPty&) = delete;
  ControllingPty& operator=(const ControllingPty&) = delete;
  int master() const { return master_; }
  const std::string& slave() const { return slave_; }

 private:
  int master_ = -1;
  std::string slave_;
};

// Appends what fd holds now to into.
inline void drainInto(int fd, std::string& into) {
  char buf[4096];
  for (;;) {
    const ssize_t n = read(fd, buf, sizeof buf);
    if (n <= 0) return;
    into.append(buf, static_cast<std::size_t>(n));
  }
}

}  // namespace detail

// Runs argv (argv[0] a path) in a session of its own on a pretend terminal,
// until it ends (killed after 20 s), and a little after, for whatever was
// still on its way.
inline PretendRun runInPretendTerminal(std::vector<std::string> argv, PretendAnswers answers,
                                       PretendOutput output = PretendOutput::Terminal) {
  using Clock = std::chrono::steady_clock;
  const std::chrono::milliseconds delay = answers.delay;
  detail::ControllingPty tty(answers.columns, answers.rows), other(80, 24);
  int outPipe[2];
  if (pipe2(outPipe, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
  fcntl(outPipe[0], F_SETFL, O_NONBLOCK);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Opened after setsid: the pseudo-terminal becomes the session's
  // controlling terminal, the new process group its foreground.
  posix_spawn_file_actions_addopen(&actions, 0, tty.slave().c_str(), O_RDWR, 0);
  if (output == PretendOutput::Terminal) posix_spawn_file_actions_adddup2(&actions, 0, 1);
  if (output == PretendOutput::Pipe) posix_spawn_file_actions_adddup2(&actions, outPipe[1], 1);
  if (output == PretendOutput::OtherTerminal)
    posix_spawn_file_actions_addopen(&actions, 1, other.slave().c_str(), O_RDWR | O_NOCTTY, 0);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSID);
  std::vector<char*> args;
  args.reserve(argv.size() + 1);
  for (std::string& a : argv) args.push_back(a.data());
  args.push_back(nullptr);
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, argv[0].c_str(), &actions, &attr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  ::close(outPipe[1]);
  if (spawned != 0) {
    ::close(outPipe[0]);
    throw std::runtime_error("cannot start " + argv[0]);
  }

  PretendRun run;
  PretendTerminal terminal(std::move(answers));
  std::deque<std::pair<Clock::time_point, std::string>> due;  // answers on their way
  const auto giveUp = Clock::now() + std::chrono::seconds(20);
  std::optional<Clock::time_point> ended;
  for (;;) {
    const Clock::time_point now = Clock::now();
    int wait = 5;
    if (!due.empty())
      wait = static_cast<int>(std::clamp<long long>(
          std::chrono::ceil<std::chrono::milliseconds>(due.front().first - now).count(), 0, 5));
    pollfd fds[] = {
        {tty.master(), POLLIN, 0}, {outPipe[0], POLLIN, 0}, {other.master(), POLLIN, 0}};
    poll(fds, 3, wait);
    std::string got;
    detail::drainInto(tty.master(), got);
    run.written += got;
    if (std::string back = terminal.take(got); !back.empty()) {
      ++run.rounds;
      due.emplace_back(Clock::now() + delay, std::move(back));
    }
    while (!due.empty() && due.front().first <= Clock::now()) {
      const std::string& back = due.front().second;
      // Once the program has gone, an answer may find no one to take it.
      if (write(tty.master(), back.data(), back.size()) < 0 && !ended)
        throw std::runtime_error("the pretend terminal could not answer");
      due.pop_front();
    }
    detail::drainInto(outPipe[0], run.elsewhere);
    detail::drainInto(other.master(), run.elsewhere);
    // After the end, a while for what was still on its way: answers due,
    // and echoes of late ones.
    if (ended && Clock::now() > *ended + delay + std::chrono::milliseconds(50) && due.empty())
      break;
    int status = 0;
    if (!ended && waitpid(pid, &status, WNOHANG) == pid) {
      run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      ended = Clock::now();
    } else if (!ended && Clock::now() > giveUp) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      break;
    }
  }
  ::close(outPipe[0]);
  terminal.finish();
  run.lines = terminal.lines();
  return run;
}

}  // namespace valquin::testing
