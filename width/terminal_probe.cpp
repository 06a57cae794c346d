#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "width/terminal_probe_internal.hpp"
#include "width/utf8_internal.hpp"

namespace valquin::width {
namespace {

using Clock = std::chrono::steady_clock;

// All visits to the terminal together, for the life of the process.
constexpr Clock::duration kBudget = std::chrono::milliseconds(250);
// The longest emoji sequences (a family of four with skin tones) take 41
// bytes and 11 code points.
constexpr std::size_t kMaxClusterBytes = 64;
constexpr std::size_t kMaxClusterCodePoints = 16;
// Widths kept; past that, new clusters are not asked (and an answer is never
// dropped, so a cluster's width cannot change during the process).
constexpr std::size_t kMaxAnswers = 4096;
// Bytes typed during one visit that are held to be given back; the input
// queue of a terminal holds 4096.
constexpr std::size_t kMaxTyped = 4096;
// Digits of a row or column number in a cursor report.
constexpr std::size_t kMaxReportDigits = 5;

constexpr char kEsc = '\x1b';
constexpr char32_t kZeroWidthJoiner = 0x200D;
constexpr std::string_view kCursorQuery = "\x1b[6n";

// A cluster the terminal may be shown: short, well-formed UTF-8, and without
// a control character (C0, DEL or C1), so that nothing in it can act on the
// terminal as a control or start an escape sequence. Nor may it end with a
// zero width joiner: a terminal that joins emoji (tmux 3.3a among them) then
// waits to join the next character written, wherever the cursor has moved,
// and would join a character of the program's own output.
bool probeable(std::string_view cluster) {
  if (cluster.empty() || cluster.size() > kMaxClusterBytes) return false;
  std::size_t count = 0;
  char32_t last = 0;
  for (std::size_t i = 0; i < cluster.size(); ++count) {
    const Decoded d = DecodeUtf8(cluster, i);
    if (d.cp == kInvalidByte || d.cp < 0x20 || (d.cp >= 0x7F && d.cp <= 0x9F)) return false;
    last = d.cp;
    i += d.size;
  }
  return count <= kMaxClusterCodePoints && last != kZeroWidthJoiner;
}

// Whether bytes read from the terminal can be put back into its input queue
// (TIOCSTI). Linux can turn it off for unprivileged processes.
bool canGiveBackInput() {
  std::ifstream setting("/proc/sys/dev/tty/legacy_tiocsti");
  char value = '1';
  return !(setting >> value) || value != '0';
}

struct Position {
  int row = 0;
  int col = 0;
};

// Cursor reports, ESC "[" row ";" col "R", picked out of the bytes the
// terminal sends; everything else was typed by the user and is kept, in
// order, to be given back.
class ReportReader {
 public:
  // Takes one byte; a complete report when this byte ends one.
  std::optional<Position> take(char ch) {
    if (pending_.empty()) {
      if (ch == kEsc)
        pending_.push_back(ch);
      else
        typed_.push_back(ch);
      return std::nullopt;
    }
    pending_.push_back(ch);
    if (ch == 'R' && complete()) {
      Position at;
      const char* end = pending_.data() + pending_.size();
      const char* semicolon = std::from_chars(pending_.data() + 2, end, at.row).ptr;
      std::from_chars(semicolon + 1, end, at.col);
      pending_.clear();
      return at;
    }
    if (!prefix()) {
      // Not a report after all: what came before this byte was typed, and
      // this byte may start a report of its own.
      pending_.pop_back();
      typed_ += pending_;
      pending_.clear();
      return take(ch);
    }
    return std::nullopt;
  }
  // Bytes typed by the user, and a report begun but not ended.
  std::string typed() const { return typed_ + pending_; }
  std::size_t held() const { return typed_.size() + pending_.size(); }

 private:
  // pending_ is ESC "[" digits [";" digits], each run of digits short.
  bool prefix() const {
    if (pending_.size() < 2) return true;
    if (pending_[1] != '[') return false;
    std::size_t run = 0, semicolons = 0;
    for (std::size_t i = 2; i < pending_.size(); ++i) {
      const char c = pending_[i];
      if (c >= '0' && c <= '9') {
        if (++run > kMaxReportDigits) return false;
      } else if (c == ';' && semicolons == 0 && run > 0) {
        ++semicolons;
        run = 0;
      } else {
        return false;
      }
    }
    return true;
  }
  // pending_ is a prefix ended by "R" after the column's digits.
  bool complete() {
    pending_.pop_back();
    const bool ok = prefix() && pending_.size() > 2 && pending_.back() != ';' &&
                    pending_.find(';') != std::string::npos;
    pending_.push_back('R');
    return ok;
  }

