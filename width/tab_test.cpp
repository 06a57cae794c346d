// Tab width detection: variables, .editorconfig up the tree, the project
// heuristic and TERM, in that order; and the once-only detector.
#include "width/tab_internal.hpp"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace valquin::width {
namespace {

namespace fs = std::filesystem;
using Vars = std::map<std::string, std::string, std::less<>>;
const Environment kNoVariables = Environment::FromMap({});

// A fresh directory tree under the system's temporary directory.
class TempTree {
 public:
  // mkdtemp replaces the trailing X's in pattern's own buffer, so each tree gets a fresh, unique
  // directory, and root_ takes the name it returns.
  TempTree() {
    std::string pattern = (fs::temp_directory_path() / "valquin-tab-XXXXXX").string();
    root_ = mkdtemp(pattern.data());
  }
  // The error_code overload of remove_all reports failure through ec instead of throwing, so the
  // destructor cannot throw.
  ~TempTree() {
    std::error_code ec;
    fs::remove_all(root_, ec);
  }
  // Creates rel under the root, with any missing parents, and returns its path; tests use it both
  // to make a directory and to name a file in it.
  fs::path Dir(const std::string& rel) const {
    fs::path p = root_ / rel;
    fs::create_directories(p);
    return p;
  }
  // The parent directory is made first; the stream truncates, so writing the same rel again
  // replaces the earlier text.
  void Write(const std::string& rel, const std::string& text) const {
    Dir(fs::path(rel).parent_path().string());
    std::ofstream(root_ / rel) << text;
  }

 private:
  fs::path root_;
};

// TABWIDTH, then TS, then VIM_TABSTOP: a value that is not a plain positive integer (" 4", "abc",
// "0", "-1", "4.5") is passed over, and values past 32, even ones that overflow, become 32. For
// example, TABWIDTH "0" and TS "-1" are both skipped, so VIM_TABSTOP gives 6.
TEST(TabWidth, Variables) {
  const struct {
    Vars vars;
    int want;
  } cases[] = {
      {{{"TABWIDTH", "4"}}, 4},
      {{{"TABWIDTH", "32"}}, 32},
      {{{"TABWIDTH", "100"}}, 32},
      {{{"TABWIDTH", "99999999999999999999999"}}, 32},
      {{{"TABWIDTH", "+3"}}, 3},
      {{{"TABWIDTH", "abc"}, {"TS", "3"}}, 3},
      {{{"TABWIDTH", " 4"}, {"TS", "5"}}, 5},
      {{{"TABWIDTH", "0"}, {"TS", "-1"}, {"VIM_TABSTOP", "6"}}, 6},
      {{{"TS", "2"}, {"VIM_TABSTOP", "6"}}, 2},
      {{{"TABWIDTH", "4.5"}}, 0},
      {{{"TABWIDTH", "-99999999999999999999999"}}, 0},
      {{}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.vars));
    // With no directory, neither .editorconfig nor the project files are looked at, and with no
    // TERM the only source is the variables.
    EXPECT_EQ(detectTabWidth(Environment::FromMap(c.vars), std::nullopt), c.want);
  }
}

TEST(TabWidth, EditorConfigFile) {
  const struct {
    const char* name;
    std::string text;
    int want;
  } cases[] = {
      {"star section", "[*]\ntab_width = 3\n", 3},
      {"indent_size", "[*.go]\nindent_size=2\n", 2},
      {"indent_size tab is skipped", "[*]\nindent_size = tab\ntab_width = 5\n", 5},
      {"no section: not read", "tab_width = 3\n", 0},
      {"irrelevant section", "[*.md]\ntab_width = 3\n", 0},
      {"relevant after irrelevant", "[*.md]\ntab_width = 3\n[lib/*.js]\ntab_width = 6\n", 6},
      {"brace lists are not expanded", "[*.{js,ts}]\ntab_width = 6\n", 0},
      {"relevance ends with its section", "[*]\n[Makefile]\ntab_width = 3\n", 0},
      {"comments, blanks, white space", "# c\n; c\n\n  [*.rs]  \n   tab_width   =   7   \n", 7},
      {"capped at 32", "[*]\ntab_width = 40\n", 32},
      {"zero and junk skipped", "[*]\ntab_width = 0\ntab_width = x\nindent_size = 4\n", 4},
      {"key is exact", "[*]\nTab_Width = 3\ntabwidth = 3\n", 0},
      {"no equals sign", "[*]\ntab_width 3\n", 0},
      {"CRLF lines", "[*]\r\ntab_width = 3\r\n", 3},
      {"section text containing .py", "[src/**.py]\ntab_width = 3\n", 3},
      {"[*] exactly, not [**]", "[**]\ntab_width = 3\n", 0},
  };
  // One tree serves every case: each Write truncates f/.editorconfig, so a case sees only its own
  // text.
  TempTree tree;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    tree.Write("f/.editorconfig", c.text);
    EXPECT_EQ(editorConfigTabWidth(tree.Dir("f") / ".editorconfig"), c.want);
  }
  // Dir creates "none" but no file in it, so this reads a file that does not exist.
  EXPECT_EQ(editorConfigTabWidth(tree.Dir("none") / ".editorconfig"), 0) << "missing file";
}

