#include "width/width.hpp"

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <optional>

#include "width/cluster_internal.hpp"
#include "width/code_point_internal.hpp"
#include "width/east_asian.hpp"
#include "width/east_asian_internal.hpp"
#include "width/environment.hpp"
#include "width/escape.hpp"
#include "width/terminal_probe_internal.hpp"
#include "width/text_internal.hpp"
#include "width/utf8_internal.hpp"
#include "width/width_internal.hpp"

namespace valquin::width {
namespace {

constexpr char kEsc = '\x1b';
constexpr std::string_view kReset = "\x1b[0m";
constexpr std::string_view kReplacementUtf8 = "\xEF\xBF\xBD";

// The length and the first and last eight bytes of a text, mixed: cheaper
// than hashing the whole text, and texts that share all three are rare.
std::uint64_t fingerprint(std::string_view text) noexcept {
  std::uint64_t head = 0, tail = 0;
  const std::size_t n = std::min<std::size_t>(text.size(), 8);
  std::memcpy(&head, text.data(), n);
  std::memcpy(&tail, text.data() + text.size() - n, n);
  std::uint64_t h = (head ^ (tail * 0x9E3779B97F4A7C15ull)) + text.size();
  h ^= h >> 29;
  h *= 0xBF58476D1CE4E5B9ull;
  return h ^ (h >> 32);
}

// Admission to the width cache for texts worth caching: a text enters on its
// second miss within a window of misses, so that a stream of distinct texts
// (more than the cache holds) pays neither insertion nor eviction, while a
// text measured again soon is cached from then on. The window is a table of
// fingerprints, read and written without a lock: a lost or mistaken entry
// only admits a text a miss later or sooner, never changes a width.
//
// Each fingerprint carries the time of its miss, counted in misses, and a
// text seen again later than the window is not admitted: a text that comes
// back only after more misses than the cache holds entries would be hit
// with the cache's memory gone cold, a hit that costs more than the walk it
// saves. The window is as long as the cache, so a working set the cache can
// hold is admitted on its second round (BM_WidthWorkingSet), and a stream
// that repeats only after more misses than that is never admitted
// (bench_width_corpus).
class Doorkeeper {
 public:
  // f is the text's fingerprint.
  bool Admit(std::uint64_t f) noexcept {
    std::atomic<std::uint32_t>& slot = seen_[f & (kSlots - 1)];
    // The upper bits tell texts apart; one of them is set, so that no entry
    // reads as an empty slot.
    const std::uint32_t tag =
        (static_cast<std::uint32_t>(f >> 32) & ~kEpochMask) | (kEpochMask + 1);
    const std::uint32_t tick = tick_.load(std::memory_order_relaxed);
    tick_.store(tick + 1, std::memory_order_relaxed);
    const std::uint32_t epoch = (tick >> kEpochShift) & kEpochMask;
    const std::uint32_t held = slot.load(std::memory_order_relaxed);
    if ((held & ~kEpochMask) == tag) {
      if (((epoch - held) & kEpochMask) < kWindowEpochs) return true;
      slot.store(tag | epoch, std::memory_order_relaxed);
      return false;
    }
    // Another text's fingerprint is replaced three times in four, at
    // random: two texts of a working set that share a slot would otherwise
    // wipe each other out on every round and never be admitted, while a
    // stream of distinct texts still wipes out almost every fingerprint
    // before its text comes again (BM_WidthWorkingSet). Lost updates of the
    // counter only change which time that is.
    const bool replace = held == 0 || ((tick * 0x9E3779B9u) ^ tag) >> 30 != 0;
    if (replace) slot.store(tag | epoch, std::memory_order_relaxed);
    return false;
  }
  void Clear() noexcept {
    for (auto& slot : seen_) slot.store(0, std::memory_order_relaxed);
  }

 private:
  static constexpr std::size_t kSlots = 4096;
  // Time in epochs of 1024 misses, kept in the low byte of a slot; it wraps
  // after 256 epochs, and a fingerprint that old is almost always gone.
  static constexpr int kEpochShift = 10;
  static constexpr std::uint32_t kEpochMask = 0xFF;
  static constexpr std::uint32_t kWindowEpochs = (kWidthCacheSize >> kEpochShift) + 1;
  std::array<std::atomic<std::uint32_t>, kSlots> seen_{};
  std::atomic<std::uint32_t> tick_{0};
};

// Which texts the width cache may hold: a count of cached texts per
// fingerprint bucket, raised on admission and lowered on eviction. A text
// whose bucket is empty is not looked up: in a stream of texts that are
// mostly not cached, the look-up in a full cache (its locks, the hash of the
// whole text and the buckets and entries it reads from memory) costs more
// than the walk it could save. A bucket never reads empty while a text of it
// is cached, except for the moment between an eviction and an admission on
// two threads: that text is then walked once more, its width the same.
class Presence {
 public:
  // Each takes the text's fingerprint.
  bool MayHold(std::uint64_t f) const noexcept {
    return counts_[index(f)].load(std::memory_order_relaxed) != 0;
  }
  void Added(std::uint64_t f) noexcept {
    counts_[index(f)].fetch_add(1, std::memory_order_relaxed);
  }
  void Evicted(std::uint64_t f) noexcept {
    counts_[index(f)].fetch_sub(1, std::memory_order_relaxed);
  }
  void Clear() noexcept {
    for (auto& c : counts_) c.store(0, std::memory_order_relaxed);
  }