  std::string pending_;
  std::string typed_;
};

// One visit to the controlling terminal: opened and set to raw mode without
// echo on construction, when everything allows it; close() (or the
// destructor) restores the settings and gives back the bytes the user typed.
//
// Typed bytes come in two kinds. Those already waiting when the visit
// starts were echoed when they were typed, and are given back with echo
// off; those that arrive during the visit were not, and are given back
// under the terminal's own settings, echoed if it echoes. A visit that finds
// input waiting and no way to give it back does not start, so nothing typed
// is lost; bytes typed during a visit are lost only when giving them back
// fails.
class Visit {
 public:
  explicit Visit(Clock::time_point deadline) : deadline_(deadline) {
    if (isatty(STDOUT_FILENO) == 0) return;
    fd_ = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
    if (fd_ < 0) return;
    // Standard output goes to this terminal, not another one: only the
    // controlling terminal belongs to the process's session.
    if (tcgetsid(STDOUT_FILENO) != getsid(0)) return;
    // A background job would be stopped (SIGTTOU) by changing the settings.
    if (tcgetpgrp(fd_) != getpgrp()) return;
    if (tcgetattr(fd_, &saved_) != 0) return;
    termios raw = saved_;
    raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    raw_ = true;  // restored by close() even when setting it failed half-way
    if (tcsetattr(fd_, TCSANOW, &raw) != 0) return;
    int waiting = 0;
    if (ioctl(fd_, FIONREAD, &waiting) != 0 || waiting < 0) return;
    if (waiting > 0) {
      if (static_cast<std::size_t>(waiting) > kMaxTyped || !canGiveBackInput()) return;
      echoed_.resize(static_cast<std::size_t>(waiting));
      std::size_t got = 0;
      while (got < echoed_.size()) {
        const ssize_t n = read(fd_, echoed_.data() + got, echoed_.size() - got);
        if (n > 0) {
          got += static_cast<std::size_t>(n);
        } else if (n < 0 && errno == EINTR) {
          continue;
        } else {
          break;
        }
      }
      echoed_.resize(got);
    }
    ready_ = true;
  }
  ~Visit() { close(); }
  Visit(const Visit&) = delete;
  Visit& operator=(const Visit&) = delete;

  // Whether the terminal can be asked.
  bool ready() const { return ready_; }

  // Restores the settings and gives back what was typed; false when some of
  // it could not be given back.
  bool close() {
    if (fd_ < 0) return true;
    bool ok = true;
    if (raw_) {
      const std::string typed = reader_.typed();
      if (!echoed_.empty()) {
        termios quiet = saved_;
        quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        ok = tcsetattr(fd_, TCSANOW, &quiet) == 0 && giveBack(echoed_);
      }
      ok = tcsetattr(fd_, TCSANOW, &saved_) == 0 && ok;
      ok = ok && giveBack(typed);
    }
    ::close(fd_);
    fd_ = -1;
    return ok;
  }

  int columns() const {
    winsize size{};
    return ioctl(fd_, TIOCGWINSZ, &size) == 0 ? size.ws_col : 0;
  }

  std::optional<Position> cursor() {
    if (!write(kCursorQuery)) return std::nullopt;
    return report();
  }

  bool write(std::string_view bytes) {
    while (!bytes.empty()) {
      const ssize_t n = ::write(fd_, bytes.data(), bytes.size());
      if (n > 0) {
        bytes.remove_prefix(static_cast<std::size_t>(n));
      } else if (n < 0 && errno == EAGAIN) {
        if (!wait(POLLOUT)) return false;
      } else if (!(n < 0 && errno == EINTR)) {
        return false;
      }
    }
    return true;
  }

  // The next cursor report, read a byte at a time so that nothing after its
  // "R" is taken from the input.
  std::optional<Position> report() {
    for (;;) {
      if (!wait(POLLIN)) return std::nullopt;
      char ch = 0;
      const ssize_t n = read(fd_, &ch, 1);
      if (n == 1) {
        if (std::optional<Position> at = reader_.take(ch)) return at;
        if (reader_.held() > kMaxTyped) return std::nullopt;
      } else if (n == 0 || (errno != EAGAIN && errno != EINTR)) {
        return std::nullopt;
      }
    }
  }

 private:
  // Waits for the terminal until the deadline.
  bool wait(short events) const {
    for (;;) {
      const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline_ - Clock::now());
      if (left.count() <= 0) return false;
      pollfd p{fd_, events, 0};
      const int n = poll(&p, 1, static_cast<int>(left.count()));
      if (n > 0) return (p.revents & events) != 0;
      if (n == 0 || errno != EINTR) return false;
    }
  }

