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
#include <mutex>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "width/terminal_probe_internal.hpp"
#include "width/utf8_internal.hpp"

namespace valquin::width {
namespace {

using Clock = std::chrono::steady_clock;

// Waiting for answers, all visits together, for the life of the process.
constexpr Clock::duration kBudget = std::chrono::milliseconds(250);
// The longest a visit holds the terminal raw, waiting for answers that are
// late so that none is echoed.
constexpr Clock::duration kHoldLimit = std::chrono::milliseconds(500);
// The longest emoji sequences (a family of four with skin tones) take 41
// bytes and 11 code points.
constexpr std::size_t kMaxClusterBytes = 64;
constexpr std::size_t kMaxClusterCodePoints = 16;
// Texts shown in one write: their answers, about 9 bytes each, stay well
// inside a terminal's input queue (4096 bytes) even if nothing reads them.
constexpr std::size_t kTextsPerWrite = 64;
// Bytes typed during one visit that are held to be given back; the input
// queue of a terminal holds 4096.
constexpr std::size_t kMaxTyped = 4096;
// An answer: ESC "[", then parameters (the device attributes list a few
// dozen bytes), then its final byte; each number in it is short.
constexpr std::size_t kMaxAnswerBytes = 64;
constexpr std::size_t kMaxNumberDigits = 5;

constexpr char kEsc = '\x1b';
constexpr char32_t kZeroWidthJoiner = 0x200D;
constexpr std::string_view kCursorQuery = "\x1b[6n";
constexpr std::string_view kAttributesQuery = "\x1b[c";
// DECRQM for the grapheme cluster mode; answered ESC "[?2027;" state "$y".
constexpr int kGraphemeMode = 2027;
constexpr std::string_view kGraphemeModeQuery = "\x1b[?2027$p";

// Whether bytes read from the terminal can be put back into its input queue
// (TIOCSTI). Linux can turn it off for unprivileged processes.
bool canGiveBackInput() {
  std::ifstream setting("/proc/sys/dev/tty/legacy_tiocsti");
  char value = '1';
  return !(setting >> value) || value != '0';
}

// One answer of the terminal.
struct Answer {
  enum class Kind : unsigned char {
    Cursor,      // ESC "[" row ";" column "R"
    Attributes,  // ESC "[?" n (";" n)* "c"
    Mode,        // ESC "[?" mode ";" state "$y"
  };
  Kind kind = Kind::Cursor;
  int first = 0;   // the row, or the mode
  int second = 0;  // the column, or the mode's state
};

// The answers picked out of the bytes the terminal sends; everything else
// was typed by the user and is kept, in order, to be given back.
class AnswerReader {
 public:
  // Takes one byte; a complete answer when this byte ends one.
  std::optional<Answer> take(char ch) {
    if (pending_.empty()) {
      if (ch == kEsc)
        pending_.push_back(ch);
      else
        typed_.push_back(ch);
      return std::nullopt;
    }
    pending_.push_back(ch);
    const auto byte = static_cast<unsigned char>(ch);
    if (pending_.size() > 2 && byte >= 0x40 && byte <= 0x7E) {
      // A final byte: the sequence is an answer or was typed (an arrow key,
      // a function key), and ends here either way.
      pending_.pop_back();
      std::optional<Answer> answer = prefix() ? parse(ch) : std::nullopt;
      pending_.push_back(ch);
      if (!answer) typed_ += pending_;
      pending_.clear();
      return answer;
    }
    if (!prefix()) {
      // Not an answer after all: what came before this byte was typed, and
      // this byte may start an answer of its own.
      pending_.pop_back();
      typed_ += pending_;
      pending_.clear();
      return take(ch);
    }
    return std::nullopt;
  }
  // Bytes typed by the user, and an answer begun but not ended.
  std::string typed() const { return typed_ + pending_; }
  std::size_t held() const { return typed_.size() + pending_.size(); }

