#include "width/cluster.hpp"

#include <optional>

#include "width/cluster_internal.hpp"
#include "width/code_point_internal.hpp"
#include "width/grapheme_internal.hpp"
#include "width/terminal_probe_internal.hpp"
#include "width/utf8_internal.hpp"

namespace valquin::width {
namespace {

constexpr char kEsc = '\x1b';

bool isKeycapBase(char32_t cp) noexcept {
  return (cp >= '0' && cp <= '9') || cp == '#' || cp == '*';
}
bool isTagSpec(char32_t cp) noexcept { return cp >= kFirstTag && cp < kCancelTag; }

bool isControl(GraphemeBreak b) noexcept {
  return b == GraphemeBreak::Control || b == GraphemeBreak::CR || b == GraphemeBreak::LF;
}

// The UAX #29 boundary rules over a run of code points: what they need to
// remember of the code points already taken.
class Boundaries {
 public:
  explicit Boundaries(const GraphemeProperties& first) noexcept { take(first); }

  // Whether a boundary falls between what was taken and next (GB3 to GB999).
  bool breaksBefore(const GraphemeProperties& next) const noexcept {
    using B = GraphemeBreak;
    const B b = next.brk;
    if (prev_ == B::CR && b == B::LF) return false;     // GB3
    if (isControl(prev_) || isControl(b)) return true;  // GB4, GB5
    if (prev_ == B::L && (b == B::L || b == B::V || b == B::LV || b == B::LVT))
      return false;                                                                   // GB6
    if ((prev_ == B::LV || prev_ == B::V) && (b == B::V || b == B::T)) return false;  // GB7
    if ((prev_ == B::LVT || prev_ == B::T) && b == B::T) return false;                // GB8
    if (b == B::Extend || b == B::ZWJ || b == B::SpacingMark) return false;           // GB9, GB9a
    if (prev_ == B::Prepend) return false;                                            // GB9b
    if (next.conjunct == ConjunctBreak::Consonant && conjunct_ == Conjunct::Linked)
      return false;                                               // GB9c
    if (joinsPictographs(next)) return false;                     // GB11
    if (b == B::RegionalIndicator && oddRegional_) return false;  // GB12, GB13
    return true;
  }

  // GB11: an Extended_Pictographic character, Extend characters and a ZWJ
  // were taken, and next is Extended_Pictographic.
  bool joinsPictographs(const GraphemeProperties& next) const noexcept {
    return afterPictographZwj_ && next.pictographic;
  }

  void take(const GraphemeProperties& p) noexcept {
    afterPictographZwj_ = pictographRun_ && p.brk == GraphemeBreak::ZWJ;
    pictographRun_ = p.pictographic || (pictographRun_ && p.brk == GraphemeBreak::Extend);
    oddRegional_ = p.brk == GraphemeBreak::RegionalIndicator && !oddRegional_;
    if (p.conjunct == ConjunctBreak::Consonant) {
      conjunct_ = Conjunct::Consonant;
    } else if (conjunct_ != Conjunct::None && p.conjunct == ConjunctBreak::Linker) {
      conjunct_ = Conjunct::Linked;
    } else if (p.conjunct != ConjunctBreak::Extend) {
      conjunct_ = Conjunct::None;
    }
    prev_ = p.brk;
  }

 private:
  // GB9c: a consonant, then conjunct Extend and Linker characters, at least
  // one Linker among them.
  enum class Conjunct : unsigned char { None, Consonant, Linked };

