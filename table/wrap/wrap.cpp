#include "table/wrap/wrap.hpp"

#include <unicode/brkiter.h>
#include <unicode/uchar.h>
#include <unicode/utext.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "width/utf8.hpp"
#include "width/width.hpp"

namespace valquin::table {
namespace {

constexpr int kSpaceWidth = 1;
// Far above the square of any real line's slack, so a line wider than the
// limit is taken only when no arrangement avoids it.
constexpr std::int64_t kOverflowPenalty = 100000;

bool isWhiteSpace(UChar32 c) { return c >= 0 && u_isUWhiteSpace(c); }

// The code point at text[i] as Width decodes it, negative for an invalid
// byte; i moves past it.
UChar32 nextCodePoint(std::string_view text, std::size_t& i) {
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

std::string joinWords(const std::vector<std::string>& words) {
  std::size_t size = words.empty() ? 0 : words.size() - 1;
  for (const auto& word : words) size += word.size();
  std::string line;
  line.reserve(size);
  for (const auto& word : words) {
    if (!line.empty()) line.push_back(' ');
    line.append(word);
  }
  return line;
}

int widestWord(const std::vector<std::string>& words) {
  int widest = 0;
  for (const auto& word : words) widest = std::max(widest, width::Width(word));
  return widest;
}

// Wraps words that are known to exist, raising the limit to the widest one so
// that no word has to be split; prefix goes before every line.
WrapResult wrapWordLines(const std::vector<std::string>& words, int limit,
                         std::string_view prefix) {
  limit = std::max(limit, widestWord(words));
  WrapResult result{{}, limit};
  for (const auto& lineWords : WrapWords(words, kSpaceWidth, limit, kOverflowPenalty)) {
    result.lines.push_back(std::string(prefix) + joinWords(lineWords));
  }
  return result;
}

bool allWhiteSpace(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    if (!isWhiteSpace(nextCodePoint(text, i))) return false;
  }
  return true;
}

// One character-boundary iterator per thread: building one is costly, and a
// shared one could not serve two threads at once.
icu::BreakIterator* graphemeIterator() {
  thread_local std::unique_ptr<icu::BreakIterator> iterator = [] {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::BreakIterator> made(
        icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
    if (U_FAILURE(status)) made.reset();
    return made;
  }();
  return iterator.get();
}

// Byte offsets of the grapheme cluster boundaries after the start of text, in
// order and ending with text.size(). Without ICU's break data every code point
// stands alone, which still never splits a character.
std::vector<std::size_t> clusterEnds(std::string_view text) {
  std::vector<std::size_t> ends;
  UErrorCode status = U_ZERO_ERROR;
  UText utext = UTEXT_INITIALIZER;
  icu::BreakIterator* iterator = graphemeIterator();
  if (iterator != nullptr &&
      text.size() <= static_cast<std::size_t>(std::numeric_limits<int32_t>::max())) {
    utext_openUTF8(&utext, text.data(), static_cast<int64_t>(text.size()), &status);
    if (U_SUCCESS(status)) iterator->setText(&utext, status);
    if (U_SUCCESS(status)) {
      for (int32_t end = iterator->next(); end != icu::BreakIterator::DONE;
           end = iterator->next()) {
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
    if (U_SUCCESS(status) && !ends.empty() && ends.back() == text.size()) return ends;
    ends.clear();
  }
  for (std::size_t i = 0; i < text.size();) {
    nextCodePoint(text, i);
    ends.push_back(i);
  }
  return ends;
}

}  // namespace

std::vector<std::string> SplitWords(std::string_view text) {
  std::vector<std::string> words;
  words.reserve(text.size() / 5 + 1);
  std::optional<std::size_t> wordStart;
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t at = i;
    const bool white = isWhiteSpace(nextCodePoint(text, i));
    if (white && wordStart) {
      words.emplace_back(text.substr(*wordStart, at - *wordStart));
      wordStart.reset();
    } else if (!white && !wordStart) {
      wordStart = at;
    }
  }
  if (wordStart) words.emplace_back(text.substr(*wordStart));
  return words;
}

std::vector<std::vector<std::string>> WrapWords(const std::vector<std::string>& words,
                                                int spaceWidth, int limit, std::int64_t penalty) {
  const std::size_t n = words.size();
  if (n == 0) return {};

  // before[k] is the total width of words 0 … k-1, so the width of a line of
  // words j … k-1 is before[k] - before[j] plus its k-1-j spaces.
  std::vector<std::int64_t> before(n + 1, 0);
  for (std::size_t i = 0; i < n; ++i) before[i + 1] = before[i] + width::Width(words[i]);
  const auto lineWidth = [&](std::size_t j, std::size_t k) {
    return before[k] - before[j] +
           static_cast<std::int64_t>(spaceWidth) * static_cast<std::int64_t>(k - 1 - j);
  };
  const auto lineCost = [&](std::int64_t filled) {
    std::int64_t cost = squareSaturated(static_cast<std::int64_t>(limit) - filled);
    return filled > limit ? addSaturated(cost, penalty) : cost;
  };

  std::vector<std::int64_t> cost(n + 1, 0);
  std::vector<std::size_t> next(n + 1, n);
  for (std::size_t j = n; j-- > 0;) {
    const std::int64_t rest = lineWidth(j, n);
    if (rest <= limit) {
      cost[j] = 0;
      next[j] = n;
      continue;
    }
    // A last word wider than the limit has no break to try: it stands alone
    // and pays for its overflow like any other over-wide line.
    std::optional<std::int64_t> best;
    if (j + 1 == n) {
      best = lineCost(rest);
      next[j] = n;
    }
    for (std::size_t k = j + 1; k < n; ++k) {
      const std::int64_t candidate = addSaturated(lineCost(lineWidth(j, k)), cost[k]);
      if (!best || candidate < *best) {
        best = candidate;
        next[j] = k;
      }
    }
    cost[j] = *best;
  }

  std::vector<std::vector<std::string>> lines;
  for (std::size_t start = 0; start < n; start = next[start]) {
    lines.emplace_back(words.begin() + static_cast<std::ptrdiff_t>(start),
                       words.begin() + static_cast<std::ptrdiff_t>(next[start]));
  }
  return lines;
}

WrapResult WrapString(std::string_view text, int limit) {
  if (text == " ") return {{" "}, limit};
  const std::vector<std::string> words = SplitWords(text);
  if (words.empty()) return {{""}, limit};
  return wrapWordLines(words, limit, "");
}

WrapResult WrapStringWithSpaces(std::string_view text, int limit) {
  if (text.empty()) return {{""}, limit};
  if (allWhiteSpace(text)) {
    const int textWidth = width::Width(text);
    if (textWidth <= limit) return {{std::string(text)}, textWidth};
    if (limit < 1) return {{""}, limit};
    return {{stringToDisplayWidth(text, limit).text}, limit};
  }

  std::size_t coreStart = text.size();
  std::size_t coreEnd = 0;
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t at = i;
    if (!isWhiteSpace(nextCodePoint(text, i))) {
      coreStart = std::min(coreStart, at);
      coreEnd = i;
    }
  }
  const std::string_view leading = text.substr(0, coreStart);
  const std::string_view trailing = text.substr(coreEnd);
  const std::vector<std::string> words = SplitWords(text.substr(coreStart, coreEnd - coreStart));

  WrapResult result = wrapWordLines(words, limit, leading);
  result.lines.back().append(trailing);
  return result;
}

DisplayCut stringToDisplayWidth(std::string_view text, int width) {
  DisplayCut cut;
  if (width < 0) return cut;
  const std::vector<std::size_t> ends = clusterEnds(text);

  // Escape sequences make the width of a longer prefix smaller than that of a
  // shorter one, so every prefix is measured whole. Without them widths only
  // grow, and the clusters can be summed until the first one that overflows.
  if (text.find('\x1b') != std::string_view::npos) {
    for (const std::size_t end : ends) {
      const std::string_view prefix = text.substr(0, end);
      const int prefixWidth = width::Width(prefix);
      if (prefixWidth <= width) cut = {std::string(prefix), prefixWidth};
    }
    return cut;
  }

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
