// Width: the measure of a text in cells, the walk of its code points past
// the ASCII it starts with, and the cache in front of the walk.
#include "width/width.hpp"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "width/admission_internal.hpp"
#include "width/ascii_internal.hpp"
#include "width/cluster_internal.hpp"
#include "width/code_point_internal.hpp"
#include "width/rules_internal.hpp"
#include "width/utf8_internal.hpp"
#include "width/width_internal.hpp"

namespace valquin::width {
namespace {

constexpr char kEsc = '\x1b';

int walkCodePoints(std::string_view text, Flags flags, bool stripped, AsciiRun from = {});

// Cells of a table entry (CodePointTable): the Ambiguous class takes two in
// East Asian mode; kJoins does not change the cells.
template <bool EastAsian>
constexpr int kCells[8] = {0, 1, 2, EastAsian ? 2 : 1, 0, 1, 2, EastAsian ? 2 : 1};

// What a walk in a cluster mode gives when the text holds a code point that
// can join a cluster: the text is then measured cluster by cluster.
constexpr int kNeedsClusters = -1;
constexpr std::size_t kJoinsCluster = static_cast<std::size_t>(-1);

// Where the run of well-formed three-byte characters (CJK text) starting at
// p[i] ends, n - i >= 3, adding their cells to width; i itself when p[i]
// starts none; kJoinsCluster in a cluster mode at a code point that can join
// a cluster. Each character's end is known before its bytes are judged, and
// a bad one leaves the loop by a branch rather than by a conditional length:
// the next character is then read while this one is looked up, instead of
// after a chain of the load, the check and the length.
template <bool EastAsian, bool NarrowBoxDrawing, bool Clusters>
[[gnu::always_inline]] inline std::size_t threeByteRunEnd(const unsigned char* p, std::size_t i,
                                                          std::size_t n, int& width) noexcept {
  const CodePointTable& table = CodePointTable::Get();
  do {
    const unsigned c1 = p[i + 1] ^ 0x80u, c2 = p[i + 2] ^ 0x80u;
    const char32_t cp = char32_t(p[i] & 0x0F) << 12 | c1 << 6 | c2;
    // DecodeUtf8's rule: continuation bytes, no overlong form, no surrogate.
    if (!(((c1 | c2) < 0x40) & (cp >= 0x800) & ((cp & 0xF800) != 0xD800))) break;
    const std::uint8_t entry = table.Entry(cp);
    if constexpr (Clusters) {
      if ((entry & CodePointTable::kJoins) != 0) return kJoinsCluster;
    }
    if (NarrowBoxDrawing && cp >= 0x2500 && cp <= 0x257F) {
      ++width;
    } else {
      width += kCells<EastAsian>[entry];
    }
    i += 3;
  } while (n - i >= 3 && (p[i] & 0xF0) == 0xE0);
  return i;
}

// The walk for one setting of the flags, so that the loop holds neither
// test: cells per width class, and whether the Box Drawing block is
// narrow. Starts at byte i with width cells already counted.
//
// In the cluster modes (Clusters) an escape sequence is skipped where it
// stands, as a piece of its own, and the first code point that can join a
// cluster ends the walk with kNeedsClusters: without one every cluster
// counts the sum of its code points, which is what the walk adds up.
template <bool EastAsian, bool NarrowBoxDrawing, bool Clusters>
int walkAs(std::string_view text, bool stripped, std::size_t i, int width) {
  const CodePointTable& table = CodePointTable::Get();
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  const std::size_t n = text.size();
  while (i < n) {
    const unsigned char b = p[i];
    if (b < 0x80) {
      if (IsPrintableAscii(static_cast<char>(b))) {
        ++width;
      } else if (b == '\t') {
        width += TabWidth();
      } else if (b == kEsc) {
        if constexpr (Clusters) {
          if (const std::size_t match = state().pattern.MatchAt(text, i); match > 0) {
            i += match;
            continue;
          }
        } else if (!stripped) {
          Flags flags;
          flags.eastAsian = EastAsian;
          flags.narrowBoxDrawing = NarrowBoxDrawing;
          return walkCodePoints(state().pattern.ReplaceAll(text), flags, true);
        }
      }
      ++i;
      continue;
    }
    if ((b & 0xF0) == 0xE0 && n - i >= 3) {
      const std::size_t start = i;
      i = threeByteRunEnd<EastAsian, NarrowBoxDrawing, Clusters>(p, i, n, width);
      if constexpr (Clusters) {
        if (i == kJoinsCluster) return kNeedsClusters;
      }
      if (i != start) continue;
    }
    const Decoded d = DecodeUtf8(p + i, n - i);
    i += d.size;
    if constexpr (Clusters) {
      if (d.cp != kInvalidByte && (table.Entry(d.cp) & CodePointTable::kJoins) != 0)
        return kNeedsClusters;
    }
    if (d.cp == kInvalidByte || (NarrowBoxDrawing && d.cp >= 0x2500 && d.cp <= 0x257F)) {
      ++width;
    } else {
      width += kCells<EastAsian>[table.Entry(d.cp)];
    }
  }
  return width;
}

// The walk of measure in the CodePoints mode, from the end of an ASCII run
// already counted; the first ESC sends the whole text through the escape
// pattern (once), so that a text without one is read only once.
int walkCodePoints(std::string_view text, Flags flags, bool stripped, AsciiRun from) {
  if (flags.narrowBoxDrawing) {
    return flags.eastAsian ? walkAs<true, true, false>(text, stripped, from.end, from.width)
                           : walkAs<false, true, false>(text, stripped, from.end, from.width);
  }
  return flags.eastAsian ? walkAs<true, false, false>(text, stripped, from.end, from.width)
                         : walkAs<false, false, false>(text, stripped, from.end, from.width);
}

// The walk of measure under any rules.
int walk(std::string_view text, Rules rules, AsciiRun from = {}) {
  if (rules.mode == ClusterMode::CodePoints) return walkCodePoints(text, rules.flags, false, from);
  const Flags flags = rules.flags;
  int width = 0;
  if (flags.narrowBoxDrawing) {
    width = flags.eastAsian ? walkAs<true, true, true>(text, false, from.end, from.width)
                            : walkAs<false, true, true>(text, false, from.end, from.width);
  } else {
    width = flags.eastAsian ? walkAs<true, false, true>(text, false, from.end, from.width)
                            : walkAs<false, false, true>(text, false, from.end, from.width);
  }
  return width != kNeedsClusters ? width : clusteredWidth(text, rules, state().pattern);
}

// Width past the ASCII run a text starts with (run.end < text.size()).
int widthAfter(std::string_view text, AsciiRun run, Rules rules) {
  if (text.size() < kCacheMinBytes || text.size() > kCacheMaxBytes) return walk(text, rules, run);
  State& s = state();
  // One fingerprint serves both; they read different bits of it.
  const std::uint64_t f = fingerprint(text);
  const std::uint8_t key = packRules(rules);
  if (s.presence.MayHold(f)) {
    if (auto [width, hit] = s.cache.Get(CacheKeyView{key, text}); hit) return width;
  }
  const int width = walk(text, rules, run);
  if (s.doorkeeper.Admit(f)) {
    s.presence.Added(f);
    s.cache.Add(cacheKey{key, std::string(text)}, width);
  }
  return width;
}

}  // namespace

int measure(std::string_view text, Flags flags) { return walkCodePoints(text, flags, false); }

int measure(std::string_view text, const Rules& rules) { return walk(text, rules); }

int Width(std::string_view text) {
  // The commonest cell texts are single ASCII characters: no flags, no cache.
  if (text.size() == 1 && static_cast<unsigned char>(text[0]) < 0x80)
    return text[0] == '\t' ? TabWidth() : 1;
  // ASCII without ESC is counted, never looked up: cheaper than hashing it,
  // and the same in every mode.
  const AsciiRun run = asciiRun(text);
  if (run.end == text.size()) return run.width;
  return widthAfter(text, run, currentRules(state()));
}

int Width(std::string_view text, const Rules& rules) {
  if (text.size() == 1 && static_cast<unsigned char>(text[0]) < 0x80)
    return text[0] == '\t' ? TabWidth() : 1;
  const AsciiRun run = asciiRun(text);
  if (run.end == text.size()) return run.width;
  return widthAfter(text, run, rules);
}

}  // namespace valquin::width
