#pragma once
// East Asian mode: whether characters of East Asian Width class Ambiguous
// (Greek, Cyrillic, box drawing, "·", "…") take two cells, decided from the
// environment once per process.
//
//   LANG=zh_CN.UTF-8, no TERM            -> on   (EastAsianMode() == "locale_cjk")
//   LANG=zh_CN.UTF-8, TERM=xterm-256color -> off  ("modern_env")
//   RUNEWIDTH_EASTASIAN=1                -> on   ("override_on")
//
// Decision, first rule that applies: an override in RUNEWIDTH_EASTASIAN; a
// modern terminal (off); a CJK locale (on); otherwise off. Every step takes
// the environment to read, the process environment by default. The steps
// themselves are internal (width/east_asian_internal.hpp).

#include <string>

#include "width/environment.hpp"

namespace valquin::width {

// The decision for the process environment, made on the first call only;
// later calls (from any thread) give the stored result.
bool EastAsianDetect();

// The name of the deciding rule, evaluated anew on each call:
// "override_on", "override_off", "modern_env", "locale_cjk" or "default_ascii".
std::string EastAsianMode(const Environment& env = Environment::Process());

// A snapshot of the decision and what it read, for the table's debug trace.
struct DebugInfo {
  bool Detected = false;  // EastAsianDetect()
  std::string Mode;       // EastAsianMode()
  std::string OS;         // "linux", "illumos", ...
  // LC_ALL as read.
  std::string LcAll;
  // LC_CTYPE as read.
  std::string LcCtype;
  // LANG as read.
  std::string Lang;
  // RUNEWIDTH_EASTASIAN as read.
  std::string RunewidthEastAsian;
  // TERM as read.
  std::string Term;
  // TERM_PROGRAM as read.
  std::string TermProgram;
  // getNormalizedLocale().
  std::string NormalizedLocale;
  // checkLocale().
  bool IsCJKLocale = false;
  // isModernEnvironment().
  bool IsModernEnv = false;

  // One line, "key=value" pairs separated by spaces.
  std::string Text() const;
};
// The snapshot, taken from env now.
DebugInfo Debugging(const Environment& env = Environment::Process());

}  // namespace valquin::width
