#include "table/wrap/wrap.hpp"

#include <unicode/brkiter.h>
#include <unicode/uchar.h>
#include <unicode/utext.h>

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "table/wrap/visible_internal.hpp"
#include "table/wrap/wrap_internal.hpp"
#include "width/escape.hpp"
#include "width/utf8_internal.hpp"
#include "width/width.hpp"

namespace valquin::table {
namespace {

constexpr int kSpaceWidth = 1;
// Items of one wrap whose working rows a thread keeps for the next.
constexpr std::size_t kKeptItems = 4096;
// Far above the square of a narrow line's slack, so a line wider than the
// limit is taken only when no arrangement avoids it.
constexpr std::int64_t kOverflowPenalty = 100000;

// Unicode White_Space, decided here: asking ICU per character costs more
// than the rest of finding words (the wrap test holds the list to ICU's).
bool isWhiteSpace(UChar32 c) {
  if (c < 0x80) return c == ' ' || (c >= '\t' && c <= '\r');
  // The rest of the property, which holds no character above U+3000.
  if (c < 0x85 || c > 0x3000) return false;
  return c == 0x85 || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x2028 ||
         c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

// The code point at text[i] as Width decodes it, negative for an invalid
// byte; i moves past it.
UChar32 nextCodePoint(std::string_view text, std::size_t& i) {
  if (const auto byte = static_cast<unsigned char>(text[i]); byte < 0x80) {
    ++i;
    return byte;
  }
  const width::Decoded d = width::DecodeUtf8(text, i);
  i += d.size;
  return d.cp == width::kInvalidByte ? -1 : static_cast<UChar32>(d.cp);
}

// Costs stay ordered even for absurd widths: a sum that would overflow
// sticks at the largest value instead of wrapping round to a small one.
std::int64_t addSaturated(std::int64_t a, std::int64_t b) {
  std::int64_t sum = 0;
  if (__builtin_add_overflow(a, b, &sum)) return std::numeric_limits<std::int64_t>::max();
  return sum;
}

std::int64_t squareSaturated(std::int64_t x) {
  std::int64_t product = 0;
  if (__builtin_mul_overflow(x, x, &product)) return std::numeric_limits<std::int64_t>::max();
  return product;
}

// From a limit of about 317 one line's slack can cost more than the fixed
// penalty, and a line wider than the limit would win. When every item fits
// the limit, one item a line costs less than n squared limits, so a penalty
// above that keeps every line within the limit. A larger penalty changes only
// lines that overflowed: below that width the fixed one is kept.
std::int64_t overflowPenalty(std::size_t n, int limit) {
  std::int64_t most = 0;
  if (__builtin_mul_overflow(squareSaturated(limit), static_cast<std::int64_t>(n), &most)) {
    return std::numeric_limits<std::int64_t>::max();
  }
  return std::max(kOverflowPenalty, addSaturated(most, 1));
}

// A word of printable ASCII is as wide as it is long; only the rest needs
// the width library.
std::int64_t wordWidth(std::string_view word) {
  if (width::PrintableAsciiPrefix(word) == word.size())
    return static_cast<std::int64_t>(word.size());
  return width::Width(word);
}

// One item of a line: a whole word, or a piece of a word too wide for the
// limit. gapBefore is the room between it and the item before it on the same
// line: a space between words, nothing between pieces of one word.
struct Item {
  std::string_view text;
  std::int64_t width = 0;
  std::int64_t gapBefore = 0;
};

// The minimum-raggedness choice over items: next[j] is where the line that
// starts at item j ends (exclusive), following the costs of WrapWords.
void leastRaggedBreaks(const std::vector<Item>& items, int limit, std::int64_t penalty,
                       std::vector<std::size_t>& next) {
  const std::size_t n = items.size();
  // before[k] is the width of items 0 … k-1 with the gaps between them, so
  // a line of items j … k-1 is before[k] - before[j] - items[j].gapBefore
  // wide (the gap before its first item stays at the end of the line above).
  // The working rows are kept per thread: most wraps are of short texts, for
  // which making them would cost more than the search itself.
  thread_local std::vector<std::int64_t> before;
  thread_local std::vector<std::int64_t> cost;
  thread_local std::vector<std::int64_t> leastCost;
  before.assign(n + 1, 0);
  // Lines only widen and costs only grow as a line takes more items unless a
  // caller's gap or penalty is negative; then every break is tried.
  bool canStopEarly = penalty >= 0;
  for (std::size_t i = 0; i < n; ++i) {
    const std::int64_t gap = i == 0 ? 0 : items[i].gapBefore;
    before[i + 1] = before[i] + gap + items[i].width;
    canStopEarly = canStopEarly && gap >= 0;
  }
  const auto lineWidth = [&](std::size_t j, std::size_t k) {
    return before[k] - before[j] - (j == 0 ? 0 : items[j].gapBefore);
  };
  const auto lineCost = [&](std::int64_t filled) {
    const std::int64_t slack = squareSaturated(static_cast<std::int64_t>(limit) - filled);
    return filled > limit ? addSaturated(slack, penalty) : slack;
  };

  cost.assign(n + 1, 0);
  // leastCost[k] is the smallest of cost[k … n-1]: whatever follows a line
  // that ends at k or later costs at least that much.
  leastCost.assign(n + 1, std::numeric_limits<std::int64_t>::max());
  next.assign(n + 1, n);
  for (std::size_t j = n; j-- > 0;) {
    const std::int64_t rest = lineWidth(j, n);
    if (rest <= limit) {
      cost[j] = 0;
      next[j] = n;
      leastCost[j] = 0;
      continue;
    }
    // A last item wider than the limit has no break to try: it stands alone
    // and pays for its overflow like any other over-wide line.
    bool found = false;  // best holds a cost
    std::int64_t best = 0;
    if (j + 1 == n) {
      best = lineCost(rest);
      found = true;
      next[j] = n;
    }
    for (std::size_t k = j + 1; k < n; ++k) {
      const std::int64_t filled = lineWidth(j, k);
      // Past the limit a longer line only costs more, and what follows it
      // costs at least leastCost[k]: no later break can beat the best one.
      // Without this a long run of ideographs would try every break after
      // every character.
      if (canStopEarly && found && filled > limit &&
          addSaturated(lineCost(filled), leastCost[k]) >= best) {
        break;
      }
      const std::int64_t candidate = addSaturated(lineCost(filled), cost[k]);
      if (!found || candidate < best) {
        best = candidate;
        found = true;
        next[j] = k;
      }
    }
    cost[j] = best;  // found: j + 1 < n tried at least one break
    leastCost[j] = std::min(cost[j], leastCost[j + 1]);
  }
  // A thread keeps rows for ordinary texts, not the memory of its longest one.
  if (n > kKeptItems) {
    before = {};
    cost = {};
    leastCost = {};
  }
}

// The items of each line, joined by their gaps: a space between words,
// nothing between the pieces of one word.
std::vector<std::string> joinLines(const std::vector<Item>& items,
                                   const std::vector<std::size_t>& next, std::string_view prefix) {
  std::vector<std::string> lines;
  for (std::size_t start = 0; start < items.size(); start = next[start]) {
    std::size_t size = prefix.size();
    for (std::size_t i = start; i < next[start]; ++i) size += items[i].text.size() + 1;
    std::string line;
    line.reserve(size);
    line.append(prefix);
    for (std::size_t i = start; i < next[start]; ++i) {
      if (i > start && items[i].gapBefore > 0) line.push_back(' ');
      line.append(items[i].text);
    }
    lines.push_back(std::move(line));
  }
  return lines;
}

// One iterator per thread: building one is costly, and a shared one could
// not serve two threads at once. Null when ICU cannot make it.
icu::BreakIterator* makeLineIterator() {
  UErrorCode status = U_ZERO_ERROR;
  icu::BreakIterator* made = icu::BreakIterator::createLineInstance(icu::Locale::getRoot(), status);
  if (U_FAILURE(status)) {
    delete made;
    return nullptr;
  }
  return made;
}

icu::BreakIterator* lineIterator() {
  thread_local const std::unique_ptr<icu::BreakIterator> kIterator(makeLineIterator());
  return kIterator.get();
}

// Byte offsets of the ends of the grapheme clusters of text (escape
// sequences and bad bytes as pieces of their own, width/cluster.hpp), in
// order and ending with text.size().
std::vector<std::size_t> clusterEnds(std::string_view text) {
  std::vector<std::size_t> ends;
  std::size_t end = 0;
  for (const std::string_view piece : width::Graphemes(text)) ends.push_back(end += piece.size());
  return ends;
}

// Byte offsets of the iterator's boundaries after the start of text, in order
// and ending with text.size(); empty when ICU cannot go through the text.
std::vector<std::size_t> boundaryEnds(icu::BreakIterator* iterator, std::string_view text) {
  std::vector<std::size_t> ends;
  if (iterator == nullptr ||
      text.size() > static_cast<std::size_t>(std::numeric_limits<int32_t>::max())) {
    return ends;
  }
  UErrorCode status = U_ZERO_ERROR;
  UText utext = UTEXT_INITIALIZER;
  utext_openUTF8(&utext, text.data(), static_cast<int64_t>(text.size()), &status);
  if (U_SUCCESS(status)) iterator->setText(&utext, status);
  if (U_SUCCESS(status)) {
    for (int32_t end = iterator->next(); end != icu::BreakIterator::DONE; end = iterator->next()) {
      ends.push_back(static_cast<std::size_t>(end));
    }
  }
  // The iterator must not keep pointing at this text once it is gone.
  UText empty = UTEXT_INITIALIZER;
  UErrorCode resetStatus = U_ZERO_ERROR;
  utext_openUTF8(&empty, "", 0, &resetStatus);
  iterator->setText(&empty, resetStatus);
  utext_close(&empty);
  utext_close(&utext);
  if (U_FAILURE(status) || ends.empty() || ends.back() != text.size()) ends.clear();
  return ends;
}

// The pieces of a word between its line-break opportunities (Unicode line
// breaking: between ideographs, after a hyphen or a slash, never before
// closing punctuation such as "，" or "。"). Escape sequences take no part:
// the opportunities are those of the word without them, and none splits a
// sequence, half of which would reach the terminal as visible bytes; so the
// pieces measure what the word measures. Nor, in the cluster modes, is a
// grapheme cluster split, which the terminal draws as one. Without ICU's
// break data the word is one piece.
std::vector<std::string_view> linePieces(std::string_view word) {
  std::vector<std::size_t> ends;
  if (word.find('\x1b') == std::string_view::npos) {
    ends = boundaryEnds(lineIterator(), word);
  } else {
    VisibleText text(word);
    ends = boundaryEnds(lineIterator(), text.visible());
    if (!ends.empty()) ends.back() = word.size();
    for (std::size_t k = 0; k + 1 < ends.size(); ++k) ends[k] = text.cut(ends[k]);
  }
  if (ends.empty()) return {word};
  if (width::CurrentClusterMode() != width::ClusterMode::CodePoints) {
    const std::vector<std::size_t> clusters = clusterEnds(word);
    std::vector<std::size_t> kept;
    std::set_intersection(ends.begin(), ends.end(), clusters.begin(), clusters.end(),
                          std::back_inserter(kept));
    ends = std::move(kept);
  }
  std::vector<std::string_view> pieces;
  pieces.reserve(ends.size());
  std::size_t start = 0;
  for (const std::size_t end : ends) {
    pieces.push_back(word.substr(start, end - start));
    start = end;
  }
  return pieces;
}

// Wraps words that are known to exist. A word wider than the limit is split
// into its line-break pieces, and only a piece that is still too wide raises
// the limit; prefix goes before every line. ascii: the words are printable
// ASCII, as wide as they are long.
WrapResult wrapWordLines(const std::vector<std::string_view>& words, int limit,
                         std::string_view prefix, bool ascii) {
  // Kept per thread, as the search's rows are: most wraps are of short texts.
  thread_local std::vector<Item> items;
  thread_local std::vector<std::size_t> next;
  items.clear();
  bool tooWide = false;
  for (const std::string_view word : words) {
    const auto w = ascii ? static_cast<std::int64_t>(word.size()) : wordWidth(word);
    items.push_back({word, w, kSpaceWidth});
    tooWide = tooWide || items.back().width > limit;
  }
  if (tooWide) {
    // The limit used is the widest piece of a word too wide for the asked
    // one. Words that fit the limit used stay whole, so wrapping again with
    // that limit gives the same lines.
    std::vector<std::vector<Item>> piecesOf(words.size());
    std::int64_t used = limit;
    for (std::size_t w = 0; w < words.size(); ++w) {
      if (items[w].width <= limit) continue;
      for (const std::string_view piece : linePieces(words[w])) {
        piecesOf[w].push_back({piece, width::Width(piece), 0});
        used = std::max(used, piecesOf[w].back().width);
      }
      piecesOf[w].front().gapBefore = kSpaceWidth;
    }
    limit = static_cast<int>(used);
    std::vector<Item> split;
    split.reserve(items.size());
    for (std::size_t w = 0; w < words.size(); ++w) {
      if (items[w].width <= limit) {
        split.push_back(items[w]);
      } else {
        split.insert(split.end(), piecesOf[w].begin(), piecesOf[w].end());
      }
    }
    items = std::move(split);
  }
  const std::int64_t penalty = overflowPenalty(items.size(), limit);
  leastRaggedBreaks(items, limit, penalty, next);
  WrapResult result{joinLines(items, next, prefix), limit};
  if (items.size() > kKeptItems) {
    items = {};
    next = {};
  }
  return result;
}

// The words of text as views into it, in order, into words. Printable
// ASCII holds no escape sequence and no white space but the space: its words
// are the runs between spaces. Gives whether text is printable ASCII.
bool wordsOf(std::string_view text, std::vector<std::string_view>& words) {
  words.clear();
  if (width::PrintableAsciiPrefix(text) == text.size()) {
    const char* const end = text.data() + text.size();
    for (const char* p = text.data(); p < end;) {
      while (p < end && *p == ' ') ++p;
      const char* const start = p;
      while (p < end && *p != ' ') ++p;
      if (p > start) words.emplace_back(start, static_cast<std::size_t>(p - start));
    }
    return true;
  }
  std::size_t at = 0;
  SkippedSequences escapes(text);
  for (std::string_view w = nextWord(text, at, escapes); !w.empty();
       w = nextWord(text, at, escapes))
    words.push_back(w);
  return false;
}

// The words of a wrap, kept per thread.
std::vector<std::string_view>& wrapWords() {
  thread_local std::vector<std::string_view> words;
  if (words.capacity() > kKeptItems) words = {};
  return words;
}

bool allWhiteSpace(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    if (!isWhiteSpace(nextCodePoint(text, i))) return false;
  }
  return true;
}

// The widths of a text's prefixes that end between grapheme clusters, in
// one pass: each is what Width gives for the prefix whole.
class PrefixWidths {
 public:
  PrefixWidths() : codePoints_(width::CurrentClusterMode() == width::ClusterMode::CodePoints) {}