// The search starts in cwd and climbs; a/b's file has only a "[*.md]" section, gives no value and
// is passed over, so a's 3 stands until c's own file gives 6.
TEST(TabWidth, EditorConfigNearestFileThatGivesAValue) {
  TempTree tree;
  const fs::path cwd = tree.Dir("a/b/c");
  tree.Write("a/.editorconfig", "[*]\ntab_width = 3\n");
  EXPECT_EQ(detectTabWidth(kNoVariables, cwd), 3) << "found two levels up";
  tree.Write("a/b/.editorconfig", "[*.md]\ntab_width = 5\n");
  EXPECT_EQ(detectTabWidth(kNoVariables, cwd), 3) << "a file without a value is passed over";
  tree.Write("a/b/c/.editorconfig", "[*.py]\nindent_size = 6\n");
  EXPECT_EQ(detectTabWidth(kNoVariables, cwd), 6) << "the working directory's own file first";
}

TEST(TabWidth, SourcesInOrder) {
  TempTree tree;
  // editor holds both go.mod and .editorconfig, so its 3 (not the project's 4) shows .editorconfig
  // is consulted first.
  const fs::path project = tree.Dir("project"), editor = tree.Dir("editor"),
                 plain = tree.Dir("plain");
  tree.Write("project/go.mod", "module x\n");
  tree.Write("editor/go.mod", "module x\n");
  tree.Write("editor/.editorconfig", "[*]\ntab_width = 3\n");
  const struct {
    const char* name;
    Vars vars;
    fs::path dir;
    int want;
  } cases[] = {
      {"variable beats .editorconfig", {{"TABWIDTH", "5"}}, editor, 5},
      {".editorconfig beats the project", {{"TERM", "vt52"}}, editor, 3},
      {"project beats TERM", {{"TERM", "vt52"}}, project, 4},
      {"TERM vt52", {{"TERM", "vt52"}}, plain, 2},
      {"TERM in capitals", {{"TERM", "VT52-basic"}}, plain, 2},
      {"TERM xterm", {{"TERM", "xterm-256color"}}, plain, 8},
      {"TERM rxvt", {{"TERM", "rxvt-unicode"}}, plain, 8},
      {"TERM unknown", {{"TERM", "dumb"}}, plain, 0},
      {"nothing", {}, plain, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(detectTabWidth(Environment::FromMap(c.vars), c.dir), c.want);
  }
}

// Any one of these files makes a directory a project (width 4), even ".go" alone; "main.go.txt"
// does not, as the extension must end the name.
TEST(TabWidth, ProjectFilesAndSourcePatterns) {
  const char* names[] = {"go.mod",
                         "go.sum",
                         "package.json",
                         "package-lock.json",
                         "yarn.lock",
                         "pnpm-lock.yaml",
                         "setup.py",
                         "pyproject.toml",
                         "requirements.txt",
                         "Pipfile",
                         "pom.xml",
                         "build.gradle",
                         "build.gradle.kts",
                         "Cargo.toml",
                         "composer.json",
                         "main.go",
                         "app.py",
                         "x.js",
                         "x.ts",
                         "Main.java",
                         "lib.rs",
                         ".go"};
  for (const char* name : names) {
    SCOPED_TRACE(name);
    // A fresh tree for each name, so one file's presence cannot make another case pass.
    TempTree tree;
    tree.Write(std::string("p/") + name, "");
    EXPECT_EQ(detectTabWidth(kNoVariables, tree.Dir("p")), 4);
  }
  TempTree tree;
  tree.Write("p/notes.md", "");
  tree.Write("p/main.go.txt", "");
  EXPECT_EQ(detectTabWidth(kNoVariables, tree.Dir("p")), 0);
}

// Eight threads share one Tabinal; with TERM "dumb" and no directory detection gives 0, which
// Size() turns into 8.
TEST(Tabinal, DetectsOnceAndDefaultsToEight) {
  std::atomic<int> lookups = 0;
  Tabinal tabs(Environment::FromMap({{"TERM", "dumb"}}), [&] {
    ++lookups;
    return std::optional<fs::path>();
  });
  std::vector<std::thread> threads;
  threads.reserve(8);
  std::atomic<int> wrong = 0;
  for (int t = 0; t < 8; ++t)
    threads.emplace_back([&] {
      for (int i = 0; i < 1000; ++i)
        if (tabs.Size() != 8) ++wrong;
    });
  for (auto& th : threads) th.join();
  EXPECT_EQ(wrong, 0);
  // The directory lookup ran exactly once across all 8000 calls to Size().
  EXPECT_EQ(lookups, 1);
}

TEST(Tabinal, GivesTheDetectedValue) {
  Tabinal tabs(Environment::FromMap({{"TS", "3"}}), [] { return std::optional<fs::path>(); });
  EXPECT_EQ(tabs.Size(), 3);
  // TabInstance gives the same object on every call.
  EXPECT_EQ(&TabInstance(), &TabInstance());
}

}  // namespace
}  // namespace valquin::width