  GraphemeBreak prev_ = GraphemeBreak::Other;
  bool pictographRun_ = false;       // Extended_Pictographic Extend* just taken
  bool afterPictographZwj_ = false;  // the same followed by a ZWJ
  bool oddRegional_ = false;         // an odd number of regional indicators just taken
  Conjunct conjunct_ = Conjunct::None;
};

}  // namespace

ClusterScan scanCluster(std::string_view text, std::size_t start, Flags flags) {
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  const std::size_t n = text.size();
  const Decoded first = DecodeUtf8(p + start, n - start);
  if (first.cp == kInvalidByte) return {start + 1, 1, 1, false};

  const CodePointTable& widths = CodePointTable::Get();
  const GraphemeTable& graphemes = GraphemeTable::Get();
  const GraphemeProperties head = graphemes.Properties(first.cp);
  Boundaries boundaries(head);
  ClusterScan scan{start + first.size, codePointWidth(first.cp, flags, widths), 1, false};
  char32_t second = 0;
  int tags = 0;  // tag_spec characters just taken
  while (scan.end < n) {
    const Decoded d = DecodeUtf8(p + scan.end, n - scan.end);
    if (d.cp == kInvalidByte) break;
    const GraphemeProperties next = graphemes.Properties(d.cp);
    if (boundaries.breaksBefore(next)) break;

    // The width rules, each read off the cluster's first code points.
    bool two = boundaries.joinsPictographs(next);  // an emoji ZWJ sequence
    if (scan.codePoints == 1) {
      second = d.cp;
      two = two ||
            (head.brk == GraphemeBreak::RegionalIndicator &&
             next.brk == GraphemeBreak::RegionalIndicator) ||
            (head.modifierBase && GraphemeTable::EmojiModifier(d.cp)) ||
            (d.cp == kEmojiPresentationSelector && GraphemeTable::EmojiVariationBase(first.cp));
    } else if (scan.codePoints == 2) {
      two = two || (d.cp == kCombiningKeycap && second == kEmojiPresentationSelector &&
                    isKeycapBase(first.cp));
    }
    if (isTagSpec(d.cp)) {
      ++tags;
    } else {
      two = two || (d.cp == kCancelTag && tags > 0 && head.pictographic);
      tags = 0;
    }
    two = two || (head.brk == GraphemeBreak::L && GraphemeTable::HangulAfterLeading(d.cp));
    scan.countsTwo = scan.countsTwo || two;

    boundaries.take(next);
    scan.sum += codePointWidth(d.cp, flags, widths);
    ++scan.codePoints;
    scan.end += d.size;
  }
  return scan;
}

bool askedOfTerminal(std::string_view cluster, const ClusterScan& scan) {
  if (scan.countsTwo) return true;
  // A regional indicator waits for the second of a flag: terminals draw a
  // lone one in one cell or two, and clusters never hold two of them apart.
  const Decoded first = DecodeUtf8(cluster, 0);
  return first.cp != kInvalidByte &&
         GraphemeTable::Get().Properties(first.cp).brk == GraphemeBreak::RegionalIndicator;
}

int clusterCells(std::string_view cluster, const ClusterScan& scan, ClusterMode mode) {
  if (mode == ClusterMode::Terminal && askedOfTerminal(cluster, scan)) {
    // An answer no terminal could give (each code point drawn wider than
    // an emoji) is no answer.
    const std::optional<int> drawn = terminalClusterWidth(cluster);
    if (drawn && *drawn >= 0 && *drawn <= 2 * scan.codePoints) return *drawn;
  }
  if (!scan.countsTwo || mode == ClusterMode::CodePoints) return scan.sum;
  return 2;
}

int clusteredWidth(std::string_view text, Rules rules, const EscapePattern& pattern) {
  int width = 0;
  const std::size_t n = text.size();
  for (std::size_t i = 0; i < n;) {
    // Printable ASCII before printable ASCII (or the end) is a cluster of
    // its own: no ASCII character extends or joins one.
    if (IsPrintableAscii(text[i]) && (i + 1 == n || IsPrintableAscii(text[i + 1]))) {
      ++width;
      ++i;
      continue;
    }
    if (text[i] == kEsc) {
      if (const std::size_t match = pattern.MatchAt(text, i); match > 0) {
        i += match;
        continue;
      }
    }
    const ClusterScan scan = scanCluster(text, i, rules.flags);
    width += clusterCells(text.substr(i, scan.end - i), scan, rules.mode);
    i = scan.end;
  }
  return width;
}

TerminalBatch::TerminalBatch() : asking_(CurrentClusterMode() == ClusterMode::Terminal) {}

void TerminalBatch::Add(std::string_view text) {
  if (!asking_) return;
  const std::size_t n = text.size();
  for (std::size_t i = 0; i < n;) {
    if (IsPrintableAscii(text[i]) && (i + 1 == n || IsPrintableAscii(text[i + 1]))) {
      ++i;
      continue;
    }
    if (text[i] == kEsc) {
      if (const std::size_t match = Filter().MatchAt(text, i); match > 0) {
        i += match;
        continue;
      }
    }
    const ClusterScan scan = scanCluster(text, i, Flags{});
    const std::string_view cluster = text.substr(i, scan.end - i);
    // Only what may be shown, and no more than can be kept: a caller's
    // texts may hold any number of clusters of any length.
    if (askedOfTerminal(cluster, scan) && probeable(cluster) &&
        noted_.size() < kMaxTerminalAnswers) {
      if (auto [at, added] = noted_.emplace(cluster); added) clusters_.push_back(*at);
    }
    i = scan.end;
  }
}

void TerminalBatch::Ask() {
  if (!asking_) return;
  const std::vector<std::string_view> clusters(clusters_.begin(), clusters_.end());
  askTerminal(clusters);
  clusters_.clear();
  noted_.clear();
}

std::vector<std::string_view> Graphemes(std::string_view text) {
  std::vector<std::string_view> pieces;
  const EscapePattern pattern = Filter();
  for (std::size_t i = 0; i < text.size();) {
    std::size_t end = 0;
    if (text[i] == kEsc) end = i + pattern.MatchAt(text, i);
    if (end <= i) end = scanCluster(text, i, Flags{}).end;
    pieces.push_back(text.substr(i, end - i));
    i = end;
  }
  return pieces;
}

}  // namespace valquin::width