  // The width of the prefix so far with piece (of the walk) after it.
  int add(const GraphemeWalk::Step& piece) {
    bytes_ += piece.text.size();
    if (codePoints_) {
      // The CodePoints mode measures the text without its sequences, where
      // the bytes on either side of one may make one character: characters
      // are decoded from what is left, and one is final once four bytes of
      // it are known.
      if (!piece.skipped) pending_.append(piece.text);
      std::size_t i = 0;
      for (; i + 4 <= pending_.size(); i += width::DecodeUtf8(pending_, i).size)
        final_ += characterWidth(pending_, i);
      pending_.erase(0, i);
    } else if (!piece.skipped) {
      // The cluster modes measure a sequence as the end of a cluster: the
      // prefix is as wide as its pieces.
      final_ += withinText(piece.text, width::Width(piece.text));
    }
    int cells = final_;
    for (std::size_t i = 0; i < pending_.size(); i += width::DecodeUtf8(pending_, i).size)
      cells += characterWidth(pending_, i);
    // A single byte is measured as a whole text.
    return bytes_ == 1 ? width::Width(piece.text) : cells;
  }

 private:
  // A lone control byte takes one cell as a whole text and none within one.
  static int withinText(std::string_view unit, int alone) {
    const bool control = unit.size() == 1 && unit[0] != '\t' && width::IsControlByte(unit[0]);
    return control ? 0 : alone;
  }
  static int characterWidth(std::string_view text, std::size_t i) {
    const std::string_view c = text.substr(i, width::DecodeUtf8(text, i).size);
    return withinText(c, width::Width(c));
  }

