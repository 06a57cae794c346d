// The terminal probe against real and pretend terminals. In tmux its answers
// must be the widths tmux itself draws, with nothing of the probes left on
// the screen or in the input. On pseudo-terminals this test plays the
// terminal, to give the answers (and the silences) no real terminal gives on
// demand. The program asking is width/probe/terminal_answers.cpp.
#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "testing/process.hpp"
#include "testing/pseudo_terminal.hpp"
#include "testing/tmux.hpp"

namespace valquin::width {
namespace {

using namespace ::valquin::testing;

const std::string kAnswers = VALQUIN_TERMINAL_ANSWERS;

// The texts the program asks about, by the names it prints, after two it
// must never show the terminal: an escape sequence, and an emoji followed by
// a zero width joiner.
const std::vector<std::string> kRefused = {"escape", "zwj-at-end"};
const std::vector<std::string> kNames = {"flag-cn",           "regional-lone",
                                         "thumbs-medium",     "heart-vs16",
                                         "warning-vs16",      "family",
                                         "keycap-1",          "rainbow-flag",
                                         "technologist-dark", "england",
                                         "hangul-jamo",       "e-acute",
                                         "middle-dot",        "box"};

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

// What tmux 3.3a draws, in the order of the names: 2, 1, 4, 1, 1, 2, 1, 1,
// 4, 2, 2, 1, 1 and 1 cells (so the flags are off); the lone regional
// indicator takes one cell, as it does followed by a space.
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

struct PtyRun {
  PretendRun run;
  std::vector<std::string> lines;  // the program's
};

// The program on a pretend terminal, its lines written into a file; with
// typed bytes, it reads a line at the end.
PtyRun runOnPty(const PretendAnswers& answers, std::vector<std::string> flags = {},
                PretendOutput output = PretendOutput::Terminal) {
  TempDir dir;
  const std::string report = dir.path() + "/report";
  std::vector<std::string> argv = {kAnswers, "--settings", "--out", report};
  argv.insert(argv.end(), flags.begin(), flags.end());
  if (!answers.typed.empty()) argv.push_back("--read-line");
  PtyRun got{runInPretendTerminal(argv, answers, output), {}};
  EXPECT_EQ(got.run.elsewhere, "");
  got.lines = splitLines(readFile(report));
  return got;
}

constexpr std::string_view kFirstQuestions = "\x1b[6n\x1b[?2027$p\x1b[c";

// The pretend terminal counts a cell for every character, and the answers
// are just that; a line typed while the first question was on its way, one
// that starts like a cursor report, reaches the program after the probes,
// and its echo appears once.
TEST(TerminalProbeOnPty, AnswersAreColumnDifferencesAndTypedBytesAreGivenBack) {
  const PtyRun got = runOnPty({.typed = "\x1b[1;5Ax\n"});
  EXPECT_EQ(got.run.status, 0);
  EXPECT_EQ(got.lines,
            (std::vector<std::string>{
                "escape=none", "zwj-at-end=none", "flag-cn=2", "regional-lone=1", "thumbs-medium=2",
                "heart-vs16=2", "warning-vs16=2", "family=5", "keycap-1=3", "rainbow-flag=4",
                "technologist-dark=4", "england=7", "hangul-jamo=3", "e-acute=2", "middle-dot=1",
                "box=1", "flags=00", "settings=kept", "read=\x1b[1;5Ax"}));
  // Asked one at a time, each cluster costs a visit of two writes, each
  // answered in one round trip; the first visit asks the mode and the flags
  // besides. Each text shown is taken away again with the cursor put back;
  // the refused texts are never sent.
  const std::string& written = got.run.written;
  EXPECT_EQ(occurrences(written, kFirstQuestions), 1u);
  EXPECT_EQ(occurrences(written, "\x1b[c"), 2 * kNames.size());
  EXPECT_EQ(got.run.rounds, static_cast<int>(2 * kNames.size()));
  EXPECT_EQ(occurrences(written, "\x1b[6n"), 2 * kNames.size() + 2);
  EXPECT_EQ(occurrences(written, "H\x1b[K"), kNames.size());
  EXPECT_EQ(occurrences(written, "\x1b[31m"), 0u);
  EXPECT_EQ(occurrences(written, "\u200D \x1b[6n"), 0u);
  EXPECT_EQ(occurrences(written, "^[[1;5Ax"), 1u);
}

// Asked together, every text is measured in one write: two round trips,
// whatever the terminal's delay, and the same answers.
TEST(TerminalProbeOnPty, TextsAskedTogetherCostTwoRoundTrips) {
  const PtyRun got = runOnPty({.delay = std::chrono::milliseconds(30)}, {"--batch"});
  EXPECT_EQ(got.run.status, 0);
  std::vector<std::string> want = {"escape=none", "zwj-at-end=none"};
  const int widths[] = {2, 1, 2, 2, 2, 5, 3, 4, 4, 7, 3, 2, 1, 1};
  for (std::size_t i = 0; i < kNames.size(); ++i)
    want.push_back(kNames[i] + "=" + std::to_string(widths[i]));
  want.insert(want.end(), {"flags=00", "settings=kept"});
  EXPECT_EQ(got.lines, want);
  EXPECT_EQ(got.run.rounds, 2);
  EXPECT_EQ(occurrences(got.run.written, "\x1b[c"), 2u);
  EXPECT_EQ(occurrences(got.run.written, "\x1b[6n"), 1 + 2 + kNames.size());
}

// More texts than one write shows take a write (and a round trip) for each
// 64 of them, in the same visit.
TEST(TerminalProbeOnPty, ManyTextsTakeAWriteForEachSixtyFour) {
  const PtyRun got = runOnPty({}, {"--batch", "--cost", "80"});
  EXPECT_EQ(got.run.status, 0);
  ASSERT_EQ(got.lines.size(), kRefused.size() + kNames.size() + 3);
  EXPECT_TRUE(got.lines[got.lines.size() - 2].starts_with("cost=80/80 "))
      << got.lines[got.lines.size() - 2];
  // The texts' visit, then the emoticons': a question where the cursor is,
  // and two writes of texts.
  EXPECT_EQ(got.run.rounds, 2 + 3);
  EXPECT_EQ(occurrences(got.run.written, "\x1b[c"), 5u);
}

// A terminal that clusters graphemes itself is asked where the cursor is
// and about the flags, never about a cluster.
TEST(TerminalProbeOnPty, TerminalInGraphemeModeIsNotAskedAboutClusters) {
  for (const int state : {1, 3}) {
    const PtyRun got = runOnPty({.graphemeMode = state}, {"--batch"});
    EXPECT_EQ(got.run.status, 0);
    std::vector<std::string> want = unanswered("kept");
    want[want.size() - 2] = "flags=00";
    EXPECT_EQ(got.lines, want) << state;
    EXPECT_EQ(got.run.written, std::string(kFirstQuestions) +
                                   "\x1b[1;1H \u00B7 \x1b[6n\x1b[1;1H \u2500 \x1b[6n"
                                   "\x1b[1;1H\x1b[K\x1b[c")
        << state;
  }
}

// A terminal slower than the budget: nothing is measured, the answers that
// come late are read and dropped before the terminal echoes again, and
// what was typed meanwhile still reaches the program.
TEST(TerminalProbeOnPty, LateAnswersAreDroppedAndTypedBytesKept) {
  const PtyRun got = runOnPty({.delay = std::chrono::milliseconds(300), .typed = "typed\n"});
  EXPECT_EQ(got.run.status, 0);
  std::vector<std::string> want = unanswered("kept");
  want.push_back("read=typed");
  EXPECT_EQ(got.lines, want);
  EXPECT_EQ(got.run.written, std::string(kFirstQuestions) + "typed\r\n");
}

struct SilentCase {
  const char* name;
  PretendAnswers::Cursor reply;
  PretendOutput output;
  std::string written;  // all the program sends its terminal
};
void PrintTo(const SilentCase& c, std::ostream* os) { *os << c.name; }

class TerminalProbeFailureOnPty : public ::testing::TestWithParam<SilentCase> {};

// After the first failure no probe runs again, and the terminal's settings
// are as they were.
TEST_P(TerminalProbeFailureOnPty, EverythingIsUnanswered) {
  const PtyRun got = runOnPty({.cursor = GetParam().reply}, {}, GetParam().output);
  EXPECT_EQ(got.run.status, 0);
  EXPECT_EQ(got.lines, unanswered("kept"));
  EXPECT_EQ(got.run.written, GetParam().written);
}

using Cursor = PretendAnswers::Cursor;
INSTANTIATE_TEST_SUITE_P(
    Paths, TerminalProbeFailureOnPty,
    ::testing::Values(
        // One write, then the time limit.
        SilentCase{"TerminalNeverAnswers", Cursor::Never, PretendOutput::Terminal,
                   std::string(kFirstQuestions)},
        // The texts are taken away again and the cursor put back.
        SilentCase{"TextWraps", Cursor::NextRow, PretendOutput::Terminal,
                   std::string(kFirstQuestions) +
                       "\x1b[1;1H \u00B7 \x1b[6n\x1b[1;1H \u2500 \x1b[6n"
                       "\x1b[1;1H \U0001F1E8\U0001F1F3 \x1b[6n\x1b[1;1H\x1b[K\x1b[c"},
        SilentCase{"NoRoomLeftOnTheLine", Cursor::RightEdge, PretendOutput::Terminal,
                   std::string(kFirstQuestions)},
        SilentCase{"StandardOutputPiped", Cursor::Tells, PretendOutput::Pipe, ""},
        SilentCase{"StandardOutputAnotherTerminal", Cursor::Tells, PretendOutput::OtherTerminal,
                   ""}),
    [](const ::testing::TestParamInfo<SilentCase>& p) { return p.param.name; });

}  // namespace
}  // namespace valquin::width
