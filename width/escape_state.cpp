/*
 * Tracks the SGR attributes and OSC 8 link that a text leaves in force, so that lines cut from it
 * can be drawn one at a time. Feed walks the text by code points and passes each SGR's parameters
 * to applySgr, which folds them into flags, underline, colours and a bounded list of unknown
 * parameters; link pieces set or clear link_. Open rebuilds one canonical sequence from those
 * fields, and Close undoes them. The line helpers take Open before Feed and Close after it, so
 * each line starts where the lines before it left off.
 */
#include "width/escape_state.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstddef>

#include "width/text_walk.hpp"

namespace valquin::width {
namespace {

// The attributes kept as flags, by the SGR code that sets them, and the code
// that clears each (22 clears both bold and dim, 25 both blinks).
struct FlagCode {
  int on;
  int off;
};
// A flag's bit in flags_ is its index here: bold is bit 0 and dim is bit 1, so code 22 clears both
// bits in applySgr.
constexpr std::array<FlagCode, 9> kFlags = {{
    {1, 22},   // bold
    {2, 22},   // dim
    {3, 23},   // italic
    {5, 25},   // blink
    {6, 25},   // rapid blink
    {7, 27},   // reverse
    {8, 28},   // hidden
    {9, 29},   // crossed out
    {53, 55},  // overline
}};

// Parameters not modelled that a line still re-sends; past this many the
// oldest are dropped, so that no text can make every line's prefix grow.
constexpr std::size_t kMaxOthers = 16;

constexpr std::string_view kReset = "\x1b[0m";
constexpr std::string_view kLinkClose = "\x1b]8;;\x1b\\";

// The leading number of an SGR parameter ("38" of "38:5:1"); -1 for none.
int codeOf(std::string_view param) {
  const std::string_view digits = param.substr(0, param.find(':'));
  // So "\x1b[;1m" splits into "" and "1", and the "" acts as a reset.
  if (digits.empty()) return 0;  // an empty parameter means 0
  int code = -1;
  const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), code);
  // Anything not wholly digits, or out of int range, gives -1 (for example "?1" or "1x"), and
  // applySgr then keeps it in others_.
  if (ec != std::errc() || end != digits.data() + digits.size()) return -1;
  return code;
}

// Splits on every ";" and keeps empty parts: "" gives one empty parameter and "1;;2" gives three.
std::vector<std::string_view> splitParams(std::string_view params) {
  std::vector<std::string_view> out;
  while (true) {
    const std::size_t semi = params.find(';');
    out.push_back(params.substr(0, semi));
    if (semi == std::string_view::npos) return out;
    params.remove_prefix(semi + 1);
  }
}

}  // namespace

// link_ is left alone: an SGR reset does not close a link.
void EscapeState::reset() noexcept {
  flags_ = 0;
  underline_.clear();
  foreground_.clear();
  background_.clear();
  underlineColour_.clear();
  others_.clear();
}

bool EscapeState::sgrDefault() const noexcept {
  return flags_ == 0 && underline_.empty() && foreground_.empty() && background_.empty() &&
         underlineColour_.empty() && others_.empty();
}

bool EscapeState::Default() const noexcept { return sgrDefault() && link_.empty(); }

void EscapeState::applySgr(std::string_view params) {
  const std::vector<std::string_view> list = splitParams(params);
  for (std::size_t k = 0; k < list.size(); ++k) {
    const std::string_view p = list[k];
    const int code = codeOf(p);
    // 38, 48 and 58 take a colour: in the parameter itself ("38:5:1") or in
    // the ones after it ("38;5;1", "38;2;r;g;b").
    if (code == 38 || code == 48 || code == 58) {
      std::string colour(p);
      if (p.find(':') == std::string_view::npos) {
        // For "38;5;196", list[k+1] is "5", so more is 2 and colour becomes "38;5;196";
        // "38;2;1;2;3" takes 4; k then skips the parameters it used.
        const int kind = k + 1 < list.size() ? codeOf(list[k + 1]) : -1;
        const std::size_t more = kind == 5 ? 2 : kind == 2 ? 4 : 0;
        if (more == 0 || k + more >= list.size()) return;  // malformed: the rest is dropped
        for (std::size_t m = 1; m <= more; ++m) colour.append(";").append(list[k + m]);
        k += more;
      }
      (code == 38 ? foreground_ : code == 48 ? background_ : underlineColour_) = std::move(colour);
      continue;
    }
    if (code == 0) {
      reset();
    } else if ((code >= 30 && code <= 37) || (code >= 90 && code <= 97)) {
      foreground_.assign(p);
    } else if ((code >= 40 && code <= 47) || (code >= 100 && code <= 107)) {
      background_.assign(p);
    } else if (code == 39) {
      foreground_.clear();
    } else if (code == 49) {
      background_.clear();
    } else if (code == 59) {
      underlineColour_.clear();
    } else if (code == 4 || code == 21) {
      // "4:0" is no underline; any other style replaces the one in force.
      if (p == "4:0") {
        underline_.clear();
      } else {
        underline_.assign(p);
      }
    } else if (code == 24) {
      underline_.clear();
    } else {
      bool known = false;
      for (std::size_t b = 0; b < kFlags.size(); ++b) {
        if (code == kFlags[b].on) flags_ |= 1U << b;
        if (code == kFlags[b].off) flags_ &= ~(1U << b);
        known = known || code == kFlags[b].on || code == kFlags[b].off;
      }
      // known is gathered over the whole table, because one off code, such as 22, serves two
      // flags.
      if (!known) {
        // Dropping the oldest keeps others_ at kMaxOthers at most, so ten thousand "73"s re-send
        // only sixteen.
        if (others_.size() == kMaxOthers) others_.erase(others_.begin());
        others_.emplace_back(p);
      }
    }
  }
}