  bool codePoints_;
  std::size_t bytes_ = 0;
  std::string pending_;  // visible bytes not yet decoded for good
  int final_ = 0;        // the width of what was
};

DisplayCut cutWithEscapes(std::string_view text, int width) {
  DisplayCut cut;
  PrefixWidths prefix;
  std::size_t end = 0;
  std::size_t kept = 0;
  GraphemeWalk walk(text);
  for (GraphemeWalk::Step piece; walk.Next(piece);) {
    end += piece.text.size();
    if (const int cells = prefix.add(piece); cells <= width) {
      kept = end;
      cut.width = cells;
    }
  }
  cut.text = std::string(text.substr(0, kept));
  return cut;
}

}  // namespace

bool wrapKeepsLine(std::string_view text, int limit, bool trimming, int knownWidth) {
  // A width given comes with a text without control bytes, ESC among them.
  if (knownWidth < 0 && text.find('\x1b') != std::string_view::npos) return false;
  if (text.empty() || (trimming && text == " ")) return true;
  if (width::PrintableAsciiPrefix(text) == text.size()) {
    // A cell a byte and only spaces for white space: the usual cell.
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos)
      return !trimming && static_cast<std::int64_t>(text.size()) <= limit;
    const std::size_t last = text.find_last_not_of(' ') + 1;
    if (trimming && (first > 0 || last < text.size())) return false;
    const std::string_view core = text.substr(first, last - first);
    return core.find("  ") == std::string_view::npos &&
           static_cast<std::int64_t>(core.size()) <= limit;
  }
  // One pass finds the core (first to last character that is not white
  // space) and whether each run of white space inside it is one space, as
  // either wrap makes it.
  constexpr std::size_t kNone = std::string_view::npos;
  std::size_t coreStart = kNone;
  std::size_t coreEnd = 0;
  std::size_t runStart = kNone;  // the run of white space being read
  bool oneSpace = false;         // it is a single " "
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t at = i;
    const UChar32 c = nextCodePoint(text, i);
    if (isWhiteSpace(c)) {
      oneSpace = runStart == kNone && c == ' ';
      if (runStart == kNone) runStart = at;
      continue;
    }
    if (coreStart == kNone) {
      coreStart = at;
    } else if (runStart != kNone && !oneSpace) {
      return false;
    }
    runStart = kNone;
    coreEnd = i;
  }
  if (coreStart == kNone) return !trimming && width::Width(text) <= limit;  // white space only
  // Trimming drops the white space at the ends.
  if (trimming && (coreStart > 0 || coreEnd < text.size())) return false;
  const std::string_view core = text.substr(coreStart, coreEnd - coreStart);
  // Counting each code point alone, a text is as wide as its words and the
  // spaces between them.
  if (knownWidth >= 0 && core.size() == text.size() &&
      width::CurrentClusterMode() == width::ClusterMode::CodePoints) {
    return knownWidth <= limit;
  }
  std::int64_t filled = 0;  // the words single-spaced, as the wrap measures them
  std::size_t at = 0;
  bool first = true;
  for (std::string_view w = NextWord(core, at); !w.empty(); w = NextWord(core, at)) {
    filled += wordWidth(w) + (first ? 0 : kSpaceWidth);
    first = false;
  }
  return filled <= limit;
}

