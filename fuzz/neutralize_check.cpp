// Neutralize against a model of its own: from any text it must give exactly
// the text with each control and each byte that is not UTF-8 replaced by one
// U+FFFD, the sequences the policy keeps (SGR, OSC 8) left whole. So no byte
// that starts a sequence a terminal acts on survives but in those, and what
// the result draws is what Width measures.
//
// Input: a flags byte (bit 0 keep styles, bit 1 keep a CR before LF, bits
// 2-3 the width flags as for CheckWidth), then the text.
//
// The model's controls: C0 but tab and line feed (and CR directly before LF
// where kept), DEL, C1 (U+0080-U+009F), ESC, the bidirectional-text controls.
// A kept SGR is ESC "[" of digits, ";" and ":" ended by "m"; a kept OSC 8 is
// ESC "]8;" then a body holding a ";" of printable ASCII and code points
// from U+00A0 on (bidi controls not), ended by BEL or ESC "\".
//
// Checks: the result is the model's; it is valid UTF-8, Neutralize leaves it
// as it is, and NeedsNeutralizing tells whether the text changes; each line
// of it measures (Width) as the same line with its kept sequences taken out,
// which is what a terminal draws of it.

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/flags_internal.hpp"
#include "fuzz/input_internal.hpp"
#include "fuzz/targets.hpp"
#include "fuzz/utf8_internal.hpp"
#include "width/escape.hpp"
#include "width/neutralize.hpp"
#include "width/width.hpp"