 private:
  // Two buckets for each entry of the cache, one byte each: small enough to
  // stay in the processor's cache beside the doorkeeper (a larger one costs
  // a memory read per text), and with the cache full a text that is not
  // cached finds its bucket empty six times in ten. A count that wraps only costs
  // walks.
  static constexpr std::size_t kBuckets = 16384;
  static std::size_t index(std::uint64_t f) noexcept { return (f >> 12) & (kBuckets - 1); }
  std::array<std::atomic<std::uint8_t>, kBuckets> counts_{};
};

Rules unpackRules(std::uint8_t packed) noexcept {
  return {{.eastAsian = (packed & 1) != 0, .narrowBoxDrawing = (packed & 2) != 0},
          static_cast<ClusterMode>(packed >> 2)};
}

// Everything the measure shares across the process, made on first use (or by
// Init) so that no other file's static initialisation can see it half-built.
struct State {
  // Both flags and the cluster mode in one atomic byte (packRules): read on
  // every measure and written rarely, so a lock would cost every reader for
  // nothing. Writers take writeMu, so that a write from code and the
  // terminal's answer cannot overtake each other.
  std::atomic<std::uint8_t> rules;
  std::mutex writeMu;
  bool flagsFromCode = false;  // SetFlags was called (under writeMu)
  std::once_flag terminalFlagsOnce;
  std::atomic<bool> terminalFlagsAsked{false};
  EscapePattern pattern;
  Presence presence;
  WidthCache cache{kWidthCacheSize, [this](const cacheKey& key, const int&) {
                     presence.Evicted(fingerprint(key.str));
                   }};
  Doorkeeper doorkeeper;

  State() : pattern(Filter()) {
    const Environment env = Environment::Process();
    rules.store(packRules({startupFlags(EastAsianDetect(), env), startupClusterMode(env)}));
  }