bool wrapAsciiInPlace(std::string_view text, int limit, bool trimming,
                      std::vector<std::string_view>& lines) {
  if (limit < 1 || text.size() >= std::numeric_limits<std::uint32_t>::max()) return false;
  const std::size_t first = text.find_first_not_of(' ');
  // Leading spaces start every line of a wrap that keeps them.
  if (first == std::string_view::npos || (!trimming && first > 0)) return false;
  const std::size_t last = text.find_last_not_of(' ') + 1;
  // starts[i] is where word i begins, and starts[n] one past the end of the
  // last: with one space between words, words i … k-1 take
  // starts[k] - starts[i] - 1 cells on a line.
  thread_local std::vector<std::uint32_t> starts;
  thread_local std::vector<std::int64_t> cost;
  thread_local std::vector<std::uint32_t> next;
  starts.clear();
  starts.push_back(static_cast<std::uint32_t>(first));
  const auto room = static_cast<std::size_t>(limit);
  const char* const data = text.data();
  // A space at i ends a word. Two spaces are one on a line, and a word too
  // wide is cut: either way a line would not be a part of the text. The
  // byte after a space is in the text: the last byte is not one.
  const auto endsWord = [&](std::size_t i) {
    if (data[i + 1] == ' ' || i - starts.back() > room) return false;
    starts.push_back(static_cast<std::uint32_t>(i + 1));
    return true;
  };
  // The bytes around the words are spaces; those of the words are checked
  // to be printable ASCII as they are read, sixteen at a time where the
  // machine can.
  std::size_t i = first;
#if defined(__SSE2__)
  const __m128i below = _mm_set1_epi8(0x1f);
  const __m128i above = _mm_set1_epi8(0x7f);
  const __m128i space = _mm_set1_epi8(' ');
  for (; i + 16 <= last; i += 16) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i));
    // Signed, a byte of 0x80 or more is below 0x1f.
    const __m128i printable =
        _mm_and_si128(_mm_cmpgt_epi8(bytes, below), _mm_cmpgt_epi8(above, bytes));
    if (_mm_movemask_epi8(printable) != 0xffff) return false;
    for (auto spaces = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, space)));
         spaces != 0; spaces &= spaces - 1) {
      if (!endsWord(i + static_cast<std::size_t>(std::countr_zero(spaces)))) return false;
    }
  }