 private:
  // pending_ is ESC "[" ["?"] numbers separated by ";" ["$"], short.
  bool prefix() const {
    const std::size_t n = pending_.size();
    if (n > kMaxAnswerBytes) return false;
    if (n < 2) return true;
    if (pending_[1] != '[') return false;
    std::size_t i = 2;
    if (i < n && pending_[i] == '?') ++i;
    std::size_t run = 0;
    for (; i < n; ++i) {
      const char c = pending_[i];
      if (c >= '0' && c <= '9') {
        if (++run > kMaxNumberDigits) return false;
      } else if ((c == ';' || (c == '$' && i + 1 == n)) && run > 0) {
        run = 0;
      } else {
        return false;
      }
    }
    return true;
  }

  // The answer pending_ (a prefix) is when final ends it.
  std::optional<Answer> parse(char final) const {
    std::string_view body(pending_);
    body.remove_prefix(2);
    const bool question = body.starts_with('?');
    if (question) body.remove_prefix(1);
    const bool dollar = body.ends_with('$');
    if (dollar) body.remove_suffix(1);
    if (body.empty() || body.back() == ';') return std::nullopt;
    std::vector<int> numbers;
    for (const char* p = body.data(); p < body.data() + body.size();) {
      int value = 0;
      p = std::from_chars(p, body.data() + body.size(), value).ptr;
      numbers.push_back(value);
      if (p < body.data() + body.size()) ++p;  // the ";"
    }
    if (final == 'R' && !question && !dollar && numbers.size() == 2)
      return Answer{Answer::Kind::Cursor, numbers[0], numbers[1]};
    if (final == 'c' && question && !dollar) return Answer{Answer::Kind::Attributes};
    if (final == 'y' && question && dollar && numbers.size() == 2)
      return Answer{Answer::Kind::Mode, numbers[0], numbers[1]};
    return std::nullopt;
  }