  Rules load() const noexcept { return unpackRules(rules.load(std::memory_order_acquire)); }
  // Under writeMu.
  void storeFlags(Flags flags) noexcept {
    rules.store(packRules({flags, load().mode}), std::memory_order_release);
  }
};

State& state() {
  // Never destroyed: it serves until the process ends, and tearing down the
  // cache's 8192 buckets at exit costs every run for nothing.
  static State& instance = *new State;
  return instance;
}

// Texts shorter than this are measured, not looked up: a cache hit saves
// the walk of the text but costs the hash and the look-up, and below this
// length the walk is cheap enough that most texts would have to be measured
// again for the cache to pay (see BM_CacheHitByLength, BM_WalkByLength).
constexpr std::size_t kCacheMinBytes = 32;

// The ASCII bytes a text starts with, up to its first other byte or ESC:
// where they end and how many cells they take.
struct AsciiRun {
  std::size_t end = 0;
  int width = 0;
};

// Eight bytes from p on, the first lowest.
std::uint64_t loadWord(const unsigned char* p) noexcept {
  std::uint64_t w;
  std::memcpy(&w, p, 8);
  return w;
}
// The n bytes of a text shorter than eight, zeros after them: two
// overlapping reads rather than a byte loop.
std::uint64_t loadShort(const unsigned char* p, std::size_t n) noexcept {
  auto part = [p](std::size_t at, std::size_t size) {
    std::uint32_t v = 0;
    std::memcpy(&v, p + at, size);
    return std::uint64_t{v} << (8 * at);
  };
  if (n >= 4) return part(0, 4) | part(n - 4, 4);
  if (n >= 2) return part(0, 2) | part(n - 2, 2);
  return n == 1 ? p[0] : 0;
}

// The high bit of every byte of w that is not printable ASCII: a byte below
// 0x20 borrows into its high bit, one of 0x7F or above carries into it or
// has it set. Borrows and carries spill only from such a byte upwards, so
// the lowest marked byte is exact, and its place is the length of the
// printable bytes the word starts with.
std::uint64_t stops(std::uint64_t w) noexcept {
  constexpr std::uint64_t kOnes = 0x0101010101010101ull, kHighs = 0x8080808080808080ull;
  return (((w - 0x20 * kOnes) & ~w) | ((w + kOnes) | w)) & kHighs;
}

AsciiRun asciiRun(std::string_view text) {
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  const std::size_t n = text.size();
  // Where the printable bytes end, found a word at a time and counted
  // rather than walked: a byte loop's exit is mispredicted on nearly every
  // text of a mixed stream. The last word of a text is its last eight
  // bytes, shifted so that the ones not yet read come first.
  std::size_t i = 0;
  std::uint64_t s = 0;
  for (; i + 8 <= n; i += 8) {
    s = stops(loadWord(p + i));
    if (s != 0) break;
  }
  if (s == 0 && i < n) {
    s = stops(n >= 8 ? loadWord(p + n - 8) >> (8 * (8 - (n - i))) : loadShort(p, n));
  }
  if (s != 0) i += static_cast<std::size_t>(std::countr_zero(s) >> 3);
  if (i == n || p[i] >= 0x80) return {i, static_cast<int>(i)};
  // A control byte: the run goes on to the first other byte or ESC, its
  // tabs counted.
  int width = static_cast<int>(i), tabs = 0;
  for (; i < n; ++i) {
    const unsigned char b = p[i];
    if (b >= 0x80 || b == static_cast<unsigned char>(kEsc)) break;
    width += IsPrintableAscii(static_cast<char>(b));
    tabs += b == '\t';
  }
  return {i, tabs == 0 ? width : width + tabs * TabWidth()};
}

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

// The Terminal mode's flags, asked of the terminal once per process unless
// something explicit gave them; every caller waits for the answer.
void askTerminalFlags(State& s) {
  std::call_once(s.terminalFlagsOnce, [&s] {
    bool chosen = checkOverrides(Environment::Process()).applies;
    if (!chosen) {
      std::lock_guard lock(s.writeMu);
      chosen = s.flagsFromCode;
    }
    if (!chosen) {
      if (const std::optional<Flags> answered = terminalFlags()) {
        std::lock_guard lock(s.writeMu);
        if (!s.flagsFromCode) s.storeFlags(*answered);
      }
    }
    s.terminalFlagsAsked.store(true, std::memory_order_release);
  });
}

// The rules a RulesScope holds for this thread, or null.
thread_local const Rules* heldRules = nullptr;

Rules currentRules(State& s) {
  if (heldRules != nullptr) [[unlikely]]
    return *heldRules;
  const Rules rules = s.load();
  if (rules.mode != ClusterMode::Terminal || s.terminalFlagsAsked.load(std::memory_order_acquire))
      [[likely]]
    return rules;
  askTerminalFlags(s);
  return s.load();
}

}  // namespace

std::uint8_t packRules(const Rules& rules) noexcept {
  return static_cast<std::uint8_t>(int{rules.flags.eastAsian} |
                                   int{rules.flags.narrowBoxDrawing} << 1 |
                                   static_cast<int>(rules.mode) << 2);
}

ClusterMode startupClusterMode(const Environment& env) {
  const std::string value = lowerCase(env.Get("VALQUIN_WIDTH_CLUSTERS"));
  if (value == "graphemes") return ClusterMode::Graphemes;
  if (value == "terminal") return ClusterMode::Terminal;
  return ClusterMode::CodePoints;
}

void Init() { state(); }

Rules CurrentRules() { return currentRules(state()); }

Flags CurrentFlags() { return CurrentRules().flags; }

ClusterMode CurrentClusterMode() {
  return heldRules != nullptr ? heldRules->mode : state().load().mode;
}

RulesScope::RulesScope(const Rules& rules) noexcept : rules_(rules), previous_(heldRules) {
  heldRules = &rules_;
}

RulesScope::~RulesScope() { heldRules = previous_; }

void SetClusterMode(ClusterMode mode) {
  State& s = state();
  std::lock_guard lock(s.writeMu);
  s.rules.store(packRules({s.load().flags, mode}), std::memory_order_release);
}

void SetFlags(Flags flags) {
  State& s = state();
  std::lock_guard lock(s.writeMu);
  s.flagsFromCode = true;
  s.storeFlags(flags);
}

WidthCache& widthCache() { return state().cache; }

namespace {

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
  if (text.size() < kCacheMinBytes) return walk(text, rules, run);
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

namespace {

// Swaps the flags, keeping the mode, and empties the width cache and what it
// was about to admit.
Flags swapFlagsForTesting(Flags flags) {
  State& s = state();
  Flags old;
  {
    std::lock_guard lock(s.writeMu);
    old = s.load().flags;
    s.storeFlags(flags);
  }
  s.cache.Purge();
  s.presence.Clear();
  s.doorkeeper.Clear();
  return old;
}

}  // namespace

ScopedFlagsForTesting::ScopedFlagsForTesting(Flags flags) : saved_(swapFlagsForTesting(flags)) {}

ScopedFlagsForTesting::~ScopedFlagsForTesting() { swapFlagsForTesting(saved_); }

}  // namespace valquin::width
