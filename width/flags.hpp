#pragma once
// The two process-wide width flags, set at start-up from the environment
// (width/east_asian.hpp), and afterwards only by a program that asks
// (SetFlags) or, in the Terminal mode, from the terminal's answer
// (width/cluster.hpp).

namespace valquin::width {

// How the width functions count Ambiguous and box-drawing characters.
struct Flags {
  // Ambiguous characters (East Asian Width class A) take two cells.
  bool eastAsian = false;
  // The Box Drawing block U+2500-U+257F takes one cell, whatever eastAsian says.
  bool narrowBoxDrawing = false;

  // Equal when both flags are.
  friend bool operator==(const Flags&, const Flags&) = default;
};

// A copy of both flags, read together.
Flags CurrentFlags();

}  // namespace valquin::width