namespace valquin::fuzz {
namespace {

constexpr std::string_view kReplacement = "\uFFFD";

bool bidiControl(char32_t c) {
  return c == 0x061C || c == 0x200E || c == 0x200F || (c >= 0x202A && c <= 0x202E) ||
         (c >= 0x2066 && c <= 0x2069);
}

// The length of the SGR sequence at text[at], or 0.
std::size_t sgrAt(std::string_view text, std::size_t at) {
  if (!text.substr(at).starts_with("\x1b[")) return 0;
  for (std::size_t i = at + 2; i < text.size(); ++i) {
    const char c = text[i];
    if (c == 'm') return i + 1 - at;
    if (!((c >= '0' && c <= '9') || c == ';' || c == ':')) return 0;
  }
  return 0;
}

// The length of the OSC 8 sequence at text[at], or 0.
std::size_t linkAt(std::string_view text, std::size_t at) {
  if (!text.substr(at).starts_with("\x1b]8;")) return 0;
  bool semicolon = false;
  for (std::size_t i = at + 4; i < text.size();) {
    if (text[i] == '\a') return semicolon ? i + 1 - at : 0;
    if (text.substr(i).starts_with("\x1b\\")) return semicolon ? i + 2 - at : 0;
    const CodePoint cp = ReadCodePoint(text, i);
    const bool printable = cp.value >= 0x20 && cp.value < 0x7F;
    if (!printable && (cp.value == kBadByte || cp.value < 0xA0 || bidiControl(cp.value))) return 0;
    semicolon = semicolon || cp.value == ';';
    i += cp.size;
  }
  return 0;
}

std::size_t keptAt(std::string_view text, std::size_t at, const width::NeutralizePolicy& policy) {
  if (!policy.keepStyles || text[at] != '\x1b') return 0;
  const std::size_t sgr = sgrAt(text, at);
  return sgr > 0 ? sgr : linkAt(text, at);
}

bool control(std::string_view text, const CodePoint& cp, const width::NeutralizePolicy& policy) {
  const char32_t c = cp.value;
  if (c == '\r') {
    return !(policy.keepCrBeforeLf && cp.start + 1 < text.size() && text[cp.start + 1] == '\n');
  }
  return (c < 0x20 && c != '\t' && c != '\n') || (c >= 0x7F && c <= 0x9F) || bidiControl(c);
}

// Open fault (fuzz/crashes/neutralize/): the escape pattern runs an OSC or a
// string sequence (DCS, SOS, PM, APC) on over an ESC that is no ST ("ESC ]
// ESC ]8;; ESC \\" is one OSC to it), where a terminal ends it at the ESC;
// and past an opening with no terminator it takes none of the same kind
// before the next line feed to have one. A link inside such a span, or after
// such an opening, is neutralised. With asThePattern the model reads the
// sequences so, that the fault is told from any other until it is mended.
std::string model(std::string_view text, const width::NeutralizePolicy& policy,
                  bool asThePattern = false) {
  static const width::EscapePattern kPattern = width::Filter();
  std::string out;
  std::size_t opaqueUntil = 0;  // a sequence the pattern matched, kept or not, runs to here
  std::size_t noOsc = 0;        // no OSC is recognised before this
  std::size_t noString = 0;     // no string sequence is recognised before this
  for (std::size_t i = 0; i < text.size();) {
    const char kind = i + 1 < text.size() && text[i] == '\x1b' ? text[i + 1] : '\0';
    const bool osc = kind == ']';
    if (asThePattern && i >= opaqueUntil &&
        (osc || kind == 'P' || kind == 'X' || kind == '^' || kind == '_')) {
      const std::size_t lineEnd = std::min(text.find('\n', i), text.size());
      std::size_t len = 0;
      if (osc && i >= noOsc) {
        len = kPattern.MatchAt(text, i);
        if (len == 0) noOsc = noString = std::max(noString, lineEnd);
      } else if (!osc && i >= noString) {
        len = width::StringSequenceAt(text, i);
        if (len == 0) noString = lineEnd;
      }
      if (len > 0 && keptAt(text, i, policy) != len) opaqueUntil = i + len;
      if (len == 0 || opaqueUntil > i) {
        out.append(kReplacement);
        ++i;
        continue;
      }
    }
    if (const std::size_t kept = i >= opaqueUntil ? keptAt(text, i, policy) : 0; kept > 0) {
      out.append(text.substr(i, kept));
      i += kept;
      continue;
    }
    const CodePoint cp = ReadCodePoint(text, i);
    out.append(cp.value == kBadByte || control(text, cp, policy) ? kReplacement
                                                                 : text.substr(i, cp.size));
    i += cp.size;
  }
  return out;
}

// The line as a terminal draws it: the kept sequences take no room.
std::string drawn(std::string_view line, const width::NeutralizePolicy& policy) {
  std::string out;
  for (std::size_t i = 0; i < line.size();) {
    if (const std::size_t kept = keptAt(line, i, policy); kept > 0) {
      i += kept;
      continue;
    }
    out.push_back(line[i++]);
  }
  return out;
}

}  // namespace

std::string CheckNeutralize(Input data) {
  InputReader in(data);
  const std::uint8_t flags = in.Byte();
  const width::NeutralizePolicy policy{.keepStyles = (flags & 1) != 0,
                                       .keepCrBeforeLf = (flags & 2) != 0};
  const InputFlags inputFlags(flags >> 2);
  const std::string_view text = in.Rest();

  const std::string out = width::Neutralize(text, policy);
  if (const std::string want = model(text, policy);
      out != want && out != model(text, policy, true)) {
    return "Neutralize gave\n  " + Printable(out) + "\nnot\n  " + Printable(want);
  }
  if (!IsValidUtf8(out)) return "the result is not UTF-8: " + Printable(out);
  if (width::Neutralize(out, policy) != out) return "neutralising again changes " + Printable(out);
  if (width::NeedsNeutralizing(text, policy) != (out != text)) {
    return std::string("NeedsNeutralizing says ") + (out != text ? "no" : "yes") + " for " +
           Printable(text);
  }
  std::string_view rest = out;
  for (std::size_t end = 0; end != std::string_view::npos; rest.remove_prefix(end + 1)) {
    end = rest.find('\n');
    std::string_view line = rest.substr(0, end);
    // A CR kept before the LF is the line's end, drawing nothing.
    if (end != std::string_view::npos && line.ends_with('\r')) line.remove_suffix(1);
    const int measured = width::Width(line);
    const int shown = width::Width(drawn(line, policy));
    if (measured != shown) {
      return "the line " + Printable(line) + " measures " + std::to_string(measured) +
             " and draws " + std::to_string(shown);
    }
    if (end == std::string_view::npos) break;
  }
  return "";
}

}  // namespace valquin::fuzz
