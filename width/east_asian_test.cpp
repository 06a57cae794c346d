// The East Asian mode decision, row by row, each case with its own
// environment; and the real start-up path in child processes.
#include "width/east_asian.hpp"

#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "width/east_asian_internal.hpp"
#include "width/width.hpp"
#include "width/width_internal.hpp"

namespace valquin::width {
namespace {

using Vars = std::map<std::string, std::string, std::less<>>;

// One row of the decision table: eastAsian is the expected detection, narrowBox the expected
// narrowBoxDrawing flag, mode the expected EastAsianMode name.
struct DecisionCase {
  const char* name;
  Vars vars;
  bool eastAsian;
  bool narrowBox;
  const char* mode;
};

const std::vector<DecisionCase>& decisionCases() {
  // Built on first use and kept for the rest of the run.
  static const std::vector<DecisionCase> kCases = {
      // The decision table, one row or more per line of it.
      {"on value, modern terminal",
       {{"RUNEWIDTH_EASTASIAN", "1"}, {"TERM_PROGRAM", "WezTerm"}},
       true,
       true,
       "override_on"},
      {"on value, modern by TERM",
       {{"RUNEWIDTH_EASTASIAN", "yes"}, {"TERM", "xterm-256color"}},
       true,
       true,
       "override_on"},
      {"on value, not modern",
       {{"RUNEWIDTH_EASTASIAN", "1"}, {"TERM", "linux"}},
       true,
       false,
       "override_on"},
      {"on value, nothing else", {{"RUNEWIDTH_EASTASIAN", "on"}}, true, false, "override_on"},
      {"off value, modern, CJK",
       {{"RUNEWIDTH_EASTASIAN", "0"}, {"TERM", "xterm"}, {"LANG", "zh_CN.UTF-8"}},
       false,
       false,
       "override_off"},
      {"off value, CJK locale",
       {{"RUNEWIDTH_EASTASIAN", "off"}, {"LANG", "ja_JP.UTF-8"}},
       false,
       false,
       "override_off"},
      {"no override, modern, CJK",
       {{"LANG", "zh_CN.UTF-8"}, {"TERM", "xterm-256color"}},
       false,
       false,
       "modern_env"},
      {"other override value, modern",
       {{"RUNEWIDTH_EASTASIAN", "2"}, {"VTE_VERSION", "7000"}},
       false,
       false,
       "modern_env"},
      {"no override, not modern, CJK", {{"LANG", "zh_CN.UTF-8"}}, true, false, "locale_cjk"},
      {"xterm-mono is not modern",
       {{"LANG", "zh_CN.UTF-8"}, {"TERM", "xterm-mono"}},
       true,
       false,
       "locale_cjk"},
      {"nothing set", {}, false, false, "default_ascii"},
      {"not modern, not CJK",
       {{"LANG", "en_US.UTF-8"}, {"TERM", "vt100"}},
       false,
       false,
       "default_ascii"},
      // Override values.
      {"TRUE in capitals counts as on",
       {{"RUNEWIDTH_EASTASIAN", "TRUE"}},
       true,
       false,
       "override_on"},
      {"No in mixed case counts as off",
       {{"RUNEWIDTH_EASTASIAN", "No"}, {"LANG", "ko_KR"}},
       false,
       false,
       "override_off"},
      {"leading space: no override",
       {{"RUNEWIDTH_EASTASIAN", " 1"}},
       false,
       false,
       "default_ascii"},
      {"2: no override, locale decides",
       {{"RUNEWIDTH_EASTASIAN", "2"}, {"LANG", "zh_TW"}},
       true,
       false,
       "locale_cjk"},
      // Locales.
      {"LC_ALL C wins over LANG",
       {{"LC_ALL", "C"}, {"LANG", "ja_JP.UTF-8"}},
       false,
       false,
       "default_ascii"},
      {"LC_ALL POSIX wins over LANG",
       {{"LC_ALL", "POSIX"}, {"LANG", "ja_JP.UTF-8"}},
       false,
       false,
       "default_ascii"},
      {"LC_CTYPE before LANG",
       {{"LC_CTYPE", "ko_KR.EUC-KR"}, {"LANG", "en_US"}},
       true,
       false,
       "locale_cjk"},
      {"empty LC_ALL is unset",
       {{"LC_ALL", ""}, {"LANG", "zh_HK.Big5"}},
       true,
       false,
       "locale_cjk"},
      {"region sg", {{"LANG", "en_SG.UTF-8"}}, true, false, "locale_cjk"},
      {"en_US", {{"LANG", "en_US.UTF-8"}}, false, false, "default_ascii"},
      {"kok_IN by prefix ko", {{"LANG", "kok_IN"}}, true, false, "locale_cjk"},
      {"sr_RS@latin", {{"LANG", "sr_RS@latin"}}, false, false, "default_ascii"},
      {"C.UTF-8", {{"LANG", "C.UTF-8"}}, false, false, "default_ascii"},
      {"modifier cut", {{"LANG", "ja_JP@cjknarrow"}}, true, false, "locale_cjk"},
      {"lower-case c is not C", {{"LANG", "c"}}, false, false, "default_ascii"},
      // Modern terminal tests in their order.
      {"TERM_PROGRAM in any case",
       {{"TERM_PROGRAM", "iTerm.app"}, {"LANG", "zh_CN"}},
       false,
       false,
       "modern_env"},
      {"TERM_PROGRAM unknown",
       {{"TERM_PROGRAM", "Apple_Terminal"}, {"LANG", "zh_CN"}},
       true,
       false,
       "locale_cjk"},
      {"TERM_PROGRAM_WSL",
       {{"TERM_PROGRAM_WSL", "1"}, {"LANG", "zh_CN"}},
       false,
       false,
       "modern_env"},
      {"ALACRITTY_LOG",
       {{"ALACRITTY_LOG", "/tmp/a.log"}, {"LANG", "zh_CN"}},
       false,
       false,
       "modern_env"},
      {"TERM a modern name",
       {{"TERM", "alacritty"}, {"LANG", "zh_CN"}},
       false,
       false,
       "modern_env"},
      {"TERM screen", {{"TERM", "screen-256color"}, {"LANG", "zh_CN"}}, false, false, "modern_env"},
      {"TERM tmux", {{"TERM", "tmux-256color"}, {"LANG", "zh_CN"}}, false, false, "modern_env"},
      {"TERM XTERM in capitals",
       {{"TERM", "XTERM"}, {"LANG", "zh_CN"}},
       false,
       false,
       "modern_env"},
      {"TERM linux", {{"TERM", "linux"}, {"LANG", "zh_CN"}}, true, false, "locale_cjk"},
  };
  return kCases;
}

TEST(EastAsian, DecisionTable) {
  // Each row gets its own environment from the map, so the process environment is never consulted.
  // Detection, the derived flags and the mode name are all checked, so any drift between
  // detectEastAsian and EastAsianMode shows up as a failure.
  for (const DecisionCase& c : decisionCases()) {
    SCOPED_TRACE(c.name);
    const Environment env = Environment::FromMap(c.vars);
    const bool detected = detectEastAsian(env);
    EXPECT_EQ(detected, c.eastAsian);
    // The flags are derived from the detected value rather than the expected one, so a detection
    // error surfaces here as well.
    EXPECT_EQ(startupFlags(detected, env),
              (Flags{.eastAsian = c.eastAsian, .narrowBoxDrawing = c.narrowBox}));
    EXPECT_EQ(EastAsianMode(env), c.mode);
  }
}

// Checks the flags end to end. "é" is Ambiguous, so it takes 2 cells only when the mode is on. "─"
// is in U+2500..U+257F, so it takes 2 only when the mode is on and narrow box drawing is off. The
// on-WezTerm row is modern and gets 1; the on-Linux-console row is not modern and gets 2.
TEST(EastAsian, FlagsDecideTheAmbiguousAndBoxWidths) {
  const struct {
    const char* name;
    Vars vars;
    int eAcute, boxLine;
  } cases[] = {
      {"override on in WezTerm", {{"RUNEWIDTH_EASTASIAN", "1"}, {"TERM_PROGRAM", "WezTerm"}}, 2, 1},
      {"override on in the Linux console", {{"RUNEWIDTH_EASTASIAN", "1"}, {"TERM", "linux"}}, 2, 2},
      {"default", {}, 1, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Environment env = Environment::FromMap(c.vars);
    const Flags flags = startupFlags(detectEastAsian(env), env);
    EXPECT_EQ(measure("é", flags), c.eAcute);
    EXPECT_EQ(measure("─", flags), c.boxLine);
  }
}

TEST(EastAsian, NormalizedLocale) {
  const struct {
    Vars vars;
    const char* want;
  } cases[] = {
      {{}, ""},
      {{{"LANG", "zh_TW.Big5"}}, "zh_tw"},
      {{{"LANG", "de_DE.UTF-8@euro"}}, "de_de"},
      {{{"LANG", "sr_RS@latin"}}, "sr_rs"},
      {{{"LANG", "C.UTF-8"}}, "c"},
      {{{"LC_ALL", "C"}, {"LANG", "ja_JP"}}, ""},
      {{{"LANG", "POSIX"}}, ""},
      {{{"LANG", "posix"}}, "posix"},
      {{{"LANG", ".UTF-8"}}, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.vars));
    EXPECT_EQ(getNormalizedLocale(Environment::FromMap(c.vars)), c.want);
  }
}

TEST(EastAsian, CJKLocale) {
  const struct {
    const char* locale;
    bool want;
  } cases[] = {
      {"zh", true},       {"zh_cn", true}, {"ja", true},     {"korean", true},  {"chinese_x", true},
      {"kok_in", true},   {"en_sg", true}, {"en_us", false}, {"fr_cn", true},   {"pt_mo", true},
      {"en_us_kp", true}, {"en", false},   {"cn", false},    {"_cn", true},     {"en_", false},
      {"en_cnx", false},  {"", false},     {"jpn_xx", true}, {"fr_tw_x", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.locale);
    EXPECT_EQ(isCJKLocale(c.locale), c.want);
  }
  // "C" normalizes to empty, and checkLocale is false on empty without calling isCJKLocale.
  EXPECT_FALSE(checkLocale(Environment::FromMap({{"LANG", "C"}})));
  EXPECT_TRUE(checkLocale(Environment::FromMap({{"LANG", "zh_CN.UTF-8"}})));
}

TEST(EastAsian, Overrides) {
  const struct {
    const char* value;
    bool on, applies;
  } cases[] = {
      {"", false, false},  {"1", true, true},        {"on", true, true},   {"TRUE", true, true},
      {"Yes", true, true}, {"0", false, true},       {"OFF", false, true}, {"false", false, true},
      {"no", false, true}, {" 1", false, false},     {"1 ", false, false}, {"2", false, false},
      {"y", false, false}, {"enable", false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    const Override o = checkOverrides(Environment::FromMap({{"RUNEWIDTH_EASTASIAN", c.value}}));
    EXPECT_EQ(o.on, c.on);
    EXPECT_EQ(o.applies, c.applies);
  }
}

TEST(EastAsian, DebuggingReportsWhatItRead) {
  // TERM=xterm makes this modern, so the mode is modern_env even though the locale is CJK, and
  // both flags report true.
  const Environment env =
      Environment::FromMap({{"LANG", "zh_CN.UTF-8"}, {"TERM", "xterm"}, {"TERM_PROGRAM", "x"}});
  const DebugInfo info = Debugging(env);
  // Detected reads the process-wide decision, so it is compared against EastAsianDetect() rather
  // than against a fixed value.
  EXPECT_EQ(info.Detected, EastAsianDetect());
  EXPECT_EQ(info.Mode, "modern_env");
  EXPECT_FALSE(info.OS.empty());
  EXPECT_EQ(info.Lang, "zh_CN.UTF-8");
  EXPECT_EQ(info.Term, "xterm");
  EXPECT_EQ(info.TermProgram, "x");
  EXPECT_EQ(info.NormalizedLocale, "zh_cn");
  EXPECT_TRUE(info.IsCJKLocale);
  EXPECT_TRUE(info.IsModernEnv);
  EXPECT_NE(info.Text().find("mode=modern_env"), std::string::npos);
}

// --- The real start-up, in child processes with their own environment. ---

// Runs width/probe/start_up_probe.cpp with exactly these environment
// variables and gives its report line.
std::string runProbe(const std::vector<std::string>& vars) {
  // posix_spawn takes non-const char*, so the strings are copied into owned storage. envp must end
  // with a null pointer, and it replaces the child's whole environment.
  std::vector<std::string> env = vars;
  std::vector<char*> envp;
  envp.reserve(env.size() + 1);
  for (auto& v : env) envp.push_back(v.data());
  envp.push_back(nullptr);
  std::string exe = VALQUIN_START_UP_PROBE;
  char* argv[] = {exe.data(), nullptr};

  int pipeFds[2];
  // The child's standard output is redirected to the write end, and the child closes its copy of
  // the read end.
  if (pipe(pipeFds) != 0) return "pipe failed";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
  pid_t pid = 0;
  const int rc = posix_spawn(&pid, exe.c_str(), &actions, nullptr, argv, envp.data());
  posix_spawn_file_actions_destroy(&actions);
  // The parent must close its write end before reading; otherwise read would never see end of file
  // and the loop would block forever.
  close(pipeFds[1]);
  std::string out;
  std::array<char, 4096> buf;
  // Reads until end of file or an error.
  for (ssize_t n; (n = read(pipeFds[0], buf.data(), buf.size())) > 0;)
    out.append(buf.data(), static_cast<std::size_t>(n));
  close(pipeFds[0]);
  // Checked only after the pipe is drained and closed; on a failed spawn nothing holds the write
  // end, so the read above returns at once.
  if (rc != 0) return "spawn failed";
  int status = 0;
  // Reaps the child; its exit status is not checked, only its report.
  waitpid(pid, &status, 0);
  const auto at = out.find("probe:");
  // The result runs from "probe:" up to the next newline; with no newline, substr simply takes the
  // rest.
  return at == std::string::npos ? "no report" : out.substr(at, out.find('\n', at) - at);
}

TEST(StartUp, ReadsTheProcessEnvironmentOnce) {
  const struct {
    std::vector<std::string> vars;
    // The two flag digits are eastAsian then narrowBoxDrawing: "11" is on plus narrow, "10" is on
    // without narrow. The cluster-mode digit is the mode the probe ended up with. The last field
    // is the flag emoji: two regional indicators of 2 cells each make 4 when counted per code
    // point, and 2 when counted as one grapheme cluster.
    const char* want;  // flags, é, ─, mode, cluster mode, 🇨🇳
  } cases[] = {
      {{}, "probe:00:1:1:default_ascii:0:4"},
      {{"LANG=zh_CN.UTF-8"}, "probe:10:2:2:locale_cjk:0:4"},
      {{"LANG=zh_CN.UTF-8", "TERM=xterm-256color"}, "probe:00:1:1:modern_env:0:4"},
      {{"RUNEWIDTH_EASTASIAN=1", "TERM_PROGRAM=WezTerm"}, "probe:11:2:1:override_on:0:4"},
      {{"RUNEWIDTH_EASTASIAN=1", "TERM=linux"}, "probe:10:2:2:override_on:0:4"},
      {{"VALQUIN_WIDTH_CLUSTERS=GraPhemes"}, "probe:00:1:1:default_ascii:1:2"},
      // Standard output is a pipe: no terminal to ask, so the Graphemes count.
      {{"VALQUIN_WIDTH_CLUSTERS=terminal", "LANG=zh_CN.UTF-8"}, "probe:10:2:2:locale_cjk:2:2"},
      {{"VALQUIN_WIDTH_CLUSTERS=clusters"}, "probe:00:1:1:default_ascii:0:4"},
  };
  // Each case runs in a fresh process, so the once-only detection reads that case's environment
  // rather than this test process's.
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.vars));
    EXPECT_EQ(runProbe(c.vars), c.want);
  }
}

}  // namespace
}  // namespace valquin::width
