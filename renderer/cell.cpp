// The cell writer (writeCell): every cell of a content line, the footer's
// bottom padding texts and the text padding functions are measured, padded
// and aligned here.

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

#include "renderer/blueprint.hpp"
#include "renderer/blueprint_internal.hpp"
#include "width/escape_state.hpp"
#include "width/utf8_internal.hpp"
#include "width/width.hpp"

namespace valquin::renderer {
namespace {

// Where the parts of a cell go: before fill units, the left padding when
// lead is 1, the text, the right padding when trail is 1, after fill units.
// gap is the cell's width less the text's, l and r the paddings' widths. A
// count below 0 (a text and paddings wider than the cell) means none. (The
// flags are ints: as bools they cost the usual cell byte moves.)
struct Placement {
  int before = 0;
  int after = 0;
  int lead = 1;
  int trail = 1;
};
[[gnu::always_inline]] inline Placement place(CellAlign align, OddCell odd, int gap, int l, int r) {
  Placement p;
  if (align == CellAlign::Right) {
    p.before = gap - r;
    p.lead = 0;
  } else if (align == CellAlign::Center) {
    const int room = gap - l - r;
    p.before = odd == OddCell::Right ? room / 2 : room - room / 2;
    p.after = room - p.before;
  } else {
    // Left, and every other value: the right padding only serves as fill.
    p.after = gap - l;
    p.trail = 0;
  }
  return p;
}

// Display width of a cell's part, and whether it adds up: width is additive
// over concatenation except where a part holds a control byte (a lone one
// counts 1, one inside a text 0) or an escape sequence that might join its
// neighbour; only then is an assembled cell measured again.
//
// Printable ASCII is one cell per byte under every width mode, and most
// cells are just that: they skip the shared cache (two locks per look-up).
struct Measure {
  int width;
  bool additive;
};
inline Measure measure(std::string_view text) {
  const std::size_t plain = width::PrintableAsciiPrefix(text);
  if (plain == text.size()) return {static_cast<int>(text.size()), true};
  // Past the prefix stands a control byte or a byte of a wider character.
  const bool control = std::any_of(text.begin() + static_cast<std::ptrdiff_t>(plain), text.end(),
                                   width::IsControlByte);
  return {width::Width(text), !control};
}

// Writes unit times over at q and gives the end.
char* repeatInto(char* q, std::string_view unit, int times) {
  if (unit.size() == 1) {
    for (char* e = q + times; q != e; ++q) *q = unit[0];
    return q;
  }
  for (int k = 0; k < times; ++k) {
    std::memcpy(q, unit.data(), unit.size());
    q += unit.size();
  }
  return q;
}

char* copyInto(char* q, std::string_view text) {
  if (!text.empty()) std::memcpy(q, text.data(), text.size());
  return q + text.size();
}

// A cell's text, or the whole cell, cut to width: whole escape sequences
// only, and what the cut leaves in force (the attributes that Truncate
// resets, a link it does not) closed at its end, so that nothing after the
// cell is drawn coloured or linked.
std::string cutTo(std::string_view text, int width) {
  std::string cut = width::Truncate(text, width);
  if (cut.find('\x1b') == std::string::npos) return cut;
  width::EscapeState state;
  return width::SelfContainedLine(cut, state);
}

// Fill units of any width, a text that may need cutting, and a result
// measured where widths may not add up (a control byte, an escape sequence)
// or fill units overshoot.
[[gnu::noinline]] void writeAnyCell(std::string& out, std::string_view text, Measure mt,
                                    const CellShape& shape) {
  const int width = shape.width;
  const std::size_t start = out.size();
  const std::string_view padL = shape.padding != nullptr ? shape.padding->Left : std::string_view();
  const std::string_view padR =
      shape.padding != nullptr ? shape.padding->Right : std::string_view();
  const Measure ml = measure(padL);
  const Measure mr = measure(padR);
  const int l = ml.width;
  const int r = mr.width;
  std::string cut;
  if (shape.fit == Fit::Exact) {
    const int room = std::max(0, width - l - r);
    if (mt.width > room) {
      cut = cutTo(text, room);
      text = cut;
      mt = measure(text);
    }
  }
  const int t = mt.width;
  Placement p = place(shape.align, shape.odd, std::max(0, width - t), l, r);
  p.before = std::max(0, p.before);
  p.after = std::max(0, p.after);
  const std::string_view fill = shape.fill.empty() ? " " : shape.fill;
  const std::string_view fillL = shape.padding == nullptr ? fill : padL.empty() ? " " : padL;
  const std::string_view fillR = shape.padding == nullptr ? fill : padR.empty() ? " " : padR;
  const std::string_view lead = p.lead != 0 ? padL : std::string_view();
  const std::string_view trail = p.trail != 0 ? padR : std::string_view();
  const std::size_t size = start + static_cast<std::size_t>(p.before) * fillL.size() + lead.size() +
                           text.size() + trail.size() +
                           static_cast<std::size_t>(p.after) * fillR.size();
  out.resize_and_overwrite(size, [&](char* q, std::size_t) {
    q = repeatInto(q + start, fillL, p.before);
    q = copyInto(q, lead);
    q = copyInto(q, text);
    q = copyInto(q, trail);
    repeatInto(q, fillR, p.after);
    return size;
  });
  if (shape.fit == Fit::Loose) return;

  const Measure mfl = measure(fillL);
  const Measure mfr = measure(fillR);
  const bool additive = mt.additive && ml.additive && mr.additive && mfl.additive && mfr.additive;
  int drawn = additive ? p.before * mfl.width + (p.lead != 0 ? l : 0) + t + (p.trail != 0 ? r : 0) +
                             p.after * mfr.width
                       : width::Width(std::string_view(out).substr(start));
  if (drawn > width) {
    std::string whole = cutTo(std::string_view(out).substr(start), width);
    out.resize(start);
    out += whole;
    drawn = width::Width(whole);
  }
  // A cut never splits a wide character, so it may come out one short.
  if (drawn < width) out.append(static_cast<std::size_t>(width - drawn), ' ');
}

}  // namespace

void writeCell(std::string& out, std::string_view text, int textWidth, const CellShape& shape) {
  const int width = shape.width;
  if (shape.fit == Fit::Exact && width < 1) return;
  const Measure mt = textWidth >= 0 ? Measure{textWidth, true} : measure(text);

  // The usual cell: paddings of at most one printable ASCII byte (mostly
  // " "), fill units of one, and a text whose width adds up and fits between
  // the paddings. Every part is then a known number of bytes and cells, no
  // count is below 0, nothing is cut, and the cell comes out exactly width
  // cells wide: written straight into the line, which grows once and is not
  // filled first. The operation sees single bytes only: texts held in memory
  // for it cost the usual cell a stall. (The size is returned as asked: g++
  // 12 may hand the operation the grown capacity as its length.)
  std::string_view padL, padR;
  char fillL = ' ';
  char fillR = ' ';
  bool usual = mt.additive;
  if (shape.padding != nullptr) {
    padL = shape.padding->Left;
    padR = shape.padding->Right;
    auto oneByteCell = [](std::string_view pad) {
      return pad.empty() || (pad.size() == 1 && width::IsPrintableAscii(pad[0]));
    };
    usual = usual && oneByteCell(padL) && oneByteCell(padR);
    if (usual && !padL.empty()) fillL = padL[0];
    if (usual && !padR.empty()) fillR = padR[0];
  } else {
    usual = usual && shape.fill.size() <= 1 &&
            (shape.fill.empty() || width::IsPrintableAscii(shape.fill[0]));
    if (usual && !shape.fill.empty()) fillL = fillR = shape.fill[0];
  }
  if (usual) {
    const int l = static_cast<int>(padL.size());
    const int r = static_cast<int>(padR.size());
    const int gap = width - mt.width;
    if (gap - l - r >= 0) {
      const Placement p = place(shape.align, shape.odd, gap, l, r);
      const int before = p.before;
      const int after = p.after;
      const bool lead = p.lead != 0 && l != 0;
      const bool trail = p.trail != 0 && r != 0;
      const char leadByte = lead ? padL[0] : ' ';
      const char trailByte = trail ? padR[0] : ' ';
      const char* const data = text.data();
      const std::size_t length = text.size();
      const std::size_t start = out.size();
      const std::size_t size = start + static_cast<std::size_t>(before) + (lead ? 1 : 0) + length +
                               (trail ? 1 : 0) + static_cast<std::size_t>(after);
      out.resize_and_overwrite(size, [&](char* q, std::size_t) {
        // Fills are a few bytes: a loop costs less than a call.
        q += start;
        for (char* e = q + before; q != e; ++q) *q = fillL;
        if (lead) *q++ = leadByte;
        if (length != 0) std::memcpy(q, data, length);
        q += length;
        if (trail) *q++ = trailByte;
        for (char* e = q + after; q != e; ++q) *q = fillR;
        return size;
      });
      return;
    }
  }
  writeAnyCell(out, text, mt, shape);
}

namespace {

// text with pad repeated once per cell it falls short of width, placed as
// align says; an odd cell of centring room goes to the left.
std::string padText(std::string_view text, int textWidth, std::string_view pad, int width,
                    CellAlign align) {
  // Repeated, an empty pad adds nothing.
  if (pad.empty()) return std::string(text);
  std::string out;
  writeCell(out, text, textWidth,
            {.width = width, .align = align, .odd = OddCell::Left, .fit = Fit::Loose, .fill = pad});
  return out;
}

}  // namespace

std::string PadRight(std::string_view text, std::string_view pad, int width) {
  return padText(text, -1, pad, width, CellAlign::Left);
}

std::string PadLeft(std::string_view text, std::string_view pad, int width) {
  return padText(text, -1, pad, width, CellAlign::Right);
}

std::string PadCenter(std::string_view text, std::string_view pad, int width) {
  return padText(text, -1, pad, width, CellAlign::Center);
}

std::string Pad(std::string_view text, std::string_view pad, int width, std::string_view align) {
  const int t = width::Width(text);
  if (t > width) return width::Truncate(text, width);
  return padText(text, t, pad, width, resolveAlign(align));
}

}  // namespace valquin::renderer