#endif
  for (; i < last; ++i) {
    if (!width::IsPrintableAscii(data[i])) return false;
    if (data[i] == ' ' && !endsWord(i)) return false;
  }
  if (last - starts.back() > room) return false;
  const std::size_t n = starts.size();
  starts.push_back(static_cast<std::uint32_t>(last + 1));
  // Every word fits, so one word a line costs less than the penalty a line
  // past the limit pays (overflowPenalty): the least ragged breaks never take
  // such a line, and the search stops at the first. Costs stay below
  // n limits squared, which must not overflow.
  std::int64_t most = 0;
  if (__builtin_mul_overflow(static_cast<std::int64_t>(limit) * limit, static_cast<std::int64_t>(n),
                             &most)) {
    return false;
  }
  cost.resize(n + 1);
  next.resize(n + 1);
  cost[n] = 0;
  const std::int64_t end = starts[n];
  // The last word a line from word j can end with; it only moves back as j
  // does.
  std::size_t widest = n;
  for (std::size_t j = n; j-- > 0;) {
    const std::int64_t from = static_cast<std::int64_t>(starts[j]) + 1;
    if (end - from <= limit) {
      cost[j] = 0;
      next[j] = static_cast<std::uint32_t>(n);
      continue;
    }
    while (static_cast<std::int64_t>(starts[widest]) - from > limit) --widest;
    // The same choice as leastRaggedBreaks, the earliest break among equal
    // costs, found from the fullest line back: a shorter line's slack alone
    // soon costs more than the best, and so does every line shorter still.
    std::int64_t best = std::numeric_limits<std::int64_t>::max();
    std::size_t bestAt = widest;
    for (std::size_t k = widest; k > j; --k) {
      const std::int64_t slack = limit - (static_cast<std::int64_t>(starts[k]) - from);
      const std::int64_t square = slack * slack;
      if (square > best) break;
      if (const std::int64_t candidate = square + cost[k]; candidate <= best) {
        best = candidate;
        bestAt = k;
      }
    }
    cost[j] = best;
    next[j] = static_cast<std::uint32_t>(bestAt);
  }
  // The spaces after the last word stay on its line when the wrap keeps them.
  const std::size_t tail = trimming ? last : text.size();
  const std::size_t before = lines.size();
  for (std::size_t j = 0; j < n; j = next[j]) {
    const std::size_t stop = next[j] == n ? tail : starts[next[j]] - 1;
    if (stop - starts[j] > room) {
      lines.resize(before);
      return false;
    }
    lines.emplace_back(data + starts[j], stop - starts[j]);
  }
  if (n > kKeptItems) {
    starts = {};
    cost = {};
    next = {};
  }
  return true;
}

