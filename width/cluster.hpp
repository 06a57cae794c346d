#pragma once
// Grapheme clusters and how the width library counts them.
//
//   Graphemes("e\u0301🇨🇳") == {"e\u0301", "🇨🇳"}
//   SetClusterMode(ClusterMode::Graphemes);  Width("🇨🇳") == 2
//
// In the Graphemes mode a cluster counts 2 when it is an emoji ZWJ sequence
// (by the structure of UAX #29 rule GB11, whether or not a font joins it), a
// pair of regional indicators, an emoji modifier sequence, a keycap sequence
// with U+FE0F, an emoji tag sequence, a character followed by U+FE0F where
// the pair is an emoji variation sequence, or a leading Hangul jamo followed
// by vowel or trailing jamo; every other cluster counts the sum of its code
// points as in the CodePoints mode (U+FE0E never narrows). An escape
// sequence always ends a cluster, so a text's width is the sum of its
// pieces' widths wherever it is cut. The Terminal mode asks the controlling
// terminal, once per distinct cluster, how wide it draws each cluster that
// the Graphemes rules count 2 by one of those rules, and each lone regional
// indicator (which terminals draw one cell or two), and counts by the
// Graphemes rules whenever the terminal cannot be asked or clusters
// graphemes itself (it reports mode 2027 set). A TerminalBatch asks about
// a whole table's clusters at once. Width, Truncate and the table's cuts
// never split a cluster in either mode.

#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "width/flags.hpp"

namespace valquin::width {

// How Width, Truncate and the table's cuts count a text.
enum class ClusterMode {
  CodePoints,  // each code point alone (the default)
  Graphemes,   // emoji and Hangul jamo clusters as the clustering terminals draw them
  Terminal,    // such clusters measured in the controlling terminal
};

// Sets the mode for the whole process, from any thread at any time.
void SetClusterMode(ClusterMode mode);
// The mode in force: at start from VALQUIN_WIDTH_CLUSTERS ("codepoints",
// "graphemes", "terminal", any letter case), CodePoints otherwise.
ClusterMode CurrentClusterMode();

// Sets both width flags for the whole process, from any thread at any time,
// over what the environment decided (and over what the terminal answers in
// the Terminal mode).
void SetFlags(Flags flags);

// Everything a width depends on besides the text, read together: a caller
// that measures many texts for one result (a table's render) takes it once
// and passes it to Width and Truncate, so that a change meanwhile cannot
// make the texts disagree.
struct Rules {
  Flags flags;                                 // the two width flags
  ClusterMode mode = ClusterMode::CodePoints;  // how clusters count

  // Equal when the flags and the mode are.
  friend bool operator==(const Rules&, const Rules&) = default;
};

// The flags and the mode in force. The first call that finds the Terminal
// mode asks the terminal for the flags (unless RUNEWIDTH_EASTASIAN gives
// them or SetFlags has been called) and waits for its answer.
Rules CurrentRules();

// Holds rules for the calling thread while it lives: every measure and cut
// made on this thread without rules of its own (Width, Truncate, the table's
// wrap and cuts) uses them instead of the process's. A table's render holds
// the rules it took at its start, so that a change from another thread
// meanwhile cannot misalign it. Scopes nest; each restores what was held
// before it.
//
//   width::RulesScope hold(width::CurrentRules());
class RulesScope {
 public:
  // Holds rules until the scope ends.
  explicit RulesScope(const Rules& rules) noexcept;
  // Gives back what was held before.
  ~RulesScope();
  RulesScope(const RulesScope&) = delete;
  RulesScope& operator=(const RulesScope&) = delete;

 private:
  Rules rules_;
  const Rules* previous_;
};

// Asks the terminal about many texts at once, before they are measured, in
// the Terminal mode (and does nothing in the others): the clusters of every
// text added that the measures would ask about, and the width flags if they
// have not been asked yet, in one visit: two round trips for up to 64
// distinct clusters, one more for each 64 beyond. A table's render collects
// its cell texts into one before it measures any, and before it takes its
// rules (CurrentRules asks for the flags otherwise, in a visit of their
// own); a cluster not asked about here is asked about alone when measured.
//
//   width::TerminalBatch batch;
//   for (const std::string& cell : cells) batch.Add(cell);
//   batch.Ask();
class TerminalBatch {
 public:
  // Takes the cluster mode in force now (for this thread).
  TerminalBatch();
  // Notes the clusters of text to be asked about; cheap for ASCII and
  // outside the Terminal mode.
  void Add(std::string_view text);
  // Asks about every cluster noted since the last Ask, then forgets them.
  void Ask();

 private:
  bool asking_ = false;
  std::vector<std::string> clusters_;
  std::unordered_set<std::string> noted_;
};

// The extended grapheme clusters of text, in order; an escape sequence is a
// piece of its own, and so is each byte that starts no valid UTF-8 sequence.
// The pieces cover the text exactly.
std::vector<std::string_view> Graphemes(std::string_view text);

}  // namespace valquin::width
