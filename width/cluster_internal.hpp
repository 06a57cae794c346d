#pragma once
// The grapheme cluster scan behind Graphemes, and the cluster-mode measure
// and cut of width.cpp.

#include <cstddef>
#include <string_view>

#include "width/cluster.hpp"
#include "width/escape.hpp"
#include "width/flags.hpp"

namespace valquin::width {

// One cluster found by scanCluster.
struct ClusterScan {
  std::size_t end = 0;  // just past its last byte
  int sum = 0;          // the widths of its code points, each alone, under the flags
  int codePoints = 0;
  // It counts 2 by one of the emoji rules or the Hangul jamo rule.
  bool countsTwo = false;
};

// The extended grapheme cluster that starts at text[start], start <
// text.size(). A byte that starts no valid UTF-8 sequence is a cluster of its
// own (width 1) and ends the one before it. ESC is a control, so a cluster
// never holds one; escape sequences are the caller's to recognise.
ClusterScan scanCluster(std::string_view text, std::size_t start, Flags flags);

// Whether the Terminal mode asks the terminal about cluster (the bytes scan
// was made of): when it counts 2, or is a lone regional indicator.
bool askedOfTerminal(std::string_view cluster, const ClusterScan& scan);

// The cells of cluster in mode: the sum of its code points unless it counts
// 2, and then 2; in the Terminal mode, what the terminal answers for a
// cluster it is asked about, when it answers.
int clusterCells(std::string_view cluster, const ClusterScan& scan, ClusterMode mode);

// The width of text by clusters, the escape sequences between them counting
// nothing: the measure in the cluster modes of a text holding a code point
// that can join a cluster (CodePointTable::kJoins).
int clusteredWidth(std::string_view text, Rules rules, const EscapePattern& pattern);

}  // namespace valquin::width