std::string_view NextWord(std::string_view text, std::size_t& at) {
  SkippedSequences escapes(text);
  return nextWord(text, at, escapes);
}

std::string_view nextWord(std::string_view text, std::size_t& at, SkippedSequences& escapes) {
  constexpr std::size_t kNoWord = std::string_view::npos;
  std::size_t wordStart = kNoWord;
  for (std::size_t i = at; i < text.size();) {
    // Most words are printable ASCII: a byte that is one is taken without
    // decoding, and only a space among them ends a word.
    if (const char ch = text[i]; width::IsPrintableAscii(ch)) {
      if (ch != ' ') {
        if (wordStart == kNoWord) wordStart = i;
      } else if (wordStart != kNoWord) {
        at = i + 1;
        return text.substr(wordStart, i - wordStart);
      }
      ++i;
      continue;
    }
    const std::size_t here = i;
    // A sequence may hold a space (a window title, a cursor shape) and is
    // part of a word all the same: split, its first half would reach the
    // terminal unterminated and swallow the rest of the line.
    if (text[i] == '\x1b') {
      if (const std::size_t size = escapes.At(i); size > 0) {
        if (wordStart == kNoWord) wordStart = here;
        i += size;
        continue;
      }
    }
    const bool white = isWhiteSpace(nextCodePoint(text, i));
    if (white && wordStart != kNoWord) {
      at = i;
      return text.substr(wordStart, here - wordStart);
    }
    if (!white && wordStart == kNoWord) wordStart = here;
  }
  at = text.size();
  return wordStart == kNoWord ? std::string_view() : text.substr(wordStart);
}

