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
#include "width/escape.hpp"
#include "width/width.hpp"

namespace valquin::fuzz {
namespace {

using Words = std::vector<std::string>;

std::string show(std::string_view text) { return "\"" + Printable(text) + "\""; }

bool isWhite(const CodePoint& cp) {
  return cp.value != kBadByte && u_isUWhiteSpace(static_cast<UChar32>(cp.value));
}

// The characters of a text as the checks see them: each code point or bad
// byte, except that an escape sequence is one piece whole, spaces and all
// (a window title, a cursor shape), as its halves would be no sequence.
std::vector<CodePoint> characters(std::string_view text) {
  const width::EscapePattern escapes = width::Filter();
  std::vector<CodePoint> out;
  for (std::size_t i = 0; i < text.size();) {
    if (const std::size_t size = escapes.MatchAt(text, i); size > 0) {
      out.push_back({U'\x1b', i, size});
    } else {
      out.push_back(ReadCodePoint(text, i));
    }
    i += out.back().size;
  }
  return out;
}

// The words as the checks see them: runs of characters that are not Unicode
// white space, a bad byte counting as a character.
Words splitWords(std::string_view text) {
  Words words;
  std::optional<std::size_t> start;
  for (const CodePoint& cp : characters(text)) {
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

int widest(const Words& words) {
  int most = 0;
  for (const auto& word : words) most = std::max(most, width::Width(word));
  return most;
}

// Minimum raggedness written out once more, straight from its definition:
// from the last word back, each start takes the cheapest next break, the
// earliest among equal costs; a rest that fits costs nothing. A line wider
// than the limit pays 100000, or more than n squared limits when that is more.
std::vector<std::size_t> bestBreaks(const Words& words, int limit) {
  const std::size_t n = words.size();
  const std::int64_t kPenalty =
      std::max<std::int64_t>(100000, static_cast<std::int64_t>(n) * limit * limit + 1);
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

// Lines made of the words of want: every character once and in order, a
// single space only between two words, a word split across lines only when it
// is wider than limit, and no line wider than limit. When no word had to be
// split, the breaks are where minimum raggedness puts them.
std::string checkWordLines(const std::vector<std::string_view>& lines, const Words& want,
                           int limit) {
  std::size_t word = 0;  // the word being matched, and the bytes of it matched so far
  std::size_t done = 0;
  std::vector<std::size_t> starts;
  bool split = false;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string at = "line " + std::to_string(i) + " " + show(lines[i]);
    if (width::Width(lines[i]) > limit)
      return at + " is wider than the limit " + std::to_string(limit);
    if (done == 0) starts.push_back(word);
    // Matched against the words as bytes: a line is read by the words it
    // should hold, never parsed on its own, since joining two words may make
    // bytes that read another way (a stray ESC before the space).
    std::string_view line = lines[i];
    while (true) {
      if (word == want.size()) return at + " does not hold the text's characters in order";
      const std::string_view rest = std::string_view(want[word]).substr(done);
      if (line.starts_with(rest)) {  // the word, or what is left of a split one
        line.remove_prefix(rest.size());
        ++word, done = 0;
        if (line.empty()) break;
        if (line.front() != ' ' || line.size() == 1)
          return at + " is not words joined by single spaces";
        line.remove_prefix(1);
      } else if (!line.empty() && rest.starts_with(line)) {  // a word split at the line's end
        done += line.size();
        break;
      } else {
        return at + " does not hold the text's characters in order";
      }
    }
    if (done != 0) {
      split = true;
      if (width::Width(want[word]) <= limit) return at + " splits a word that fits the limit";
    }
  }
  if (word != want.size()) return "the lines lose the text's last characters";
  if (!split && starts != bestBreaks(want, limit))
    return "the lines are not broken at the least ragged places";
  return "";
}

// The limit used is the asked one, or a raised one that some line fills:
// only a piece that cannot be split raises it, and never past the widest word.
std::string checkUsedLimit(const std::vector<std::string_view>& lines, const Words& words,
                           int limit, int used) {
  const int most = std::max(limit, widest(words));
  if (used < limit || used > most) {
    return "used the limit " + std::to_string(used) + ", outside " + std::to_string(limit) +
           " to " + std::to_string(most);
  }
  if (used > limit && std::none_of(lines.begin(), lines.end(), [&](std::string_view line) {
        return width::Width(line) == used;
      })) {
    return "raised the limit to " + std::to_string(used) + ", which no line fills";
  }
  return "";
}

std::string checkWrapString(std::string_view text, int limit) {
  const std::string call = "WrapString(" + show(text) + ", " + std::to_string(limit) + ")";
  const table::WrapResult got = table::WrapString(text, limit);
  const Words words = splitWords(text);
  if (text == " " || words.empty()) {
    const table::WrapResult want{{text == " " ? " " : ""}, limit};
    if (got.lines != want.lines || got.limit != want.limit)
      return call + ": wrong result without words";
    return "";
  }
  const std::vector<std::string_view> lines(got.lines.begin(), got.lines.end());
  if (std::string failure = checkUsedLimit(lines, words, limit, got.limit); !failure.empty())
    return call + " " + failure;
  if (std::string failure = checkWordLines(lines, words, got.limit); !failure.empty())
    return call + ": " + failure;
  // Words that fit the limit used stay whole, so that limit asks for the same lines.
  const table::WrapResult again = table::WrapString(text, got.limit);
  if (again.lines != got.lines || again.limit != got.limit) {
    return call + ": wrapping again with the limit used gives other lines";
  }
  return "";
}

std::string checkWrapStringWithSpaces(std::string_view text, int limit) {
  const std::string call =
      "WrapStringWithSpaces(" + show(text) + ", " + std::to_string(limit) + ")";
  const table::WrapResult got = table::WrapStringWithSpaces(text, limit);
  const std::vector<CodePoint> cps = characters(text);
  const auto firstWord =
      std::find_if(cps.begin(), cps.end(), [](const CodePoint& cp) { return !isWhite(cp); });

  if (firstWord == cps.end()) {  // empty or nothing but white space
    const int textWidth = width::Width(text);
    if (text.empty() || textWidth <= limit) {
      if (got.lines != std::vector<std::string>{std::string(text)} ||
          got.limit != (text.empty() ? limit : textWidth)) {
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
    if (!line.starts_with(leading))
      return call + ": line " + std::to_string(i) + " lost the leading white space";
    line.remove_prefix(leading.size());
    if (i + 1 == got.lines.size()) {
      if (!line.ends_with(trailing)) return call + ": the last line lost the trailing white space";
      line.remove_suffix(trailing.size());
    }
    cores.push_back(line);
  }
  const Words words = splitWords(core);
  if (std::string failure = checkUsedLimit(cores, words, limit, got.limit); !failure.empty())
    return call + " " + failure;
  if (std::string failure = checkWordLines(cores, words, got.limit); !failure.empty())
    return call + ": " + failure;
  if (table::WrapString(core, limit).lines !=
      std::vector<std::string>(cores.begin(), cores.end())) {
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
