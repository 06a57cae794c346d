// The caption: printed above (spots 1 to 3) or below (4 to 6) the table,
// wrapped and padded to the table's width, which is known only once the
// table is drawn: a batch render draws into a buffer first, a stream measures
// its lines as it writes them. The renderer writes the lines
// (Renderer::CaptionLines); a renderer that lays itself out places the
// caption it was announced (Renderer::Caption) itself, and gets no lines.

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "renderer/blueprint.hpp"
#include "table/render_internal.hpp"
#include "table/wrap/visible_internal.hpp"
#include "table/wrap/wrap.hpp"
#include "width/escape.hpp"
#include "width/escape_state.hpp"
#include "width/neutralize.hpp"
#include "width/width.hpp"

namespace valquin::table {
namespace {

// The caption's alignment: an empty, "left" or "none" one takes the spot's own
// side (left for 1 and 4, right for 3 and 6, centre for 2 and 5).
std::string_view captionAlign(const Caption& c) {
  if (!c.Align.empty() && c.Align != AlignLeft && c.Align != AlignNone) return c.Align;
  switch (c.Spot) {
    case 1:
    case 4:
      return AlignLeft;
    case 3:
    case 6:
      return AlignRight;
    default:
      return AlignCenter;
  }
}

std::vector<std::string> splitLines(std::string_view text) {
  std::vector<std::string> out;
  while (true) {
    const std::size_t nl = text.find('\n');
    out.emplace_back(text.substr(0, nl));
    if (nl == std::string_view::npos) return out;
    text.remove_prefix(nl + 1);
  }
}

}  // namespace

void LineMeter::add(std::string_view text) {
  std::string shown;
  while (!text.empty()) {
    const std::size_t nl = text.find('\n');
    std::string_view line = text.substr(0, nl);
    // Blanks before an escape sequence at the end are blanks all the same.
    if (line.find('\x1b') != std::string_view::npos) {
      shown = width::Filter().ReplaceAll(line);
      line = shown;
    }
    const std::size_t content = line.find_last_not_of(" \t\r");
    if (content == std::string_view::npos) {
      blankTail_ = std::max(blankTail_, width::Width(line));
    } else {
      committed_ = std::max({committed_, lastFull_, blankTail_});
      blankTail_ = 0;
      lastFull_ = width::Width(line);
      lastTrimmed_ = width::Width(line.substr(0, content + 1));
    }
    if (nl == std::string_view::npos) break;
    text.remove_prefix(nl + 1);
  }
}

std::string emptyTableBox(const TableState& t) {
  const std::string& newLine = t.newLine;
  const Rendition settings = t.renderer->Config();
  std::string box;
  if (settings.Borders.Top.Enabled()) box = "+--+" + newLine;
  if (settings.Borders.Bottom.Enabled()) box += "+--+";
  return box;
}

bool hasCaption(const TableState& t) {
  const Caption& c = t.caption;
  // A caption of nothing but attributes and links shows nothing: none.
  return !c.Text.empty() && c.Spot >= 1 && c.Spot <= 6 && !width::StateOnly(c.Text);
}

void drawCaption(TableState& t, Writer& out, int tableWidth, const FitState& fit) {
  if (!hasCaption(t)) return;
  // Laid out and drawn as a cell's text is: neutralised unless the caller
  // asked for raw controls.
  Caption c = t.caption;
  if (!t.config.RawControls.Enabled() && width::NeedsNeutralizing(c.Text, width::kKeepStyles))
    c.Text = width::Neutralize(c.Text, width::kKeepStyles);
  // Escape sequences take no part in the caption's layout.
  const bool escapes = c.Text.find('\x1b') != std::string::npos;
  const int textWidth = width::Width(escapes ? width::Filter().ReplaceAll(c.Text) : c.Text);
  int wrapWidth = c.Width > 0 ? c.Width : tableWidth > 4 ? tableWidth : textWidth;
  if (wrapWidth < 1) wrapWidth = 10;
  int padWidth = c.Width >= 1 ? c.Width : tableWidth > 4 ? tableWidth : wrapWidth;
  const bool fitted = fit.width > 0 && (fit.narrowed || padWidth > fit.width);
  if (fitted) wrapWidth = std::min(wrapWidth, fit.width);
  WrapResult wrapped = WrapString(escapes ? escapesOnWords(c.Text) : c.Text, wrapWidth);
  std::vector<std::string> lines;
  if (fitted && wrapped.limit > wrapWidth) {
    // A word that cannot be cut to the width is broken rather than cut off.
    fitText(c.Text, wrapWidth, kWrapNormal, true, true, lines);
  } else {
    lines =
        wrapped.limit == 0 || wrapped.lines.empty() ? splitLines(c.Text) : std::move(wrapped.lines);
  }
  if (fitted) {
    // Never narrower than a line: a character wider than the fit stays whole.
    int widest = fit.width;
    for (const auto& line : lines) widest = std::max(widest, width::Width(line));
    padWidth = std::min(padWidth, widest);
  }
  const std::string_view align = captionAlign(c);
  if (!escapes) {
    for (auto& line : lines) line = renderer::Pad(line, " ", padWidth, align);
  } else {
    // Each line re-opens the attributes and link in force where it starts
    // and closes them before the padding. A line too wide is cut as Pad
    // cuts it, here, so that the cut too closes what it keeps open.
    width::EscapeState state;
    for (auto& line : lines) {
      width::EscapeState end = state;
      end.Feed(line);
      line = width::Width(line) > padWidth
                 ? width::SelfContainedLine(width::Truncate(line, padWidth), state)
                 : renderer::Pad(width::SelfContainedLine(line, state), " ", padWidth, align);
      state = std::move(end);
    }
  }
  t.renderer->CaptionLines(c, lines, out);
}

std::string captionedTable(const TableState& t, const std::string& buffered, int& tableWidth) {
  const std::string& newLine = t.newLine;
  std::string table = buffered.empty() ? emptyTableBox(t) : buffered;
  // Whatever follows the table starts on a line of its own.
  if (!table.empty() && !std::string_view(table).ends_with(newLine)) table += "\n";
  LineMeter meter;
  meter.add(table);
  tableWidth = meter.widest();
  return table;
}

}  // namespace valquin::table