  bool giveBack(const std::string& bytes) const {
    for (const char ch : bytes)
      if (ioctl(fd_, TIOCSTI, &ch) != 0) return false;
    return true;
  }

  Clock::time_point deadline_;
  int fd_ = -1;
  termios saved_{};
  bool raw_ = false;
  bool ready_ = false;
  std::string echoed_;
  ReportReader reader_;
};

// The width of text written at the cursor, which is then put back and the
// line cleared from there on. A space goes first, so that nothing of the
// text can join the character left of the cursor.
std::optional<int> measureAt(Visit& visit, std::string_view text, Position at, int columns) {
  std::string show = " ";
  show.append(text).append(kCursorQuery);
  if (!visit.write(show)) return std::nullopt;
  const std::optional<Position> after = visit.report();
  char back[48];
  std::snprintf(back, sizeof back, "\x1b[%d;%dH\x1b[K", at.row, at.col);
  if (!visit.write(back) || !after) return std::nullopt;
  // Another row is a wrap; the last column is ambiguous, as a cursor
  // waiting to wrap stays there.
  if (after->row != at.row || after->col <= at.col || after->col >= columns) return std::nullopt;
  return after->col - at.col - 1;
}

// The widths of texts, each written at the cursor in one visit; nullopt
// when the terminal cannot be asked or does not answer as expected.
std::optional<std::vector<int>> measureInVisit(std::initializer_list<std::string_view> texts,
                                               Clock::time_point deadline) {
  Visit visit(deadline);
  std::optional<std::vector<int>> widths;
  if (visit.ready()) {
    const std::optional<Position> at = visit.cursor();
    const int columns = visit.columns();
    // Room for every text, at two cells a code point, so that none wraps.
    std::size_t room = 0;
    for (const std::string_view text : texts) room = std::max(room, 2 * CountUtf8(text));
    if (at && at->row > 0 && at->col > 0 &&
        static_cast<std::size_t>(at->col) + 1 + room < static_cast<std::size_t>(columns)) {
      widths.emplace();
      for (const std::string_view text : texts) {
        const std::optional<int> w = measureAt(visit, text, *at, columns);
        if (!w) {
          widths.reset();
          break;
        }
        widths->push_back(*w);
      }
    }
  }
  if (!visit.close()) widths.reset();
  return widths;
}

struct StringHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view s) const noexcept {
    return std::hash<std::string_view>{}(s);
  }
};

// The process's probing state. Visits are made under its lock, one at a
// time, as they share the terminal.
class Prober {
 public:
  std::optional<int> clusterWidth(std::string_view cluster) {
    std::lock_guard lock(mu_);
    if (auto it = answers_.find(cluster); it != answers_.end()) return it->second;
    if (answers_.size() >= kMaxAnswers) return std::nullopt;
    const std::optional<std::vector<int>> w = measure({cluster});
    if (!w) return std::nullopt;
    answers_.emplace(cluster, w->front());
    return w->front();
  }

  std::optional<Flags> flags() {
    std::lock_guard lock(mu_);
    if (!flagsAsked_) {
      flagsAsked_ = true;
      if (const std::optional<std::vector<int>> w = measure({"·", "─"})) {
        const bool eastAsian = (*w)[0] == 2;
        flags_ = Flags{.eastAsian = eastAsian, .narrowBoxDrawing = eastAsian && (*w)[1] == 1};
      }
    }
    return flags_;
  }

 private:
  // One visit within what is left of the budget; a failed visit, or one
  // that spends the rest of the budget, is the last.
  std::optional<std::vector<int>> measure(std::initializer_list<std::string_view> texts) {
    if (off_) return std::nullopt;
    const Clock::time_point start = Clock::now();
    std::optional<std::vector<int>> widths = measureInVisit(texts, start + (kBudget - spent_));
    spent_ += Clock::now() - start;
    if (!widths || spent_ >= kBudget) off_ = true;
    return widths;
  }

  std::mutex mu_;
  bool off_ = false;
  Clock::duration spent_{};
  std::unordered_map<std::string, int, StringHash, std::equal_to<>> answers_;
  bool flagsAsked_ = false;
  std::optional<Flags> flags_;
};

// Never destroyed, so that a measure made while the process ends finds it.
Prober& prober() {
  static Prober& p = *new Prober;
  return p;
}

}  // namespace

std::optional<int> terminalClusterWidth(std::string_view cluster) {
  if (!probeable(cluster)) return std::nullopt;
  return prober().clusterWidth(cluster);
}

std::optional<Flags> terminalFlags() { return prober().flags(); }

}  // namespace valquin::width