  std::string pending_;
  std::string typed_;
};

// One visit to the controlling terminal: opened and set to raw mode without
// echo on construction, when everything allows it; close() (or the
// destructor) waits for the answers still due, restores the settings and
// gives back the bytes the user typed.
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
  // Answers are awaited until deadline; the terminal is held raw, for
  // answers still due, until holdUntil.
  Visit(Clock::time_point deadline, Clock::time_point holdUntil)
      : deadline_(std::min(deadline, holdUntil)), holdUntil_(holdUntil) {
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

  int columns() const {
    winsize size{};
    return ioctl(fd_, TIOCGWINSZ, &size) == 0 ? size.ws_col : 0;
  }

  // Writes questions followed by an attributes request, and reads until
  // that is answered: the answers before it, in order; nullopt at the
  // deadline.
  std::optional<std::vector<Answer>> ask(std::string questions) {
    questions.append(kAttributesQuery);
    ++due_;
    if (!write(questions)) return std::nullopt;
    std::vector<Answer> answers;
    for (;;) {
      const std::optional<Answer> answer = next(deadline_);
      if (!answer) return std::nullopt;
      if (answer->kind != Answer::Kind::Attributes)
        answers.push_back(*answer);
      else if (--due_ == 0)
        return answers;
    }
  }

  // Restores the settings and gives back what was typed; false when some of
  // it could not be given back.
  bool close() {
    if (fd_ < 0) return true;
    bool ok = true;
    if (raw_) {
      // Answers still due are read and dropped while nothing is echoed.
      while (due_ > 0) {
        const std::optional<Answer> answer = next(holdUntil_);
        if (!answer) break;
        if (answer->kind == Answer::Kind::Attributes) --due_;
      }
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

 private:
  bool write(std::string_view bytes) {
    while (!bytes.empty()) {
      const ssize_t n = ::write(fd_, bytes.data(), bytes.size());
      if (n > 0) {
        bytes.remove_prefix(static_cast<std::size_t>(n));
      } else if (n < 0 && errno == EAGAIN) {
        if (!wait(POLLOUT, deadline_)) return false;
      } else if (!(n < 0 && errno == EINTR)) {
        return false;
      }
    }
    return true;
  }

  // The next answer before until, read a byte at a time so that nothing
  // after its final byte is taken from the input.
  std::optional<Answer> next(Clock::time_point until) {
    for (;;) {
      if (!wait(POLLIN, until)) return std::nullopt;
      char ch = 0;
      const ssize_t n = read(fd_, &ch, 1);
      if (n == 1) {
        if (std::optional<Answer> answer = reader_.take(ch)) return answer;
        if (reader_.held() > kMaxTyped) return std::nullopt;
      } else if (n == 0 || (errno != EAGAIN && errno != EINTR)) {
        return std::nullopt;
      }
    }
  }

  bool wait(short events, Clock::time_point until) const {
    for (;;) {
      const auto left = std::chrono::ceil<std::chrono::milliseconds>(until - Clock::now());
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
  Clock::time_point holdUntil_;
  int fd_ = -1;
  termios saved_{};
  bool raw_ = false;
  bool ready_ = false;
  int due_ = 0;  // attributes requests written and not answered
  std::string echoed_;
  AnswerReader reader_;
};

struct Position {
  int row = 0;
  int col = 0;
};

// What one visit asks, and what it found.
struct Survey {
  bool askMode = false;                 // whether the terminal clusters itself
  std::vector<std::string_view> texts;  // to measure
  std::size_t firstCluster = 0;         // texts from here on are clusters
  // Found:
  bool clusters = false;    // mode 2027 set or permanently set
  std::vector<int> widths;  // of texts
};

// The widths of survey.texts, all in one write after the question where the
// cursor is; false when the terminal does not answer as expected.
bool surveyInVisit(Visit& visit, Survey& survey) {
  std::string first(kCursorQuery);
  if (survey.askMode) first.append(kGraphemeModeQuery);
  const std::optional<std::vector<Answer>> answers = visit.ask(std::move(first));
  if (!answers) return false;
  std::optional<Position> at;
  for (const Answer& answer : *answers) {
    if (answer.kind == Answer::Kind::Cursor) {
      if (at) return false;
      at = Position{answer.first, answer.second};
    } else if (answer.kind == Answer::Kind::Mode && answer.first == kGraphemeMode) {
      survey.clusters = answer.second == 1 || answer.second == 3;
    }
  }
  if (!at || at->row <= 0 || at->col <= 0) return false;
  // A terminal that clusters itself draws clusters as the Graphemes rules
  // count them: none is shown.
  if (survey.clusters) survey.texts.resize(std::min(survey.texts.size(), survey.firstCluster));

  survey.widths.assign(survey.texts.size(), 0);
  const int columns = visit.columns();
  // Each text, after a space and followed by one, at two cells a code point
  // at most, must end left of the last column, where a cursor waiting to
  // wrap stays.
  for (const std::string_view text : survey.texts)
    if (at->col + 2 + 2 * static_cast<long long>(CountUtf8(text)) >= columns) return false;
  char home[32];
  std::snprintf(home, sizeof home, "\x1b[%d;%dH", at->row, at->col);
  const std::size_t count = survey.texts.size();
  for (std::size_t from = 0; from < count; from += kTextsPerWrite) {
    const std::size_t to = std::min(count, from + kTextsPerWrite);
    std::string show;
    for (std::size_t k = from; k < to; ++k)
      show.append(home).append(" ").append(survey.texts[k]).append(" ").append(kCursorQuery);
    show.append(home).append("\x1b[K");
    const std::optional<std::vector<Answer>> got = visit.ask(std::move(show));
    if (!got) return false;
    std::vector<Position> after;
    for (const Answer& answer : *got)
      if (answer.kind == Answer::Kind::Cursor) after.push_back({answer.first, answer.second});
    if (after.size() != to - from) return false;
    for (std::size_t k = from; k < to; ++k) {
      const Position& p = after[k - from];
      // Another row is a wrap.
      if (p.row != at->row || p.col < at->col + 2 || p.col >= columns) return false;
      survey.widths[k] = p.col - at->col - 2;
    }
  }
  return true;
}

struct StringHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view s) const noexcept {
    return std::hash<std::string_view>{}(s);
  }
};

constexpr std::string_view kAmbiguous = "\u00B7";
constexpr std::string_view kBoxDrawing = "\u2500";

// The process's probing state. Visits are made under its lock, one at a
// time, as they share the terminal.
class Prober {
 public:
  std::optional<int> clusterWidth(std::string_view cluster) {
    std::lock_guard lock(mu_);
    if (auto it = answers_.find(cluster); it != answers_.end()) return it->second;
    const std::string_view one[] = {cluster};
    visit(one);
    if (auto it = answers_.find(cluster); it != answers_.end()) return it->second;
    return std::nullopt;
  }

  void ask(std::span<const std::string_view> clusters) {
    std::lock_guard lock(mu_);
    visit(clusters);
  }

  std::optional<Flags> flags() {
    std::lock_guard lock(mu_);
    if (!flagsAsked_) visit({});
    return flags_;
  }

 private:
  // One visit for what is not known yet of the clusters, the flags and the
  // terminal's own clustering, within what is left of the budget; a failed
  // visit, or one that spends the rest of the budget, is the last.
  void visit(std::span<const std::string_view> clusters) {
    Survey survey;
    const bool askFlags = !flagsAsked_;
    if (askFlags) survey.texts = {kAmbiguous, kBoxDrawing};
    survey.firstCluster = survey.texts.size();
    if (!clustersByTerminal_) {
      std::unordered_set<std::string_view> taken;
      for (const std::string_view cluster : clusters) {
        if (answers_.size() + taken.size() >= kMaxTerminalAnswers) break;
        if (probeable(cluster) && !answers_.contains(cluster) && taken.insert(cluster).second)
          survey.texts.push_back(cluster);
      }
    }
    if (off_ || survey.texts.empty()) {
      flagsAsked_ = true;
      return;
    }
    survey.askMode = !modeAsked_;

    const Clock::time_point start = Clock::now();
    Visit visit(start + (kBudget - spent_), start + kHoldLimit);
    bool ok = visit.ready() && surveyInVisit(visit, survey);
    ok = visit.close() && ok;
    spent_ += Clock::now() - start;
    flagsAsked_ = true;
    if (!ok || spent_ >= kBudget) off_ = true;
    if (!ok) return;

    modeAsked_ = true;
    if (survey.clusters) clustersByTerminal_ = true;
    if (askFlags) {
      const bool eastAsian = survey.widths[0] == 2;
      flags_ =
          Flags{.eastAsian = eastAsian, .narrowBoxDrawing = eastAsian && survey.widths[1] == 1};
    }
    for (std::size_t i = survey.firstCluster; i < survey.texts.size(); ++i)
      answers_.emplace(survey.texts[i], survey.widths[i]);
  }

  std::mutex mu_;
  bool off_ = false;
  Clock::duration spent_{};
  std::unordered_map<std::string, int, StringHash, std::equal_to<>> answers_;
  bool flagsAsked_ = false;
  std::optional<Flags> flags_;
  bool modeAsked_ = false;
  bool clustersByTerminal_ = false;
};

// Never destroyed, so that a measure made while the process ends finds it.
Prober& prober() {
  static Prober& p = *new Prober;
  return p;
}

}  // namespace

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

std::optional<int> terminalClusterWidth(std::string_view cluster) {
  if (!probeable(cluster)) return std::nullopt;
  return prober().clusterWidth(cluster);
}

void askTerminal(std::span<const std::string_view> clusters) { prober().ask(clusters); }

std::optional<Flags> terminalFlags() { return prober().flags(); }

}  // namespace valquin::width
