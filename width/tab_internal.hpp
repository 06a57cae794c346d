#pragma once
// The detection behind TabWidth (width/width.hpp): the width of a tab in
// cells, found once per process on first use.
//
//   TabInstance().Size();       // 8 unless something below says otherwise
//   TABWIDTH=4 -> 4;  TABWIDTH=100 -> 32
//
// Sources, first that gives a value: TABWIDTH, TS, VIM_TABSTOP; tab_width or
// indent_size in the nearest ".editorconfig" from the working directory up
// (sections "*" or naming .go/.py/.js/.ts/.java/.rs files); 4 in a source
// project directory (go.mod, package.json, Cargo.toml, *.py, ...); TERM
// ("vt52" 2; xterm, screen, tmux, linux, ansi, rxvt 8). Values cap at 32.

#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <shared_mutex>

#include "width/environment.hpp"

namespace valquin::width {

// The tab width detector. Detection runs at most once; its result is
// published under a read-write lock.
class Tabinal {
 public:
  // Gives the working directory, or nullopt when it is not known.
  using WorkingDirectory = std::function<std::optional<std::filesystem::path>()>;

  // Reads the process environment and working directory.
  Tabinal();
  // Reads the given sources instead; workingDir gives nullopt when unknown.
  Tabinal(Environment env, WorkingDirectory workingDir);
  Tabinal(const Tabinal&) = delete;
  Tabinal& operator=(const Tabinal&) = delete;

  // The detected width, or 8 when detection found nothing.
  int Size();

 private:
  std::once_flag once_;
  int width_ = 0;  // 0 until detected, and when nothing was found
  std::shared_mutex mu_;
  Environment env_;
  WorkingDirectory workingDir_;
};

// The process-wide detector, made on the first call.
Tabinal& TabInstance();

// The detection itself: 1 to 32, or 0 when no source gives a value.
int detectTabWidth(const Environment& env, const std::optional<std::filesystem::path>& workingDir);

// The value a single ".editorconfig" file gives, 0 for none (or no file).
int editorConfigTabWidth(const std::filesystem::path& file);

}  // namespace valquin::width
