#include "table/types/symbols.hpp"

#include <array>
#include <optional>
#include <span>
#include <string_view>

namespace valquin::table {
namespace {

// One row per style, numbered from 1 in order. Corners run row by row: top
// (left, middle, right), middle, bottom.
struct Style {
  std::string_view name, row, column, center;
  std::array<std::string_view, 9> corners;
  std::string_view headerLeft, headerMid, headerRight;
};

// Families:
//  - one character, one cell per glyph: box drawing (heavy, double, rounded,
//    the light/heavy/double mixes, merger) and symbols (dotted … zen); "chaos"
//    also, but for its middle-left corner and left header junction, a
//    two-cell emoji;
//  - "markdown": a pipe table, its top and bottom corners empty;
//  - several cells per glyph: the rule two or three cells wide, the top and
//    bottom corners and header junctions as wide as the rule, the column glyph
//    and centre one cell, the middle corners usually a glyph and a space.
// Under the East Asian flag box-drawing and other ambiguous characters take
// two cells; the renderer measures every glyph, so lines stay aligned.
constexpr std::array<Style, 44> kStyles = {{
    // 1
    {"ascii", "-", "|", "+", {"+", "+", "+", "+", "+", "+", "+", "+", "+"}, "+", "+", "+"},
    {"light", "─", "│", "┼", {"┌", "┬", "┐", "├", "┼", "┤", "└", "┴", "┘"}, "├", "┼", "┤"},
    {"heavy", "━", "┃", "╋", {"┏", "┳", "┓", "┣", "╋", "┫", "┗", "┻", "┛"}, "┣", "╋", "┫"},
    {"double", "═", "║", "╬", {"╔", "╦", "╗", "╠", "╬", "╣", "╚", "╩", "╝"}, "╠", "╬", "╣"},
    // 5
    {"doublelong",
     "═╡═",
     "╞",
     "╪",
     {"╔═╡", "═╤═", "╡═╗", "╟ ", "╪ ", " ╢", "╚═╡", "═╧═", "╡═╝"},
     "╟═╡",
     "╪═╡",
     "╡═╢"},
    {"lightheavy", "─", "┃", "╂", {"┎", "┰", "┒", "┠", "╂", "┨", "┖", "┸", "┚"}, "┠", "╂", "┨"},
    {"heavylight", "━", "│", "┿", {"┍", "┯", "┑", "┝", "┿", "┥", "┕", "┷", "┙"}, "┝", "┿", "┥"},
    {"lightdouble", "─", "║", "╫", {"╓", "╥", "╖", "╟", "╫", "╢", "╙", "╨", "╜"}, "╟", "╫", "╢"},
    {"doublelight", "═", "│", "╪", {"╒", "╤", "╕", "╞", "╪", "╡", "╘", "╧", "╛"}, "╞", "╪", "╡"},
    // 10
    {"rounded", "─", "│", "┼", {"╭", "┬", "╮", "├", "┼", "┤", "╰", "┴", "╯"}, "├", "┼", "┤"},
    {"markdown", "-", "|", "|", {"", "", "", "|", "|", "|", "", "", ""}, "|", "|", "|"},
    {"graphical",
     "━━",
     "┃",
     "╋",
     {"┏━", "┳━", "━┓", "┣ ", "╋ ", " ┫", "┗━", "┻━", "━┛"},
     "┣━",
     "╋━",
     "━┫"},
    {"merger", "─", "│", "+", {"┌", "┬", "┐", "├", "┼", "┤", "└", "┴", "┘"}, "├", "+", "┤"},
    {"light", "─", "│", "┼", {"┌", "┬", "┐", "├", "┼", "┤", "└", "┴", "┘"}, "├", "┼", "┤"},
    // 15
    {"dotted", "┈", "┊", "┼", {"┌", "┬", "┐", "├", "┼", "┤", "└", "┴", "┘"}, "├", "┼", "┤"},
    {"arrow", "→", "↓", "↔", {"↘", "↓", "↙", "→", "↔", "←", "↗", "↑", "↖"}, "→", "↔", "←"},
    {"starry", "★", "☆", "✶", {"✦", "★", "✦", "✧", "✶", "✧", "✦", "★", "✦"}, "✧", "✶", "✧"},
    {"hearts", "♥", "♡", "♥", {"♡", "♥", "♡", "♥", "♥", "♥", "♡", "♥", "♡"}, "♥", "♥", "♥"},
    {"circuit",
     "─•",
     "│",
     "╪",
     {"┌─", "┬─", "─┐", "├•", "┼•", "•┤", "└─", "┴─", "─┘"},
     "╞═",
     "╪═",
     "═╡"},
    // 20
    {"nature", "🌿", "¦", "+", {"🌳", "🌲", "🌳", "🍀", "🌱", "🍀", "🍂", "🍁", "🍂"}, "🌻", "🌼", "🌻"},
    {"artistic", "~", "¦", "✢", {"❦", "~", "❦", "✿", "✢", "✿", "❦", "~", "❦"}, "✿", "✢", "✿"},
    {"8bit", "=", "#", "#", {"#", "#", "#", "#", "#", "#", "#", "#", "#"}, "#", "#", "#"},
    {"chaos", "~", "¦", "*", {"#", "%", "&", "🔥", "@", "$", "?", "!", "^"}, "💥", "@", "$"},
    {"dots", "·", ":", "·", {"·", "·", "·", ":", "·", ":", "·", "·", "·"}, ":", "·", ":"},
    // 25
    {"blocks", "▀", "█", "█", {"█", "█", "█", "█", "█", "█", "█", "█", "█"}, "█", "█", "█"},
    {"zen", "·", " ", "·", {"·", "·", "·", "·", "·", "·", "·", "·", "·"}, "·", "·", "·"},
    {"vintage",
     "=~=",
     "|",
     "+",
     {"+=~", "=+=", "~=+", "} ", "+ ", " {", "+=~", "=+=", "~=+"},
     "}=~",
     "=+=",
     "~={"},
    {"sketch",
     "~~",
     "/",
     "x",
     {"/~", "~x", "~\\", "/ ", "x ", " /", "\\~", "~x", "~/"},
     "/~",
     "~x",
     "~/"},
    {"arrowdouble",
     "⇐⇒",
     "⇕",
     "╬",
     {"⇘⇒", "⇓⇓", "⇐⇙", "⇒ ", "⇔ ", " ⇐", "⇗⇒", "⇑⇑", "⇐⇖"},
     "⇒⇒",
     "⇔⇔",
     "⇐⇐"},
    // 30
    {"celestial",
     "✧✦",
     "│",
     "✶",
     {"🌙", "🌟", "🌙", "☽ ", "✶ ", " ☾", "🌑", "🌟", "🌕"},
     "✧✦",
     "✶✦",
     "✦✧"},
    {"cyber",
     "▰▱",
     "▐",
     "╬",
     {"╔▰", "╦▰", "▱╗", "╠ ", "╬ ", " ╣", "╚▰", "╩▰", "▱╝"},
     "╠▰",
     "╬▰",
     "▱╣"},
    {"runic",
     "─ᛝ",
     "ᛁ",
     "ᛝ",
     {"ᚠ─", "ᛉ─", "─ᚠ", "ᚦ ", "ᛝ ", " ᚦ", "ᛟ─", "ᛏ─", "─ᛟ"},
     "ᚹ─",
     "ᛝ─",
     "─ᚹ"},
    {"industrial",
     "▬▬",
     "┃",
     "╋",
     {"┏▬", "┳▬", "▬┓", "┣ ", "╋ ", " ┫", "┗▬", "┻▬", "▬┛"},
     "┣▬",
     "╋▬",
     "▬┫"},
    {"ink",
     "〰",
     "┆",
     "┼",
     {"╭─", "┬─", "─╮", "├ ", "┼ ", " ┤", "╰─", "┴─", "─╯"},
     "├─",
     "┼─",
     "─┤"},
    // 35
    {"arcade",
     "■□",
     "▌",
     "▪",
     {"👾", "■□", "👾", "▶ ", "■ ", " ◀", "🎮", "□■", "🎮"},
     "▶■",
     "■□",
     "□◀"},
    {"blossom", "🌸", "│", "✿", {"🌷", "🌸", "🌷", "❀ ", "✿ ", " ❀", "🌺", "🌸", "🌺"}, "🌼", "🌸", "🌼"},
    {"frosted",
     "❅❆",
     "┊",
     "❄",
     {"╭❅", "┬❆", "❆╮", "├ ", "❄ ", " ┤", "╰❅", "┴❆", "❆╯"},
     "├❅",
     "❄❆",
     "❆┤"},
    {"mosaic",
     "▞▚",
     "▐",
     "▣",
     {"▛▀", "▀▀", "▀▜", "▌ ", "▣ ", " ▐", "▙▄", "▄▄", "▄▟"},
     "▌▚",
     "▞▚",
     "▞▐"},
    {"ufo", "──", "│", "┼", {"🛸", "👽", "🛸", "├ ", "┼ ", " ┤", "🌍", "✦─", "🌍"}, "🚀", "👽", "🚀"},
    // 40
    {"steampunk",
     "═⚙═",
     "‖",
     "╬",
     {"╔⚙═", "═╦═", "═⚙╗", "╠ ", "╬ ", " ╣", "╚⚙═", "═╩═", "═⚙╝"},
     "╠⚙═",
     "═╬═",
     "═⚙╣"},
    {"galaxy",
     "✧·",
     "┊",
     "✺",
     {"🌌", "🪐", "🌌", "✺ ", "✹ ", " ✺", "🌠", "🪐", "🌠"},
     "✧✦",
     "✹✦",
     "✦✧"},
    {"jazz", "♪♫", "♩", "♬", {"🎷", "🎺", "🎷", "♯ ", "♬ ", " ♭", "🎹", "🥁", "🎹"}, "♪♫", "♬♫", "♫♪"},
    {"puzzle",
     "╍╍",
     "╏",
     "╋",
     {"🧩", "┳╍", "🧩", "┣ ", "╋ ", " ┫", "🧩", "┻╍", "🧩"},
     "┣╍",
     "╋╍",
     "╍┫"},
    {"hypno", "🌀", "┆", "◎", {"🌀", "🌀", "🌀", "◉ ", "◎ ", " ◉", "🌀", "🌀", "🌀"}, "◉◎", "◎◉", "◉◎"},
}};

constexpr Style kNothing = {"nothing", "", "", "", {"", "", "", "", "", "", "", "", ""},
                            "",        "", ""};

std::string text(std::string_view s) { return std::string(s); }

// The names in style order without the second "light", then "nothing";
// each name's style is its first row in kStyles (or 0).
constexpr std::array<std::string_view, kStyles.size()> kNames = [] {
  std::array<std::string_view, kStyles.size()> names{};
  std::size_t n = 0;
  for (std::size_t i = 0; i < kStyles.size(); ++i) {
    bool seen = false;
    for (std::size_t j = 0; j < i; ++j) seen = seen || kStyles[j].name == kStyles[i].name;
    if (!seen) names[n++] = kStyles[i].name;
  }
  names[n] = kNothing.name;
  return names;
}();
// The one repeated name leaves exactly room for "nothing".
static_assert(kNames.back() == "nothing");

}  // namespace

SymbolsPtr NewSymbols(int style) {
  const Style& s = style >= 1 && style <= static_cast<int>(kStyles.size())
                       ? kStyles[static_cast<std::size_t>(style - 1)]
                       : kNothing;
  const auto& c = s.corners;
  return std::make_shared<Glyphs>(
      StyleName(text(s.name)), text(s.row), text(s.column), text(s.center),
      std::array<std::array<std::string, 3>, 3>{{{text(c[0]), text(c[1]), text(c[2])},
                                                 {text(c[3]), text(c[4]), text(c[5])},
                                                 {text(c[6]), text(c[7]), text(c[8])}}},
      text(s.headerLeft), text(s.headerMid), text(s.headerRight));
}

std::optional<int> SymbolsStyle(std::string_view name) {
  for (std::size_t i = 0; i < kStyles.size(); ++i) {
    if (kStyles[i].name == name) return static_cast<int>(i) + 1;
  }
  if (name == kNothing.name) return kSymbolsNothing;
  return std::nullopt;
}

std::span<const std::string_view> SymbolsNames() { return kNames; }

}  // namespace valquin::table