void EscapeState::Feed(std::string_view text) {
  for (const Piece& p : TextWalk(text, ClusterMode::CodePoints)) {
    if (p.kind == PieceKind::Sgr) {
      applySgr(p.text.substr(2, p.text.size() - 3));  // "\x1b[1;31m": "1;31"
    } else if (p.kind == PieceKind::LinkOpen) {
      // The whole opening sequence is kept so that Open can re-send it byte for byte.
      link_.assign(p.text);
    } else if (p.kind == PieceKind::LinkClose) {
      link_.clear();
    }
  }
}

std::string EscapeState::OpenAttributes() const {
  std::string out;
  // Gives "" here rather than an empty "\x1b[m".
  if (sgrDefault()) return out;
  std::string params;
  auto add = [&](std::string_view p) {
    if (p.empty()) return;
    if (!params.empty()) params.push_back(';');
    params.append(p);
  };
  // Parameters go out in a fixed order: flags by kFlags index, then underline, colours and
  // unknowns. Equal states therefore give equal strings.
  for (std::size_t b = 0; b < kFlags.size(); ++b) {
    if ((flags_ & (1U << b)) != 0) add(std::to_string(kFlags[b].on));
  }
  add(underline_);
  add(foreground_);
  add(background_);
  add(underlineColour_);
  for (const auto& p : others_) add(p);
  return out.append("\x1b[").append(params).append("m");
}

std::string EscapeState::Open() const { return OpenAttributes().append(link_); }

std::string EscapeState::Close() const {
  std::string out;
  if (!sgrDefault()) out.append(kReset);
  if (!link_.empty()) out.append(kLinkClose);
  return out;
}

bool IsSgr(std::string_view sequence) noexcept {
  // Three bytes, "\x1b[m", is the shortest; the first byte is taken to be ESC.
  if (sequence.size() < 3 || sequence[1] != '[' || sequence.back() != 'm') return false;
  const std::string_view params = sequence.substr(2, sequence.size() - 3);
  return std::all_of(params.begin(), params.end(),
                     [](char c) { return (c >= '0' && c <= '9') || c == ';' || c == ':'; });
}

bool StateOnly(std::string_view text) {
  for (const Piece& p : TextWalk(text, ClusterMode::CodePoints)) {
    if (p.kind != PieceKind::Sgr && p.kind != PieceKind::LinkOpen &&
        p.kind != PieceKind::LinkClose) {
      return false;
    }
  }
  return true;
}

std::string SelfContainedLine(std::string_view line, EscapeState& state, std::string_view mark) {
  std::string out;
  // An empty line leaves state untouched and gets only the mark.
  if (line.empty()) return out.append(mark);
  // Open is taken before Feed, so it is the state where the line starts; Close is taken after, so
  // it is the state where the line ends.
  out = state.Open();
  out.append(line);
  state.Feed(line);
  out.append(state.Close());
  return out.append(mark);
}

void SelfContainedLines(std::vector<std::string>& lines) {
  bool any = false;
  // When no line has an ESC there is nothing to carry, and no line is walked.
  for (const auto& line : lines) any = any || line.find('\x1b') != std::string::npos;
  if (!any) return;
  EscapeState state;
  for (auto& line : lines) {
    if (line.empty()) continue;  // nothing drawn: nothing to open or close
    std::string open = state.Open();
    state.Feed(line);
    const std::string close = state.Close();
    // Both empty means the state was default at the line's start and end, so the line is kept byte
    // for byte even if it changes attributes inside.
    if (open.empty() && close.empty()) continue;
    line = open.append(line).append(close);
  }
}

}  // namespace valquin::width
