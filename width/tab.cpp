/*
 * Finds the width of a tab once per process. It tries the environment variables, then
 * .editorconfig files from the working directory up, then project markers in that directory, then
 * TERM; the first positive value wins. Tabinal::Size runs this detection once, publishes the
 * result under a lock and falls back to 8.
 */
#include "width/tab_internal.hpp"

#include <array>
#include <fstream>
#include <string>
#include <system_error>

#include "width/text_internal.hpp"
#include "width/width.hpp"

namespace valquin::width {
namespace {

constexpr int kDefaultTab = 8;
constexpr int kMaxTab = 32;

constexpr std::array<std::string_view, 6> kSourceExtensions = {".go", ".py",   ".js",
                                                               ".ts", ".java", ".rs"};

constexpr std::array<std::string_view, 15> kProjectFiles = {
    "go.mod",         "go.sum",       "package.json",     "package-lock.json", "yarn.lock",
    "pnpm-lock.yaml", "setup.py",     "pyproject.toml",   "requirements.txt",  "Pipfile",
    "pom.xml",        "build.gradle", "build.gradle.kts", "Cargo.toml",        "composer.json"};

// Callers pass only positive values, so the result is 1 to 32: TABWIDTH=100 gives 32.
int capped(long long value) { return value > kMaxTab ? kMaxTab : static_cast<int>(value); }

// A positive integer, else 0.
long long positive(std::string_view text) {
  long long value = 0;
  // A parse failure, zero and negative values all give 0, so "0" or "-4" counts as no value and
  // the search goes on.
  return parseInteger(text, value) && value > 0 ? value : 0;
}

bool contains(std::string_view text, std::string_view part) {
  return text.find(part) != std::string_view::npos;
}

int fromVariables(const Environment& env) {
  // TABWIDTH is tried before TS, and TS before VIM_TABSTOP; an unusable earlier value falls
  // through to the next name.
  for (std::string_view name : {"TABWIDTH", "TS", "VIM_TABSTOP"})
    if (const long long value = positive(env.Get(name)); value > 0) return capped(value);
  return 0;
}

int fromEditorConfig(const std::filesystem::path& workingDir) {
  std::filesystem::path dir = workingDir;
  while (!dir.empty() && dir != "/" && dir != ".") {
    // The nearest file with a positive width wins; a file with no relevant key lets the search go
    // on upward.
    if (const int width = editorConfigTabWidth(dir / ".editorconfig"); width > 0) return width;
    std::filesystem::path parent = dir.parent_path();
    // At a path's top, parent_path returns the path itself, so the walk ends here.
    if (parent == dir) break;
    dir = std::move(parent);
  }
  return 0;
}

int fromProject(const std::filesystem::path& workingDir) {
  std::error_code ec;
  // On an error, exists reports false, so an unreadable marker counts as absent.
  for (std::string_view name : kProjectFiles)
    if (std::filesystem::exists(workingDir / name, ec)) return 4;
  // Only the directory's own entries are looked at, not those of its subdirectories, and the first
  // error ends the listing.
  for (std::filesystem::directory_iterator it(workingDir, ec), end; !ec && it != end;
       it.increment(ec)) {
    const std::string name = it->path().filename().string();
    for (std::string_view ext : kSourceExtensions)
      if (std::string_view(name).ends_with(ext)) return 4;
  }
  return 0;
}

int fromTerminal(const Environment& env) {
  const std::string term = lowerCase(env.Get("TERM"));
  if (term.empty()) return 0;
  // vt52 is tested before the families; matches are substrings, so "xterm-256color" gives 8.
  if (contains(term, "vt52")) return 2;
  for (std::string_view family : {"xterm", "screen", "tmux", "linux", "ansi", "rxvt"})
    if (contains(term, family)) return 8;
  return 0;
}

std::optional<std::filesystem::path> processWorkingDir() {
  std::error_code ec;
  std::filesystem::path dir = std::filesystem::current_path(ec);
  if (ec) return std::nullopt;
  return dir;
}

}  // namespace

int editorConfigTabWidth(const std::filesystem::path& file) {
  // Only a regular file is read: a named pipe would block the measure for
  // ever, and a link to a device such as /dev/zero would never end a line.
  std::error_code ec;
  if (!std::filesystem::is_regular_file(file, ec)) return 0;
  std::ifstream in(file);
  if (!in) return 0;
  bool relevant = false;
  std::string raw;
  while (std::getline(in, raw)) {
    const std::string_view line = trimSpace(raw);
    if (line.empty() || line.front() == '#' || line.front() == ';') continue;
    if (line.size() >= 2 && line.front() == '[' && line.back() == ']') {
      const std::string_view section = line.substr(1, line.size() - 2);
      // Each section header resets relevance: "*" or any section naming a listed extension, as
      // "[*.py]", makes the following keys count. Keys before the first header never count.
      relevant = section == "*";
      for (std::string_view ext : kSourceExtensions) relevant = relevant || contains(section, ext);
      continue;
    }
    if (!relevant) continue;
    const std::size_t eq = line.find('=');
    if (eq == std::string_view::npos) continue;
    const std::string_view key = trimSpace(line.substr(0, eq));
    const std::string_view value = trimSpace(line.substr(eq + 1));
    // indent_size = tab gives no number and is skipped. The first positive tab_width or
    // indent_size in a relevant section is the answer.
    if (key == "tab_width" || (key == "indent_size" && value != "tab"))
      if (const long long width = positive(value); width > 0) return capped(width);
  }
  return 0;
}

int detectTabWidth(const Environment& env, const std::optional<std::filesystem::path>& workingDir) {
  if (const int width = fromVariables(env); width > 0) return width;
  if (workingDir) {
    if (const int width = fromEditorConfig(*workingDir); width > 0) return width;
    if (const int width = fromProject(*workingDir); width > 0) return width;
  }
  return fromTerminal(env);
}

// The working-directory function is not called here; Size calls it only when detection runs.
Tabinal::Tabinal() : Tabinal(Environment::Process(), processWorkingDir) {}

Tabinal::Tabinal(Environment env, WorkingDirectory workingDir)
    : env_(std::move(env)), workingDir_(std::move(workingDir)) {}

int Tabinal::Size() {
  // Detection runs outside the lock, and callers that arrive during it wait in call_once. The lock
  // then orders the write before every later read.
  std::call_once(once_, [this] {
    const int detected = detectTabWidth(env_, workingDir_ ? workingDir_() : std::nullopt);
    std::unique_lock lock(mu_);
    width_ = detected;
  });
  std::shared_lock lock(mu_);
  // A width of 0 means no source gave a value.
  return width_ > 0 ? width_ : kDefaultTab;
}

Tabinal& TabInstance() {
  // Built on the first call; the language makes that first construction happen only once across
  // threads.
  static Tabinal instance;
  return instance;
}

int TabWidth() { return TabInstance().Size(); }

}  // namespace valquin::width
