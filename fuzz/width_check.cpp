// Width and Truncate on arbitrary bytes under either width mode.

#include <string>
#include <string_view>

#include "fuzz/flags_internal.hpp"
#include "fuzz/input_internal.hpp"
#include "fuzz/targets.hpp"
#include "fuzz/utf8_internal.hpp"
#include "width/escape.hpp"
#include "width/width.hpp"

namespace valquin::fuzz {
namespace {

constexpr char kEsc = '\x1b';
constexpr std::string_view kReset = "\x1b[0m";

std::string show(std::string_view text) { return "\"" + Printable(text) + "\""; }

bool isLoneControl(std::string_view text) {
  if (text.size() != 1) return false;
  const auto b = static_cast<unsigned char>(text[0]);
  return b != '\t' && (b < 0x20 || b == 0x7F);
}

// The characters of text that take room, in order: escape sequences the
// measure removes are skipped, and so is every other ESC; bad bytes read as
// U+FFFD, which is what a cut writes in their place.
std::u32string visible(std::string_view text, const width::EscapePattern& pattern) {
  std::u32string out;
  for (std::size_t i = 0; i < text.size();) {
    if (const std::size_t match = pattern.MatchAt(text, i); match > 0) {
      i += match;
      continue;
    }
    const CodePoint cp = ReadCodePoint(text, i);
    i += cp.size;
    if (cp.value == static_cast<char32_t>(kEsc)) continue;
    out.push_back(cp.value == kBadByte ? U'\uFFFD' : cp.value);
  }
  return out;
}

bool isSubsequence(std::u32string_view part, std::u32string_view whole) {
  std::size_t at = 0;
  for (const char32_t c : part) {
    while (at < whole.size() && whole[at] != c) ++at;
    if (at == whole.size()) return false;
    ++at;
  }
  return true;
}

// Every ESC "[" and ESC "]" in a cut starts a whole sequence as the measure
// knows it; "" or what is broken.
std::string findSplitSequence(std::string_view cut, const width::EscapePattern& pattern) {
  for (std::size_t i = 0; i < cut.size();) {
    if (cut[i] == kEsc && i + 1 < cut.size() && (cut[i + 1] == '[' || cut[i + 1] == ']')) {
      const std::size_t match = pattern.MatchAt(cut, i);
      if (match == 0) return "an escape sequence split at byte " + std::to_string(i);
      i += match;
    } else {
      ++i;
    }
  }
  return "";
}

std::string checkMeasure(std::string_view text, width::Flags flags) {
  const int measured = width::Width(text);
  if (measured < 0) return "Width(" + show(text) + ") is negative";
  if (const int again = width::Width(text); again != measured) {
    return "Width(" + show(text) + ") gave " + std::to_string(measured) + " then " +
           std::to_string(again);
  }
  if (text.size() == 1 && static_cast<unsigned char>(text[0]) < 0x80) {
    const int want = text[0] == '\t' ? width::TabWidth() : 1;
    if (measured != want)
      return "Width of the one byte " + show(text) + " is " + std::to_string(measured);
  } else if (const int uncached = width::measure(text, flags); uncached != measured) {
    return "Width(" + show(text) + ") is " + std::to_string(measured) + " from the cache but " +
           std::to_string(uncached) + " measured";
  }

  // Widths add up across a cut before an ASCII byte, which never belongs to
  // a longer sequence, as long as no escape sequence can span the cut and
  // neither part is a lone control byte (which counts 1 only on its own).
  if (text.find(kEsc) == std::string_view::npos) {
    std::size_t at = text.size() / 2;
    while (at < text.size() && static_cast<unsigned char>(text[at]) >= 0x80) ++at;
    const std::string_view left = text.substr(0, at);
    const std::string_view right = text.substr(at);
    if (!left.empty() && !right.empty() && !isLoneControl(left) && !isLoneControl(right)) {
      const int sum = width::Width(left) + width::Width(right);
      if (sum != measured) {
        return "Width(" + show(text) + ") is " + std::to_string(measured) + " but its parts " +
               show(left) + " and " + show(right) + " add up to " + std::to_string(sum);
      }
    }
  }
  return "";
}

std::string checkTruncate(std::string_view text, int maxWidth, std::string_view suffix) {
  static const width::EscapePattern kPattern = width::Filter();
  const std::string call =
      "Truncate(" + show(text) + ", " + std::to_string(maxWidth) + ", " + show(suffix) + ")";
  const std::string cut = width::Truncate(text, maxWidth, suffix);
  const std::string said = call + " = " + show(cut);

  if (maxWidth < 0 && !cut.empty()) return said + ": a negative width must give the empty text";
  const int suffixWidth = width::Width(suffix);
  if (maxWidth >= 0 && suffixWidth <= maxWidth) {
    if (const int got = width::Width(cut); got > maxWidth) {
      return said + " is " + std::to_string(got) + " cells wide";
    }
  }

  // The suffix given in pieces is the same suffix.
  const std::size_t half = suffix.size() / 2;
  if (width::Truncate(text, maxWidth, suffix.substr(0, half), suffix.substr(half)) != cut) {
    return call + " changes when the suffix is given in two pieces";
  }
  if (suffix.empty() && width::Truncate(text, maxWidth) != cut) {
    return call + " differs from the call without a suffix";
  }

  const int textWidth = width::Width(text);
  if (textWidth == 0 || maxWidth <= 0) return "";
  if (textWidth <= maxWidth) {
    if (!cut.starts_with(text)) return said + ": a text that fits must be kept whole";
    return "";
  }

  // A real cut: whole escape sequences only, and only characters of the
  // text, in their order.
  std::string_view body = cut;
  if (!suffix.empty() && body.ends_with(suffix)) body.remove_suffix(suffix.size());
  if (body.ends_with(kReset)) body.remove_suffix(kReset.size());
  if (std::string split = findSplitSequence(body, kPattern); !split.empty())
    return said + ": " + split;
  if (!isSubsequence(visible(body, kPattern), visible(text, kPattern))) {
    return said + ": the cut holds characters that are not in the text, or not in its order";
  }
  return "";
}

}  // namespace

std::string CheckWidth(Input data) {
  InputReader in(data);
  const std::uint8_t mode = in.Byte();
  const int maxWidth = in.SignedByte();
  const std::size_t suffixSize = in.Byte() % 8;
  const ExactText suffix(in.Bytes(suffixSize));
  const std::string_view text = in.Rest();

  const InputFlags inputFlags(mode);
  const width::Flags& flags = inputFlags.flags();

  if (std::string failure = checkMeasure(text, flags); !failure.empty()) return failure;
  if (std::string failure = checkMeasure(suffix.view(), flags); !failure.empty()) return failure;
  return checkTruncate(text, maxWidth, suffix.view());
}

}  // namespace valquin::fuzz