std::vector<std::string> SplitWords(std::string_view text) {
  std::vector<std::string_view> views;
  wordsOf(text, views);
  return {views.begin(), views.end()};
}

std::vector<std::vector<std::string>> WrapWords(const std::vector<std::string>& words,
                                                int spaceWidth, int limit, std::int64_t penalty) {
  std::vector<Item> items;
  items.reserve(words.size());
  for (const auto& word : words) items.push_back({word, width::Width(word), spaceWidth});
  std::vector<std::size_t> next;
  leastRaggedBreaks(items, limit, penalty, next);

  std::vector<std::vector<std::string>> lines;
  for (std::size_t start = 0; start < words.size(); start = next[start]) {
    lines.emplace_back(words.begin() + static_cast<std::ptrdiff_t>(start),
                       words.begin() + static_cast<std::ptrdiff_t>(next[start]));
  }
  return lines;
}

namespace {

// The lines of wrapAsciiInPlace as strings, when it answers.
bool wrapAsciiLines(std::string_view text, int limit, bool trimming, WrapResult& result) {
  thread_local std::vector<std::string_view> lines;
  lines.clear();
  if (!wrapAsciiInPlace(text, limit, trimming, lines)) return false;
  result.lines.assign(lines.begin(), lines.end());
  result.limit = limit;
  if (lines.capacity() > kKeptItems) lines = {};
  return true;
}

}  // namespace

