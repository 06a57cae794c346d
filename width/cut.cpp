// Truncate: the cut of a text to a number of cells, escape sequences kept
// whole and clusters never split.
#include <string>
#include <string_view>

#include "width/cluster_internal.hpp"
#include "width/code_point_internal.hpp"
#include "width/rules_internal.hpp"
#include "width/utf8_internal.hpp"
#include "width/width.hpp"

namespace valquin::width {
namespace {

constexpr char kEsc = '\x1b';
constexpr std::string_view kReset = "\x1b[0m";
constexpr std::string_view kReplacementUtf8 = "\xEF\xBF\xBD";

// Walks text, cutting it to budget cells; see Truncate. In the cluster modes
// a visible character takes the rest of its cluster with it.
std::string cut(std::string_view text, int budget, Rules rules) {
  const Flags flags = rules.flags;
  const bool clusters = rules.mode != ClusterMode::CodePoints;
  const CodePointTable& table = CodePointTable::Get();
  const EscapePattern& pattern = state().pattern;
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());

  std::string out;
  std::string pending;          // an escape sequence not yet complete
  bool copiedSequence = false;  // a whole sequence went to out
  int copied = 0;

  for (std::size_t i = 0; i < text.size();) {
    const std::size_t start = i;
    const Decoded d = DecodeUtf8(p + i, text.size() - i);
    std::string_view bytes = d.cp == kInvalidByte ? kReplacementUtf8 : text.substr(i, d.size);
    i += d.size;
    bool afterLoneEsc = false;

    if (d.cp == static_cast<char32_t>(kEsc)) {
      // Only an operating-system command may hold an ESC (its ESC "\" end);
      // anywhere else an ESC abandons the unfinished sequence.
      if (pending.size() >= 2 && pending[1] == ']') {
        pending.push_back(kEsc);
      } else {
        pending.assign(1, kEsc);
      }
      continue;
    }
    if (!pending.empty()) {
      if (pending.size() == 1 && d.cp != '[' && d.cp != ']') {
        // ESC followed by anything else is no sequence the measure removes:
        // it counts the ESC as 0 and this character as visible, so the cut
        // does the same and keeps the ESC with it.
        pending.clear();
        afterLoneEsc = true;
      } else {
        pending.append(bytes);
        const bool complete =
            pending[1] == '['
                ? pending.size() >= 3 && d.cp >= 0x40 && d.cp <= 0x7E
                : d.cp == 0x07 || (d.cp == '\\' && pending[pending.size() - 2] == kEsc);
        if (complete) {
          // A sequence the measure would not remove (a line feed inside a
          // command, bytes out of order in a control sequence) would count
          // visible in the result; drop it rather than overflow the budget.
          if (pattern.MatchAt(pending, 0) == pending.size()) {
            out += pending;
            copiedSequence = true;
          }
          pending.clear();
        }
        continue;
      }
    }

    // The result holds a real U+FFFD where a bad byte was, so it is charged
    // what U+FFFD measures (2 in East Asian mode), not the bad byte's 1.
    int w = codePointWidth(d.cp == kInvalidByte ? kReplacement : d.cp, flags, table);
    if (clusters && d.cp != kInvalidByte) {
      const ClusterScan scan = scanCluster(text, start, flags);
      bytes = text.substr(start, scan.end - start);
      w = clusterCells(bytes, scan, rules.mode);
      i = scan.end;
    }
    if (budget == 0 || copied + w > budget) break;
    if (afterLoneEsc) out.push_back(kEsc);
    out.append(bytes);
    copied += w;
  }

  const bool endedPending =
      !pending.empty() && text.find("\x1b[") != std::string_view::npos && copied > 0;
  if (!out.ends_with(kReset) && (copiedSequence || endedPending)) out.append(kReset);
  return out;
}

}  // namespace

std::string Truncate(std::string_view text, int maxWidth) {
  return Truncate(text, maxWidth, std::string_view());
}

std::string Truncate(std::string_view text, int maxWidth, std::string_view suffix) {
  return Truncate(text, maxWidth, suffix, CurrentRules());
}

std::string Truncate(std::string_view text, int maxWidth, std::string_view suffix,
                     const Rules& rules) {
  if (maxWidth < 0) return {};
  const int textWidth = Width(text, rules);
  const int suffixWidth = Width(suffix, rules);
  if (textWidth == 0) {
    if (!suffix.empty() && suffixWidth <= maxWidth) return std::string(suffix);
    return maxWidth > 0 ? std::string(text) : std::string();
  }
  if (maxWidth == 0) return {};

  if (textWidth <= maxWidth) {
    std::string out(text);
    if (text.find(kEsc) != std::string_view::npos && !text.ends_with(kReset)) out.append(kReset);
    if (!suffix.empty() && textWidth + suffixWidth <= maxWidth) out.append(suffix);
    return out;
  }

  if (!suffix.empty() && rules.flags.eastAsian && suffixWidth == maxWidth)
    return std::string(suffix);
  const int budget = suffix.empty() ? maxWidth : maxWidth - suffixWidth;
  if (budget < 0) return {};
  std::string out = cut(text, budget, rules);
  out.append(suffix);
  return out;
}

}  // namespace valquin::width
