// WrapString and WrapStringWithSpaces on arbitrary bytes and limits.

#include <unicode/uchar.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/flags_internal.hpp"
#include "fuzz/input_internal.hpp"
#include "fuzz/targets.hpp"
#include "fuzz/utf8_internal.hpp"
#include "table/wrap/wrap.hpp"
#include "width/width.hpp"

namespace valquin::fuzz {
namespace {

using Words = std::vector<std::string>;

std::string show(std::string_view text) { return "\"" + Printable(text) + "\""; }

bool isWhite(const CodePoint& cp) {
  return cp.value != kBadByte && u_isUWhiteSpace(static_cast<UChar32>(cp.value));
}

// The words as the checks see them: runs of characters that are not Unicode
// white space, a bad byte counting as a character.
Words splitWords(std::string_view text) {
  Words words;
  std::optional<std::size_t> start;
  for (const CodePoint& cp : CodePoints(text)) {
    if (isWhite(cp) && start) {
      words.emplace_back(text.substr(*start, cp.start - *start));
      start.reset();
    } else if (!isWhite(cp) && !start) {
      start = cp.start;
    }
  }
  if (start) words.emplace_back(text.substr(*start));
  return words;
}

// The words of a wrapped line, which must be words joined by single spaces.
std::optional<Words> lineWords(std::string_view line) {
  Words words;
  while (true) {
    const std::size_t space = line.find(' ');
    const std::string_view word = line.substr(0, space);
    if (word.empty()) return std::nullopt;
    words.emplace_back(word);
    if (space == std::string_view::npos) return words;
    line.remove_prefix(space + 1);
  }
}

int widest(const Words& words) {
  int most = 0;
  for (const auto& word : words) most = std::max(most, width::Width(word));
  return most;
}

// Minimum raggedness written out once more, straight from its definition:
// from the last word back, each start takes the cheapest next break, the
// earliest among equal costs; a rest that fits costs nothing.
std::vector<std::size_t> bestBreaks(const Words& words, int limit) {
  constexpr std::int64_t kPenalty = 100000;
  const std::size_t n = words.size();
  std::vector<std::int64_t> widths;
  for (const auto& word : words) widths.push_back(width::Width(word));
  const auto span = [&](std::size_t j, std::size_t k) {
    std::int64_t sum = static_cast<std::int64_t>(k - j - 1);
    for (std::size_t i = j; i < k; ++i) sum += widths[i];
    return sum;
  };
  std::vector<std::int64_t> cost(n + 1, 0);
  std::vector<std::size_t> next(n + 1, n);
  for (std::size_t j = n; j-- > 0;) {
    if (span(j, n) <= limit) continue;
    std::optional<std::int64_t> best;
    for (std::size_t k = j + 1; k < n; ++k) {
      const std::int64_t filled = span(j, k);
      std::int64_t c = (limit - filled) * (limit - filled) + cost[k];
      if (filled > limit) c += kPenalty;
      if (!best || c < *best) best = c, next[j] = k;
    }
    cost[j] = best.value_or(0);
  }
  std::vector<std::size_t> starts;
  for (std::size_t at = 0; at < n; at = next[at]) starts.push_back(at);
  return starts;
}

// Lines made of words: every word of want once, in order, no line wider
// than limit, the breaks where minimum raggedness puts them.
std::string checkWordLines(const std::vector<std::string_view>& lines, const Words& want, int limit) {
  Words got;
  std::vector<std::size_t> starts;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const auto words = lineWords(lines[i]);
    if (!words) return "line " + std::to_string(i) + " " + show(lines[i]) + " is not words joined by single spaces";
    if (width::Width(lines[i]) > limit) {
      return "line " + std::to_string(i) + " " + show(lines[i]) + " is wider than the limit " + std::to_string(limit);
    }
    starts.push_back(got.size());
    got.insert(got.end(), words->begin(), words->end());
  }
  if (got != want) return "the words are not the text's words in order";
  if (starts != bestBreaks(want, limit)) return "the lines are not broken at the least ragged places";
  return "";
}

std::string checkWrapString(std::string_view text, int limit) {
  const std::string call = "WrapString(" + show(text) + ", " + std::to_string(limit) + ")";
  const table::WrapResult got = table::WrapString(text, limit);
  const Words words = splitWords(text);
  if (text == " " || words.empty()) {
    const table::WrapResult want{{text == " " ? " " : ""}, limit};
    if (got.lines != want.lines || got.limit != want.limit) return call + ": wrong result without words";
    return "";
  }
  const int used = std::max(limit, widest(words));
  if (got.limit != used) return call + " used the limit " + std::to_string(got.limit) + ", not " + std::to_string(used);
  const std::vector<std::string_view> lines(got.lines.begin(), got.lines.end());
  if (std::string failure = checkWordLines(lines, words, used); !failure.empty()) return call + ": " + failure;
  return "";
}

std::string checkWrapStringWithSpaces(std::string_view text, int limit) {
  const std::string call = "WrapStringWithSpaces(" + show(text) + ", " + std::to_string(limit) + ")";
  const table::WrapResult got = table::WrapStringWithSpaces(text, limit);
  const std::vector<CodePoint> cps = CodePoints(text);
  const auto firstWord = std::find_if(cps.begin(), cps.end(), [](const CodePoint& cp) { return !isWhite(cp); });

  if (firstWord == cps.end()) {  // empty or nothing but white space
    const int textWidth = width::Width(text);
    if (text.empty() || textWidth <= limit) {
      if (got.lines != std::vector<std::string>{std::string(text)} || got.limit != (text.empty() ? limit : textWidth)) {
        return call + ": a text that fits must come back whole";
      }
    } else if (got.lines.size() != 1 || got.limit != limit || !text.starts_with(got.lines[0]) ||
               width::Width(got.lines[0]) > std::max(limit, 0)) {
      return call + ": white space must be cut to the limit";
    }
    return "";
  }

  const auto lastWord =
      std::find_if(cps.rbegin(), cps.rend(), [](const CodePoint& cp) { return !isWhite(cp); });
  const std::string_view leading = text.substr(0, firstWord->start);
  const std::size_t coreEnd = lastWord->start + lastWord->size;
  const std::string_view core = text.substr(firstWord->start, coreEnd - firstWord->start);
  const std::string_view trailing = text.substr(coreEnd);

  std::vector<std::string_view> cores;
  for (std::size_t i = 0; i < got.lines.size(); ++i) {
    std::string_view line = got.lines[i];
    if (!line.starts_with(leading)) return call + ": line " + std::to_string(i) + " lost the leading white space";
    line.remove_prefix(leading.size());
    if (i + 1 == got.lines.size()) {
      if (!line.ends_with(trailing)) return call + ": the last line lost the trailing white space";
      line.remove_suffix(trailing.size());
    }
    cores.push_back(line);
  }
  const Words words = splitWords(core);
  const int used = std::max(limit, widest(words));
  if (got.limit != used) return call + " used the limit " + std::to_string(got.limit) + ", not " + std::to_string(used);
  if (std::string failure = checkWordLines(cores, words, used); !failure.empty()) return call + ": " + failure;
  if (table::WrapString(core, limit).lines != std::vector<std::string>(cores.begin(), cores.end())) {
    return call + ": the words are not wrapped as WrapString wraps the same text";
  }
  return "";
}

}  // namespace

std::string CheckWrap(Input data) {
  InputReader in(data);
  const std::uint8_t mode = in.Byte();
  const int limit = in.SignedByte();
  const std::string_view text = in.Rest();

  const InputFlags flags(mode);

  if (std::string failure = checkWrapString(text, limit); !failure.empty()) return failure;
  return checkWrapStringWithSpaces(text, limit);
}

}  // namespace valquin::fuzz