WrapResult WrapString(std::string_view text, int limit) {
  if (text == " ") return {{" "}, limit};
  if (WrapResult result; wrapAsciiLines(text, limit, true, result)) return result;
  std::vector<std::string_view>& words = wrapWords();
  const bool ascii = wordsOf(text, words);
  if (words.empty()) return {{""}, limit};
  return wrapWordLines(words, limit, "", ascii);
}

WrapResult WrapStringWithSpaces(std::string_view text, int limit) {
  if (text.empty()) return {{""}, limit};
  if (WrapResult result; wrapAsciiLines(text, limit, false, result)) return result;
  // Printable ASCII: the space is its only white space, its core found from
  // both ends without decoding.
  const bool ascii = width::PrintableAsciiPrefix(text) == text.size();
  const std::size_t asciiStart = ascii ? text.find_first_not_of(' ') : 0;
  if (ascii ? asciiStart == std::string_view::npos : allWhiteSpace(text)) {
    const int textWidth = width::Width(text);
    if (textWidth <= limit) return {{std::string(text)}, textWidth};
    if (limit < 1) return {{""}, limit};
    return {{stringToDisplayWidth(text, limit).text}, limit};
  }

  std::size_t coreStart = ascii ? asciiStart : text.size();
  std::size_t coreEnd = ascii ? text.find_last_not_of(' ') + 1 : 0;
  for (std::size_t i = 0; !ascii && i < text.size();) {
    const std::size_t at = i;
    if (!isWhiteSpace(nextCodePoint(text, i))) {
      coreStart = std::min(coreStart, at);
      coreEnd = i;
    }
  }
  const std::string_view leading = text.substr(0, coreStart);
  const std::string_view trailing = text.substr(coreEnd);
  std::vector<std::string_view>& words = wrapWords();
  const bool asciiWords = wordsOf(text.substr(coreStart, coreEnd - coreStart), words);

  WrapResult result = wrapWordLines(words, limit, leading, asciiWords);
  result.lines.back().append(trailing);
  return result;
}

DisplayCut stringToDisplayWidth(std::string_view text, int width) {
  DisplayCut cut;
  if (width < 0) return cut;
  // Escape sequences make the width of a longer prefix smaller than that of a
  // shorter one, so the longest prefix that fits is kept, whatever follows.
  if (text.find('\x1b') != std::string_view::npos) return cutWithEscapes(text, width);
  const std::vector<std::size_t> ends = clusterEnds(text);

  // Without them widths only grow, and the clusters can be summed until the
  // first one that overflows.
  int sum = 0;
  std::size_t start = 0;
  for (const std::size_t end : ends) {
    const std::string_view cluster = text.substr(start, end - start);
    // A lone control byte counts as one column only as a whole text; inside a
    // longer one it takes no room.
    const bool controlByte =
        cluster.size() == 1 && cluster[0] != '\t' &&
        (static_cast<unsigned char>(cluster[0]) < 0x20 || cluster[0] == '\x7f');
    const int clusterWidth = controlByte ? 0 : width::Width(cluster);
    const int prefixWidth = end == 1 ? width::Width(text.substr(0, 1)) : sum + clusterWidth;
    if (prefixWidth > width) break;
    sum += clusterWidth;
    cut.width = prefixWidth;
    start = end;
  }
  cut.text = std::string(text.substr(0, start));
  return cut;
}

}  // namespace valquin::table
