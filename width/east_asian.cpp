/*
 * Decides East Asian mode for a given Environment by a first-match chain. RUNEWIDTH_EASTASIAN
 * comes first (checkOverrides), then the terminal variables (isModernEnvironment), then the locale
 * (getNormalizedLocale feeding isCJKLocale). detectEastAsian returns the chain's result, and
 * EastAsianMode walks the same chain to name the rule that decided, so the two must keep the same
 * order. EastAsianDetect is the only shared state: it runs the chain once on the process
 * environment and keeps the answer. startupFlags and Debugging build on these steps without
 * changing anything.
 */
#include "width/east_asian.hpp"

#include <algorithm>
#include <array>
#include <mutex>

#include "width/east_asian_internal.hpp"
#include "width/text_internal.hpp"

namespace valquin::width {
namespace {

// Matched only against a whole underscore-separated part after the language, so "en_sg" counts but
// "en_cnx" does not.
constexpr std::array<std::string_view, 8> kRegions = {"cn", "tw", "hk", "mo",
                                                      "jp", "kr", "kp", "sg"};

// Tried in this order; "ko" also catches Konkani ("kok"), as it always has.
constexpr std::array<std::string_view, 10> kLanguagePrefixes = {
    "zh", "ja", "ko", "chi", "zho", "jpn", "kor", "chinese", "japanese", "korean"};

// Compared whole and case-sensitively against a lower-cased TERM_PROGRAM or TERM, so every entry
// must stay lower case: "iTerm.app" becomes "iterm.app" before the lookup.
constexpr std::array<std::string_view, 19> kModernTerminals = {"vscode",
                                                               "visual studio code",
                                                               "iterm.app",
                                                               "iterm2",
                                                               "windows terminal",
                                                               "windowsterminal",
                                                               "alacritty",
                                                               "kitty",
                                                               "hyper",
                                                               "tabby",
                                                               "terminus",
                                                               "fluentterminal",
                                                               "warp",
                                                               "ghostty",
                                                               "rio",
                                                               "jetbrains-jediterm",
                                                               "xterm-kitty",
                                                               "xterm-ghostty",
                                                               "wezterm"};

// Exact equality, no case folding; callers lower-case the value first.
template <std::size_t N>
bool oneOf(std::string_view value, const std::array<std::string_view, N>& names) {
  return std::find(names.begin(), names.end(), value) != names.end();
}

bool contains(std::string_view text, std::string_view part) {
  return text.find(part) != std::string_view::npos;
}

// Fixed at compile time. __illumos__ is tested before __sun, so a build that defines both reports
// "illumos".
constexpr std::string_view kOperatingSystem =
#if defined(__illumos__)
    "illumos";
#elif defined(__sun)
    "solaris";
#elif defined(__linux__)
    "linux";
#elif defined(__APPLE__)
    "darwin";
#elif defined(__FreeBSD__)
    "freebsd";
#else
    "unknown";
#endif

}  // namespace

// An unset or empty variable and any unlisted word both return the default {applies = false},
// which lets the terminal and locale rules decide.
Override checkOverrides(const Environment& env) {
  const std::string value = env.Get("RUNEWIDTH_EASTASIAN");
  if (value.empty()) return {};
  // Lower-cased but not trimmed, so "TRUE" applies while " 1" or "1 " does not.
  const std::string lower = lowerCase(value);
  if (lower == "0" || lower == "off" || lower == "false" || lower == "no")
    return {.on = false, .applies = true};
  if (lower == "1" || lower == "on" || lower == "true" || lower == "yes")
    return {.on = true, .applies = true};
  return {};
}

bool isModernEnvironment(const Environment& env) {
  if (const std::string program = env.Get("TERM_PROGRAM");
      !program.empty() && oneOf(lowerCase(program), kModernTerminals))
    return true;
  // These three count by presence alone, whatever their value.
  if (!env.Get("TERM_PROGRAM_WSL").empty() || !env.Get("VTE_VERSION").empty() ||
      !env.Get("ALACRITTY_LOG").empty())
    return true;
  const std::string term = lowerCase(env.Get("TERM"));
  if (term.empty()) return false;
  // Substring tests: "xterm-256color" matches through "xterm", "screen-256color" through "screen",
  // while anything containing "xterm-mono" is left to the locale rule.
  return oneOf(term, kModernTerminals) ||
         (contains(term, "xterm") && !contains(term, "xterm-mono")) || contains(term, "screen") ||
         contains(term, "tmux");
}

std::string getNormalizedLocale(const Environment& env) {
  std::string locale;
  // The first non-empty variable wins even when it is "C", so LC_ALL=C hides a CJK LANG.
  for (std::string_view name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    locale = env.Get(name);
    if (!locale.empty()) break;
  }
  // Compared exactly, before lower-casing, so "c" and "posix" pass through and normalize to
  // themselves.
  if (locale.empty() || locale == "C" || locale == "POSIX") return {};
  std::string_view rest = locale;
  // Codeset first, then modifier: "de_DE.UTF-8@euro" gives "de_DE", then "de_de"; ".UTF-8" gives
  // "".
  rest = rest.substr(0, rest.find('.'));
  rest = rest.substr(0, rest.find('@'));
  return lowerCase(rest);
}

bool isCJKLocale(std::string_view normalized) {
  // Plain prefix tests with no word boundary, so "kok_in", "chinese_x" and "jpn_xx" all match.
  for (std::string_view prefix : kLanguagePrefixes)
    if (normalized.starts_with(prefix)) return true;
  std::size_t cut = normalized.find('_');
  // Without an underscore there is no territory part, so a bare "cn" is false.
  if (cut == std::string_view::npos) return false;
  // Each part runs from just after an underscore to the next one or the end: "en_us_kp" tries
  // "us", then "kp", and matches on "kp". A trailing "_" yields an empty part, which never
  // matches.
  while (cut != std::string_view::npos) {
    const std::size_t start = cut + 1;
    cut = normalized.find('_', start);
    if (oneOf(normalized.substr(
                  start, cut == std::string_view::npos ? std::string_view::npos : cut - start),
              kRegions))
      return true;
  }
  return false;
}

bool checkLocale(const Environment& env) {
  const std::string locale = getNormalizedLocale(env);
  return !locale.empty() && isCJKLocale(locale);
}

bool detectEastAsian(const Environment& env) {
  if (const Override o = checkOverrides(env); o.applies) return o.on;
  if (isModernEnvironment(env)) return false;
  return checkLocale(env);
}

// call_once makes the first caller's read of the process environment the only one, even across
// threads; later changes to the environment are never seen.
bool EastAsianDetect() {
  static std::once_flag once;
  static bool detected = false;
  std::call_once(once, [] { detected = detectEastAsian(Environment::Process()); });
  return detected;
}

// Repeats detectEastAsian's order step by step, so the name always belongs to the rule that
// actually decided.
std::string EastAsianMode(const Environment& env) {
  if (const Override o = checkOverrides(env); o.applies)
    return o.on ? "override_on" : "override_off";
  if (isModernEnvironment(env)) return "modern_env";
  if (checkLocale(env)) return "locale_cjk";
  return "default_ascii";
}

Flags startupFlags(bool eastAsian, const Environment& env) {
  // The terminal test runs only when the mode is on.
  return {.eastAsian = eastAsian, .narrowBoxDrawing = eastAsian && isModernEnvironment(env)};
}

DebugInfo Debugging(const Environment& env) {
  DebugInfo info;
  // Taken from the cached process-wide decision, not from env, so it can disagree with Mode when
  // env is not the process environment.
  info.Detected = EastAsianDetect();
  info.Mode = EastAsianMode(env);
  info.OS = kOperatingSystem;
  info.LcAll = env.Get("LC_ALL");
  info.LcCtype = env.Get("LC_CTYPE");
  info.Lang = env.Get("LANG");
  info.RunewidthEastAsian = env.Get("RUNEWIDTH_EASTASIAN");
  info.Term = env.Get("TERM");
  info.TermProgram = env.Get("TERM_PROGRAM");
  info.NormalizedLocale = getNormalizedLocale(env);
  // Computed from the normalized locale directly; an empty one gives false.
  info.IsCJKLocale = isCJKLocale(info.NormalizedLocale);
  info.IsModernEnv = isModernEnvironment(env);
  return info;
}

std::string DebugInfo::Text() const {
  auto flag = [](bool b) { return b ? std::string("true") : std::string("false"); };
  // Values are written as read, without quoting.
  return "detected=" + flag(Detected) + " mode=" + Mode + " os=" + OS + " LC_ALL=" + LcAll +
         " LC_CTYPE=" + LcCtype + " LANG=" + Lang + " RUNEWIDTH_EASTASIAN=" + RunewidthEastAsian +
         " TERM=" + Term + " TERM_PROGRAM=" + TermProgram + " locale=" + NormalizedLocale +
         " cjk=" + flag(IsCJKLocale) + " modern=" + flag(IsModernEnv);
}

}  // namespace valquin::width
