// Cell content preparation: one section line (a text per column) into visual
// lines — trimmed, tabs expanded, header-formatted, split at "\n", and each
// line word-wrapped, truncated with "…" or hard-broken with "↩" to the
// column's content width limit.

#include <unicode/uchar.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "table/format.hpp"
#include "table/render_internal.hpp"
#include "table/table_core.hpp"
#include "table/table_internal.hpp"
#include "table/text_internal.hpp"
#include "table/wrap/hard_break_internal.hpp"
#include "table/wrap/visible_internal.hpp"
#include "table/wrap/wrap.hpp"
#include "table/wrap/wrap_internal.hpp"
#include "width/escape.hpp"
#include "width/escape_state.hpp"
#include "width/neutralize.hpp"
#include "width/text_walk.hpp"
#include "width/utf8_internal.hpp"
#include "width/width.hpp"

namespace valquin::table {
namespace {

constexpr std::string_view kEllipsis = "…";

// Printable ASCII throughout: one display cell a byte in every width mode.
bool printableAscii(std::string_view s) { return width::PrintableAsciiPrefix(s) == s.size(); }

// A C0 control or DEL: a text holding one is measured as a whole, in place.
bool hasControl(std::string_view s) {
  return std::any_of(s.begin(), s.end(), width::IsControlByte);
}

// The trimming rule (Behavior.TrimSpace and TrimTab, text::trim) applied to
// what a text shows: the white space at its ends goes and its escape
// sequences stay, so that it trims as it would without them.
std::string trimVisible(std::string_view s, const Behavior& behavior) {
  const bool space = behavior.TrimSpace.Enabled();
  const bool tab = behavior.TrimTab.Enabled();
  if (!space && !tab) return std::string(s);
  auto strips = [&](char32_t c) { return c == U'\t' ? tab : space && text::isSpace(c); };
  // The characters from the first to the last that the rule keeps.
  std::size_t from = s.size();
  std::size_t to = 0;
  auto offset = [&s](std::string_view part) {
    return static_cast<std::size_t>(part.data() - s.data());
  };
  text::walkAsWidth(
      s, [](std::string_view) {},
      [&](std::string_view chars) {
        const std::size_t at = offset(chars);
        for (std::size_t k = 0; k < chars.size();) {
          const width::Decoded d = width::DecodeUtf8(chars, k);
          if (!strips(d.cp)) {
            from = std::min(from, at + k);
            to = at + k + d.size;
          }
          k += d.size;
        }
      });
  std::string out;
  out.reserve(s.size());
  text::walkAsWidth(
      s, [&out](std::string_view seq) { out.append(seq); },
      [&](std::string_view chars) {
        const std::size_t at = offset(chars);
        for (std::size_t k = 0; k < chars.size();) {
          const std::size_t len = width::DecodeUtf8(chars, k).size;
          if (at + k >= from && at + k < to) out.append(chars.substr(k, len));
          k += len;
        }
      });
  return out;
}

// A cell with escape sequences that preparation would give back as it is:
// it leaves nothing open at its end, shows something, and has nothing to
// trim. (Out of line: the usual cell has no sequence.)
[[gnu::noinline]] bool drawnAsGiven(std::string_view cell, const Behavior& behavior) {
  width::EscapeState state;
  state.Feed(cell);
  return state.Default() && !width::StateOnly(cell) &&
         trimVisible(cell, behavior).size() == cell.size();
}

// Header formatting (HeaderFormat) of a text with escape sequences: the
// formatting of what the text shows, each sequence put back before the
// character it stood before (at the end when none follows), so that the
// text is formatted as it would be without them.
std::string formatVisible(std::string_view text) {
  std::string shown;  // the text without its sequences
  shown.reserve(text.size());
  text::walkAsWidth(
      text, [](std::string_view) {}, [&shown](std::string_view chars) { shown.append(chars); });
  const std::string formatted = HeaderFormat(shown);
  std::string out;
  out.reserve(formatted.size() + text.size());
  // The text read again as Width reads it, a sequence or a character at a
  // time (as text::walkAsWidth gives them), while the formatted text is
  // written: nothing of it is kept but where the reading stands.
  width::TextWalk walk(text, width::ClusterMode::CodePoints);
  std::string_view chars;  // the characters of the piece being read
  struct Item {
    std::string_view bytes;
    bool sequence = false;
  };
  auto nextItem = [&](Item& item) {
    while (chars.empty()) {
      width::Piece p;
      if (!walk.Next(p)) return false;
      if (text::skippedByWidth(p.kind)) {
        item = {p.text, true};
        return true;
      }
      chars = p.text;
      if (p.kind == width::PieceKind::StringSequence) {
        // Its ESC is a character; what follows is read again.
        walk.Seek(static_cast<std::size_t>(p.text.data() - text.data()) + 1);
        chars = p.text.substr(0, 1);
      }
    }
    const std::size_t len = text::charLen(chars, 0);
    item = {chars.substr(0, len), false};
    chars.remove_prefix(len);
    return true;
  };
  // Copies the sequences of the text up to the character that became c
  // (white space and what became white space are passed over).
  auto sequencesBefore = [&](const width::Decoded& c, std::string_view bytes) {
    for (Item item; nextItem(item);) {
      if (item.sequence) {
        out.append(item.bytes);
        continue;
      }
      const width::Decoded d = width::DecodeUtf8(item.bytes, 0);
      if (item.bytes == bytes ||
          (d.cp != width::kInvalidByte && c.cp != width::kInvalidByte &&
           static_cast<char32_t>(u_toupper(static_cast<UChar32>(d.cp))) == c.cp))
        return;
    }
  };
  for (std::size_t k = 0; k < formatted.size();) {
    const width::Decoded c = width::DecodeUtf8(formatted, k);
    const std::string_view bytes = std::string_view(formatted).substr(k, c.size);
    if (c.cp != U' ') sequencesBefore(c, bytes);
    out.append(bytes);
    k += c.size;
  }
  // The sequences after the last character.
  for (Item item; nextItem(item);) {
    if (item.sequence) out.append(item.bytes);
  }
  return out;
}

// Something other than white space.
bool showsWords(std::string_view visible) {
  for (std::size_t i = 0; i < visible.size();) {
    const width::Decoded d = width::DecodeUtf8(visible, i);
    if (d.cp == width::kInvalidByte || !text::isSpace(d.cp)) return true;
    i += d.size;
  }
  return false;
}

// Word wrap (WrapString when trimming, else WrapStringWithSpaces) of a line
// with escape sequences, as the line without them wraps: the sequences go
// with the words (escapesOnWords); a line that shows no word keeps what the
// wrap keeps of its white space, and all its sequences.
std::vector<std::string> wrapEscaped(std::string_view line, int w, bool trimming) {
  const VisibleText text(line);
  const std::string_view visible = text.visible();
  if (showsWords(visible)) {
    const std::string joined = escapesOnWords(line);
    return (trimming ? WrapString(joined, w) : WrapStringWithSpaces(joined, w)).lines;
  }
  const WrapResult white = trimming ? WrapString(visible, w) : WrapStringWithSpaces(visible, w);
  std::size_t keep = white.lines.front().size();  // a leading part of visible
  std::string out;
  text::walkAsWidth(
      line, [&out](std::string_view seq) { out.append(seq); },
      [&](std::string_view chars) {
        const std::size_t n = std::min(keep, chars.size());
        out.append(chars.substr(0, n));
        keep -= n;
      });
  return {out};
}

}  // namespace

void carryEscapeState(std::string_view text, std::vector<std::string>& out, std::size_t first,
                      std::size_t cuts, std::string_view mark, width::EscapeState& state,
                      bool ownLines) {
  width::EscapeState end = state;
  end.Feed(text);
  for (std::size_t k = first; k < out.size(); ++k) {
    const bool cutAfter = k - first < cuts;
    std::string_view piece = out[k];
    const bool marked = cutAfter && piece.ends_with(mark);
    if (marked) piece.remove_suffix(mark.size());
    const std::string_view after = marked ? mark : std::string_view();
    std::string carried;
    if (ownLines && width::StateOnly(piece)) {
      // A line of nothing but attributes and links shows nothing: it is
      // empty, as it is without them.
      state.Feed(piece);
      carried = after;
    } else if (ownLines) {
      carried = width::SelfContainedLine(piece, state, after);
    } else {
      if (k > first) carried = state.Open();
      carried.append(piece);
      state.Feed(piece);
      if (cutAfter) {
        carried.append(state.Close()).append(after);
        // No piece follows the last break (what is left takes no room): the
        // text after it goes on in the state in force there.
        if (k + 1 == out.size()) carried.append(end.Open());
      }
    }
    out[k] = std::move(carried);
  }
  state = std::move(end);
}

namespace {

bool tooWide(std::string_view s, int room) {
  // A text never takes more cells than bytes once its tabs are expanded.
  return room > 0 && static_cast<int>(s.size()) > room && width::Width(s) > room;
}

// hardBreakLine into a room: a piece whose break mark does not fit beside its one
// character (a room of one cell, or two for a wide character) goes without
// the mark, which the renderer would cut off or a wrap move to a line of its
// own. With state, the pieces carry the escape state of the text around them
// (carryEscapeState, joining that text).
void breakInto(std::string_view text, int room, std::vector<std::string>& out,
               width::EscapeState* state) {
  const std::size_t from = out.size();
  const std::size_t cuts = hardBreakLine(text, room, out);
  for (std::size_t k = from; k < out.size(); ++k) {
    std::string& piece = out[k];
    if (piece.ends_with(kBreakMark) && tooWide(piece, room))
      piece.resize(piece.size() - kBreakMark.size());
  }
  if (state != nullptr) carryEscapeState(text, out, from, cuts, kBreakMark, *state, false);
}

}  // namespace

void fitText(const std::string& text, int room, int mode, bool trimmingWrap, bool cutWords,
             std::vector<std::string>& out) {
  // The text starts in the default state, as a line of its own. With escape
  // sequences, state follows what is in force where the part being fitted
  // starts, so that each piece carries the attributes and link in force
  // where it stands.
  const bool escapes = text.find('\x1b') != std::string::npos;
  if (escapes) {
    const VisibleText shown(text);
    if (!showsWords(shown.visible())) {
      // White space between sequences is fitted as it shows, the sequences
      // before it.
      const std::size_t first = out.size();
      fitText(std::string(shown.visible()), room, mode, trimmingWrap, cutWords, out);
      if (out.size() == first) return;
      std::string sequences;
      text::walkAsWidth(
          text, [&sequences](std::string_view seq) { sequences.append(seq); },
          [](std::string_view) {});
      std::vector<std::string> lines(out.begin() + static_cast<std::ptrdiff_t>(first), out.end());
      out.resize(first);
      lines.front().insert(0, sequences);
      width::SelfContainedLines(lines);
      for (auto& line : lines) out.push_back(std::move(line));
      return;
    }
  }
  width::EscapeState state;
  width::EscapeState* const carried = escapes ? &state : nullptr;
  std::vector<std::string> pieces;
  switch (mode) {
    case kWrapNormal: {
      // A word with a piece wider than the room would widen every wrapped
      // line to that piece: such a word is broken first, its pieces wrapped
      // as words. The wrap cuts a word at its line-break opportunities
      // (between ideographs, after a hyphen) on its own: with cutWords only a
      // piece it cannot cut is broken.
      std::string words;
      std::vector<std::string> broken;
      const std::string joined = escapes ? escapesOnWords(text) : std::string();
      std::string_view rest = escapes ? std::string_view(joined) : std::string_view(text);
      SkippedSequences sequences(joined);  // read once for all the words
      while (!rest.empty()) {
        const std::size_t sp = escapes ? spaceOutsideEscapes(rest, sequences) : rest.find(' ');
        const std::string_view word = rest.substr(0, sp);
        WrapResult cut;
        if (tooWide(word, room)) {
          if (cutWords) {
            cut = WrapString(word, room);
          } else {
            cut.lines.emplace_back(word);
            cut.limit = room + 1;
          }
        }
        if (cut.limit > room) {
          broken.clear();
          for (const auto& piece : cut.lines) {
            if (tooWide(piece, room)) {
              breakInto(piece, room, broken, carried);
            } else {
              broken.push_back(piece);
              if (escapes) state.Feed(piece);
            }
          }
          for (std::size_t k = 0; k < broken.size(); ++k)
            words.append(k > 0 ? " " : "").append(broken[k]);
        } else {
          words.append(word);
          if (escapes) state.Feed(word);
        }
        if (sp == std::string_view::npos) break;
        words.push_back(' ');
        rest.remove_prefix(sp + 1);
      }
      auto wrapped = trimmingWrap ? WrapString(words, room) : WrapStringWithSpaces(words, room);
      pieces = std::move(wrapped.lines);
      break;
    }
    case kWrapTruncate: {
      const int e = width::Width(kEllipsis);
      out.push_back(room < e ? width::Truncate(text, room)
                             : width::Truncate(text, room - e, kEllipsis));
      if (escapes) {
        const bool cut = room >= e && out.back().ends_with(kEllipsis);
        carryEscapeState(text, out, out.size() - 1, cut ? 1 : 0, kEllipsis, state, true);
      }
      return;
    }
    default:
      pieces.push_back(text);
      break;
  }
  if (!escapes) {
    for (auto& p : pieces) {
      if (tooWide(p, room)) {
        breakInto(p, room, out, nullptr);
      } else {
        out.push_back(std::move(p));
      }
    }
    return;
  }
  // The wrapped lines hold the text in order; each is then drawn on its own.
  state = {};
  std::vector<std::string> lines;
  for (auto& p : pieces) {
    if (tooWide(p, room)) {
      breakInto(p, room, lines, &state);
    } else {
      state.Feed(p);
      lines.push_back(std::move(p));
    }
  }
  width::SelfContainedLines(lines);
  for (auto& line : lines) out.push_back(std::move(line));
}

bool linesFit(const CellLines& lines, const std::vector<int>& rooms) {
  for (const auto& line : lines) {
    for (std::size_t j = 0; j < rooms.size() && j < line.size(); ++j) {
      if (tooWide(line[j], rooms[j])) return false;
    }
  }
  return true;
}

void PreparedRow::pack() {
  if (!owned_) return;
  const CellLines& lines = *owned_;
  std::size_t cells = 0;
  std::size_t bytes = 0;
  for (const CellLine& line : lines) {
    cells += line.size();
    for (const std::string& text : line) bytes += text.size();
  }
  // Offsets are words: a row that large stays a list.
  constexpr std::size_t kMost = std::numeric_limits<std::uint32_t>::max();
  if (lines.size() >= kMost / 4 || cells >= kMost / 2 || bytes >= kMost) return;
  const std::size_t header = 1 + 2 * lines.size() + 2;
  const std::size_t words = header + cells + (bytes + 3) / 4;
  auto block = std::make_unique_for_overwrite<std::uint32_t[]>(words);
  block[0] = static_cast<std::uint32_t>(lines.size());
  block[header - 1] = kNoWidths;
  std::uint32_t* starts = block.get() + 1;
  std::uint32_t* ends = block.get() + header;
  char* texts = reinterpret_cast<char*>(ends + cells);
  std::size_t cell = 0;
  std::size_t at = 0;  // in texts
  for (std::size_t k = 0; k < lines.size(); ++k) {
    starts[k] = static_cast<std::uint32_t>(cell);
    starts[lines.size() + 1 + k] = static_cast<std::uint32_t>(at);
    std::size_t within = 0;
    for (const std::string& text : lines[k]) {
      std::copy_n(text.data(), text.size(), texts + at + within);
      within += text.size();
      ends[cell++] = static_cast<std::uint32_t>(within);
    }
    at += within;
  }
  starts[lines.size()] = static_cast<std::uint32_t>(cell);
  packed_ = std::move(block);
  owned_.reset();
}

void PreparedRow::packColumns(const std::vector<std::string_view>& pieces,
                              const std::vector<std::uint8_t>& pieceWidths,
                              const std::vector<std::size_t>& starts,
                              std::vector<std::uint8_t>& widths) {
  const std::size_t n = starts.size() - 1;
  std::size_t height = 0;
  std::size_t bytes = 0;
  for (std::size_t j = 0; j < n; ++j) height = std::max(height, starts[j + 1] - starts[j]);
  for (const std::string_view piece : pieces) bytes += piece.size();
  const std::size_t cells = height * n;
  const std::size_t header = 1 + 2 * height + 2;
  const std::size_t words = header + cells + (bytes + 3) / 4;
  auto block = std::make_unique_for_overwrite<std::uint32_t[]>(words);
  block[0] = static_cast<std::uint32_t>(height);
  const bool measured = !widths.empty() && widths.size() + cells < kNoWidths;
  block[header - 1] = measured ? static_cast<std::uint32_t>(widths.size()) : kNoWidths;
  std::uint32_t* starts32 = block.get() + 1;
  std::uint32_t* ends = block.get() + header;
  char* texts = reinterpret_cast<char*>(ends + cells);
  std::size_t cell = 0;
  std::size_t at = 0;  // in texts
  for (std::size_t k = 0; k < height; ++k) {
    starts32[k] = static_cast<std::uint32_t>(cell);
    starts32[height + 1 + k] = static_cast<std::uint32_t>(at);
    std::size_t within = 0;
    for (std::size_t j = 0; j < n; ++j) {
      const std::size_t piece = starts[j] + k;
      if (piece < starts[j + 1]) {
        const std::string_view text = pieces[piece];
        std::copy_n(text.data(), text.size(), texts + at + within);
        within += text.size();
        if (measured) widths.push_back(pieceWidths[piece]);
      } else if (measured) {
        widths.push_back(0);  // the blank below a column that ends early
      }
      ends[cell++] = static_cast<std::uint32_t>(within);
    }
    at += within;
  }
  starts32[height] = static_cast<std::uint32_t>(cell);
  // The pieces may live in the old block: it goes only now.
  packed_ = std::move(block);
  owned_.reset();
  stored_ = {};
}

void fitRow(PreparedRow& row, const std::vector<int>& rooms, const RenderSettings& s,
            std::vector<std::uint8_t>& widths) {
  const std::size_t n = rooms.size();
  if (row.lineCount() == 1 && s[Position::Row].autoWrap == kWrapNormal) {
    const LineTexts line = row.line(0);
    const std::size_t first = widths.empty() ? LineTexts::kNotStored : line.firstCell();
    thread_local std::vector<std::string_view> pieces;
    thread_local std::vector<std::uint8_t> pieceWidths;
    thread_local std::vector<std::size_t> starts;
    pieces.clear();
    pieceWidths.clear();
    starts.assign(1, 0);
    bool inPlace = line.size() <= n;
    std::uint64_t bytes = 0;
    for (std::size_t j = 0; inPlace && j < n; ++j) {
      const bool given = j < line.size();  // a shorter row's missing cells are empty
      const std::string_view text = given ? line[j] : std::string_view();
      // The widths kept at intake, for the row's own cells only.
      const bool known = given && first != LineTexts::kNotStored;
      bytes += text.size();
      const int room = rooms[j];
      // A text never takes more cells than bytes; printable ASCII is as wide
      // as it is long, and wrapAsciiInPlace finds it out first.
      if (room <= 0 || text.size() <= static_cast<std::size_t>(room)) {
        pieces.push_back(text);
        pieceWidths.push_back(known ? widths[first + j] : text.empty() ? 0 : kUnmeasured);
      } else if (wrapAsciiInPlace(text, room, s.trimmingWrap, pieces)) {
        for (std::size_t k = pieceWidths.size(); k < pieces.size(); ++k) {
          pieceWidths.push_back(pieces[k].size() < kUnmeasured
                                    ? static_cast<std::uint8_t>(pieces[k].size())
                                    : kUnmeasured);
        }
      } else {
        inPlace = !tooWide(text, room);
        if (inPlace) {
          pieces.push_back(text);
          pieceWidths.push_back(known ? widths[first + j] : kUnmeasured);
        }
      }
      starts.push_back(pieces.size());
    }
    // Offsets in a packed row are words: a row that large goes the long way.
    constexpr std::uint64_t kMost = std::numeric_limits<std::uint32_t>::max() / 4;
    if (inPlace && bytes < kMost && pieces.size() < kMost) {
      row.packColumns(pieces, pieceWidths, starts, widths);
      if (pieces.capacity() > 4096) {
        pieces = {};
        pieceWidths = {};
      }
      return;
    }
  }
  fitLines(row.mutableLines(), rooms, s, Position::Row, true);
  row.pack();
}

void fitLines(CellLines& lines, const std::vector<int>& rooms, const RenderSettings& s,
              Position section, bool cutWords) {
  if (linesFit(lines, rooms)) return;
  const std::size_t n = rooms.size();
  const int mode = s[section].autoWrap;
  const bool trimmingWrap = s.trimmingWrap;
  std::vector<std::vector<std::string>> columns(n);
  for (std::size_t j = 0; j < n; ++j) {
    for (auto& line : lines) {
      if (line.size() < n) line.resize(n);
      std::string& text = line[j];
      if (tooWide(text, rooms[j])) {
        fitText(text, rooms[j], mode, trimmingWrap, cutWords, columns[j]);
      } else {
        columns[j].push_back(std::move(text));
      }
    }
  }
  std::size_t height = 0;
  for (const auto& col : columns) height = std::max(height, col.size());
  lines.assign(height, CellLine(n));
  for (std::size_t j = 0; j < n; ++j) {
    for (std::size_t m = 0; m < columns[j].size(); ++m) lines[m][j] = std::move(columns[j][m]);
  }
}

const std::vector<ContentPreparer::Column>& ContentPreparer::columnsFor(int n) {
  if (plannedFor_ == n) return columns_;
  plannedFor_ = n;
  const Config& c = config_;
  // A table width limit without fixed widths gives every column an equal share.
  const bool derived =
      c.MaxWidth > 0 && c.Widths.Global <= 0 && c.Widths.PerColumn.Empty() && n > 0;
  CellConfig local;
  if (derived) {
    local = cfg_;
    local.ColMaxWidths.Global = c.MaxWidth / n;
  }
  const CellConfig& use = derived ? local : cfg_;
  columns_.assign(static_cast<std::size_t>(n), Column{});
  for (int j = 0; j < n; ++j) {
    const Padding& pad = paddingOf(use.Padding, j);
    columns_[static_cast<std::size_t>(j)].limit = table_.calculateContentMaxWidth(
        j, width::Width(pad.Left), width::Width(pad.Right), false, use);
  }
  return columns_;
}

// True when preparing the cells would give back exactly the cells as one
// visual line: no trimming, tab, line break or formatting, and nothing over
// a limit. Most rows of most tables; they are then not copied at all.
ContentPreparer::ContentPreparer(const TableState& table, const Config& config,
                                 const CellConfig& cfg)
    : table_(table),
      cfg_(cfg),
      config_(config),
      behavior_(config.Behavior),
      autoFormat_(cfg.Formatting.AutoFormat.Enabled()),
      trimSpace_(behavior_.TrimSpace.Enabled()),
      trimmingWrap_(trimSpace_ && behavior_.TrimTab.Enabled()),
      neutralize_(!config.RawControls.Enabled()) {}

bool ContentPreparer::unchanged(LineTexts cells, const std::vector<Column>& cols,
                                std::uint8_t* widths) const {
  if (autoFormat_) return false;
  const Behavior& behavior = behavior_;
  const bool trimSpace = trimSpace_;
  for (std::size_t j = 0; j < cells.size(); ++j) {
    const std::string_view cell = cells[j];
    const int limit = cols[j].limit;
    int w = -1;  // the cell's width, once known
    bool control = false;
    const bool ascii = printableAscii(cell);
    if (ascii) {
      // The usual cell, settled by the one pass: no tab, no line break, and
      // nothing to trim but a space at an end; one cell per byte.
      if (trimSpace && !cell.empty() && (cell.front() == ' ' || cell.back() == ' ')) return false;
      w = static_cast<int>(cell.size());
    } else {
      // A control other than tab and line feed, a sequence other than SGR
      // and OSC 8, a bidi control or a byte that is no UTF-8 is neutralised.
      if (neutralize_ && width::NeedsNeutralizing(cell, width::kKeepStyles)) return false;
      // Tabs, line breaks and escape sequences are control bytes: one pass
      // finds whether any is there.
      control = hasControl(cell);
      if (control) {
        auto breaks = [](char ch) { return ch == '\t' || ch == '\n'; };
        if (std::any_of(cell.begin(), cell.end(), breaks)) return false;
      }
      if (control && cell.find('\x1b') != std::string_view::npos) {
        if (!drawnAsGiven(cell, behavior)) return false;
      } else if (table_.trim(cell).size() != cell.size()) {
        return false;
      }
      if ((widths != nullptr || limit > 0) && !control) w = width::Width(cell);
    }
    if (widths != nullptr)
      widths[j] = w >= 0 && w < kUnmeasured ? static_cast<std::uint8_t>(w) : kUnmeasured;
    if (limit <= 0) continue;
    switch (cfg_.Formatting.AutoWrap) {
      case kWrapNormal:
        // Word wrap may respace even a line that fits; one already spaced as
        // the wrap spaces it comes back whole. (A control byte measures one
        // cell alone and none within a line: such a line is wrapped.)
        if (ascii && w <= limit && cell.find("  ") == std::string_view::npos) break;
        if (control || !wrapKeepsLine(cell, limit, trimmingWrap_, w)) return false;
        break;
      case kWrapTruncate:
        if ((w >= 0 ? w : width::Width(cell)) > limit) return false;
        break;
      case kWrapBreak: {
        if (w < 0) w = width::Width(cell);
        if (w > limit || w == 0) return false;
        break;
      }
      default:
        break;
    }
  }
  return true;
}

bool ContentPreparer::prepare(LineTexts cells, CellLines& out, std::uint8_t* widths) {
  const int n = static_cast<int>(cells.size());
  if (n == 0) {
    out.clear();
    return true;
  }
  const auto& cols = columnsFor(n);
  if (unchanged(cells, cols, widths)) return false;

  out.clear();
  const Behavior& behavior = behavior_;
  const bool trimmingWrap = trimmingWrap_;
  std::vector<std::string> pieces;
  std::string safe;
  for (int j = 0; j < n; ++j) {
    std::string_view given = cells[static_cast<std::size_t>(j)];
    // What is measured, wrapped and drawn can colour and link, and nothing
    // more: the caller's text must not drive the terminal it is shown on.
    if (neutralize_ && width::NeedsNeutralizing(given, width::kKeepStyles)) {
      safe = width::Neutralize(given, width::kKeepStyles);
      given = safe;
    }
    // Every line of a cell with escape sequences is drawn on its own: it
    // re-opens what is in force where it starts and closes it at its end.
    const bool escapes = given.find('\x1b') != std::string_view::npos;
    std::string cell = escapes ? trimVisible(given, behavior) : std::string(table_.trim(given));
    if (cell.find('\t') != std::string::npos) {
      const std::string spaces(static_cast<std::size_t>(width::TabWidth()), ' ');
      std::string expanded;
      for (char ch : cell) {
        if (ch == '\t') {
          expanded += spaces;
        } else {
          expanded += ch;
        }
      }
      cell = std::move(expanded);
    }
    if (autoFormat_) cell = escapes ? formatVisible(cell) : HeaderFormat(cell);

    const int w = cols[static_cast<std::size_t>(j)].limit;
    width::EscapeState state;  // in force where the line starts
    pieces.clear();
    std::string_view rest = cell;
    while (true) {
      const std::size_t nl = rest.find('\n');
      const std::string_view line = rest.substr(0, nl);
      const std::size_t first = pieces.size();
      std::size_t cuts = 0;  // pieces of the line followed by a cut
      std::string_view mark;
      if (w <= 0) {
        pieces.emplace_back(line);
      } else {
        switch (cfg_.Formatting.AutoWrap) {
          case kWrapNormal: {
            auto wrapped = escapes        ? wrapEscaped(line, w, trimmingWrap)
                           : trimmingWrap ? WrapString(line, w).lines
                                          : WrapStringWithSpaces(line, w).lines;
            for (auto& l : wrapped) pieces.push_back(std::move(l));
            break;
          }
          case kWrapTruncate: {
            if (width::Width(line) <= w) {
              pieces.emplace_back(line);
              break;
            }
            const int e = width::Width(kEllipsis);
            pieces.push_back(w < e ? width::Truncate(line, w)
                                   : width::Truncate(line, w - e, kEllipsis));
            // A line that does not fit is cut: the cut ends in the ellipsis
            // unless not even that fits.
            if (w >= e && pieces.back().ends_with(kEllipsis)) {
              cuts = 1;
              mark = kEllipsis;
            }
            break;
          }
          case kWrapBreak:
            cuts = hardBreakLine(line, w, pieces);
            mark = kBreakMark;
            break;
          default:
            pieces.emplace_back(line);
            break;
        }
      }
      if (escapes) carryEscapeState(line, pieces, first, cuts, mark, state, true);
      if (nl == std::string_view::npos) break;
      rest.remove_prefix(nl + 1);
    }

    while (out.size() < pieces.size()) out.emplace_back(static_cast<std::size_t>(n));
    for (std::size_t m = 0; m < pieces.size(); ++m)
      out[m][static_cast<std::size_t>(j)] = std::move(pieces[m]);
  }
  return true;
}

bool prepareWhole(const TableState& t, LineTexts cells, const CellConfig& cfg, bool displayFormat,
                  CellLine& out) {
  const bool format = displayFormat && cfg.Formatting.AutoFormat.Enabled();
  const std::size_t n = cells.size();
  std::size_t j = 0;
  if (!format) {
    while (j < n && t.trim(cells[j]).size() == cells[j].size()) ++j;
    if (j == n) return false;
  }
  out.assign(n, std::string());
  for (std::size_t k = 0; k < n; ++k) {
    const std::string_view cell = t.trim(cells[k]);
    out[k] = format ? HeaderFormat(cell) : std::string(cell);
  }
  return true;
}

CellLines prepareWholeSection(const TableState& t, const CellLine& cells, const CellConfig& cfg,
                              bool displayFormat) {
  if (cells.empty()) return {};
  CellLine line;
  if (!prepareWhole(t, cells, cfg, displayFormat, line)) line = cells;
  return CellLines{std::move(line)};
}

CellLines TableState::prepareContent(const CellLine& cells, const CellConfig& cfg) const {
  ContentPreparer preparer(*this, config, cfg);
  CellLines out;
  if (!preparer.prepare(cells, out)) out.assign(1, cells);
  return out;
}

int TableState::calculateContentMaxWidth(int colIdx, int padLeftWidth, int padRightWidth,
                                         bool isStreaming, const CellConfig& cfg) const {
  int total = 0;
  if (isStreaming) {
    total = std::max(streamWidths.Get(colIdx), 0);
    if (total == 0) return 0;
  } else if (config.Widths.Global >= 1 || !config.Widths.PerColumn.Empty()) {
    const int fixed = config.Widths.PerColumn.Get(colIdx);
    total = fixed > 0 ? fixed : std::max(config.Widths.Global, 0);
  }
  if (total == 0) {
    if (const int own = cfg.ColMaxWidths.PerColumn.Get(colIdx); own > 0) {
      total = own;
    } else if (cfg.ColMaxWidths.Global > 0) {
      total = cfg.ColMaxWidths.Global;
    } else if (config.MaxWidth > 0 && cfg.Formatting.AutoWrap != kWrapNone) {
      total = config.MaxWidth;
    }
  }
  // A total that the padding fills completely leaves the content unconstrained.
  return std::max(total - padLeftWidth - padRightWidth, 0);
}

}  // namespace valquin::table
