#include "width/width.hpp"

#include <mutex>

#include "width/code_point_internal.hpp"
#include "width/width_internal.hpp"

namespace valquin::width {
namespace {

constexpr char kEsc = '\x1b';
constexpr std::string_view kReset = "\x1b[0m";
constexpr std::string_view kReplacementUtf8 = "\xEF\xBF\xBD";

// Everything the measure shares across the process, made on first use (or by
// Init) so that no other file's static initialisation can see it half-built.
struct State {
  std::mutex flagMu;
  Flags flags;
  EscapePattern pattern;
  WidthCache cache{kWidthCacheSize};

  State() : pattern(Filter()) {
    flags = startupFlags(EastAsianDetect(), Environment::Process());
    // The code point table is built on the first measure, not here: a run
    // that prints no table (valquin -author) never pays for it.
  }

  Flags copyFlags() {
    std::lock_guard lock(flagMu);
    return flags;
  }
};

State& state() {
  static State instance;
  return instance;
}

// Walks text, cutting it to budget cells; see Truncate.
std::string cut(std::string_view text, int budget, Flags flags) {
  const CodePointTable& table = CodePointTable::Get();
  const EscapePattern& pattern = state().pattern;
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());

  std::string out;
  std::string pending;           // an escape sequence not yet complete
  bool copiedSequence = false;  // a whole sequence went to out
  int copied = 0;

  for (std::size_t i = 0; i < text.size();) {
    const Decoded d = DecodeUtf8(p + i, text.size() - i);
    const std::string_view bytes = d.cp == kInvalidByte ? kReplacementUtf8 : text.substr(i, d.size);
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
            pending[1] == '[' ? pending.size() >= 3 && d.cp >= 0x40 && d.cp <= 0x7E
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
    const int w = codePointWidth(d.cp == kInvalidByte ? kReplacement : d.cp, flags, table);
    if (budget == 0 || copied + w > budget) break;
    if (afterLoneEsc) out.push_back(kEsc);
    out.append(bytes);
    copied += w;
  }

  const bool endedPending = !pending.empty() && text.find("\x1b[") != std::string_view::npos && copied > 0;
  if (!out.ends_with(kReset) && (copiedSequence || endedPending)) out.append(kReset);
  return out;
}

}  // namespace

void Init() { state(); }

Flags CurrentFlags() { return state().copyFlags(); }

WidthCache& widthCache() { return state().cache; }

int measure(std::string_view text, Flags flags) {
  std::string stripped;
  if (text.find(kEsc) != std::string_view::npos) {
    stripped = state().pattern.ReplaceAll(text);
    text = stripped;
  }
  const CodePointTable& table = CodePointTable::Get();
  // The class-to-cells map for these flags, so that the loop is a lookup.
  const int cells[4] = {0, 1, 2, flags.eastAsian ? 2 : 1};
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  const std::size_t n = text.size();
  int width = 0;
  for (std::size_t i = 0; i < n;) {
    const unsigned char b = p[i];
    if (b < 0x80) {
      if (b >= 0x20 && b < 0x7F) {
        ++width;
      } else if (b == '\t') {
        width += TabWidth();
      }
      ++i;
      continue;
    }
    const Decoded d = DecodeUtf8(p + i, n - i);
    i += d.size;
    if (d.cp == kInvalidByte || (flags.narrowBoxDrawing && d.cp >= 0x2500 && d.cp <= 0x257F)) {
      ++width;
    } else {
      width += cells[static_cast<int>(table.Class(d.cp))];
    }
  }
  return width;
}

int Width(std::string_view text) {
  // The commonest cell texts are single ASCII characters: no lock, no cache.
  if (text.size() == 1 && static_cast<unsigned char>(text[0]) < 0x80) return text[0] == '\t' ? TabWidth() : 1;
  State& s = state();
  const Flags flags = s.copyFlags();
  if (auto [width, hit] = s.cache.Get(cacheKeyView{flags.eastAsian, text}); hit) return width;
  const int width = measure(text, flags);
  s.cache.Add(cacheKey{flags.eastAsian, std::string(text)}, width);
  return width;
}

std::string Truncate(std::string_view text, int maxWidth) { return Truncate(text, maxWidth, std::string_view()); }

std::string Truncate(std::string_view text, int maxWidth, std::string_view suffix) {
  if (maxWidth < 0) return {};
  const int textWidth = Width(text);
  const int suffixWidth = Width(suffix);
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

  const Flags flags = CurrentFlags();
  if (!suffix.empty() && flags.eastAsian && suffixWidth == maxWidth) return std::string(suffix);
  const int budget = suffix.empty() ? maxWidth : maxWidth - suffixWidth;
  if (budget < 0) return {};
  std::string out = cut(text, budget, flags);
  out.append(suffix);
  return out;
}

ScopedFlagsForTesting::ScopedFlagsForTesting(Flags flags) {
  State& s = state();
  {
    std::lock_guard lock(s.flagMu);
    saved_ = s.flags;
    s.flags = flags;
  }
  s.cache.Purge();
}

ScopedFlagsForTesting::~ScopedFlagsForTesting() {
  State& s = state();
  {
    std::lock_guard lock(s.flagMu);
    s.flags = saved_;
  }
  s.cache.Purge();
}

}  // namespace valquin::width
