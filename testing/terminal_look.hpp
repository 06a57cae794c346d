#pragma once
// A terminal's view of SGR and OSC 8 sequences, for tests: the attributes
// in force by group and the open link, followed on their own (not by
// width::EscapeState, which they check), for the vocabulary the random
// texts of the tests use: bold, dim, italic, underline, reverse and their
// ends, the 16 colours, 256 and 24-bit colours, resets, links.
//
//   Look look;
//   for (const ShownGlyph& g : show("\x1b[31mred\x1b[0m", look)) ...
//     // 'r' has attrs["fg"] == "31"
//   look.plain()  // nothing left in force

#include <cstddef>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "width/escape.hpp"
#include "width/utf8_internal.hpp"

namespace valquin::testing {

// The attributes in force (by group: "1", "2", "3", "4", "7", "fg", "bg")
// and the link ("" none).
struct Look {
  std::map<std::string, std::string> attrs;
  std::string link;
  bool plain() const { return attrs.empty() && link.empty(); }
  friend bool operator==(const Look&, const Look&) = default;
};

// The SGR parameters params applied to look, as a terminal applies them.
inline void applySgr(Look& look, std::string_view params) {
  std::vector<std::string> p;
  std::string cur;
  for (const char c : std::string(params) + ";") {
    if (c == ';') {
      p.push_back(cur);
      cur.clear();
    } else {
      cur += c;
    }
  }
  auto& a = look.attrs;
  for (std::size_t k = 0; k < p.size(); ++k) {
    const std::string& x = p[k];
    if (x.empty() || x == "0") {
      a.clear();
    } else if (x == "1" || x == "2" || x == "3" || x == "4" || x == "7") {
      a[x] = "on";
    } else if (x == "22") {
      a.erase("1");
      a.erase("2");
    } else if (x == "23" || x == "24" || x == "27") {
      a.erase(std::string(1, x[1]));
    } else if (x == "39") {
      a.erase("fg");
    } else if (x == "49") {
      a.erase("bg");
    } else if (x == "38" || x == "48") {
      const std::size_t more = p[k + 1] == "5" ? 2 : 4;
      std::string v;
      for (std::size_t m = 1; m <= more; ++m) v += p[k + m] + ";";
      a[x == "38" ? "fg" : "bg"] = v;
      k += more;
    } else {
      a[x[0] == '3' || x[0] == '9' ? "fg" : "bg"] = x;
    }
  }
}

// A visible character and how it looks.
struct ShownGlyph {
  char32_t cp;
  Look look;
  friend bool operator==(const ShownGlyph&, const ShownGlyph&) = default;
};

// What a terminal shows for text, from look on: each visible character with
// its look, a line feed as U+000A; look is what is left in force.
inline std::vector<ShownGlyph> show(std::string_view text, Look& look) {
  static const width::EscapePattern kPattern = width::Filter();
  std::vector<ShownGlyph> out;
  for (std::size_t i = 0; i < text.size();) {
    if (const std::size_t n = kPattern.MatchAt(text, i); n > 0) {
      const std::string_view seq = text.substr(i, n);
      if (seq[1] == '[') applySgr(look, seq.substr(2, seq.size() - 3));
      if (seq.starts_with("\x1b]8;")) {
        const std::string_view body = seq.substr(4, seq.size() - 4 - (seq.back() == '\a' ? 1 : 2));
        look.link = body.substr(body.find(';') + 1).empty() ? "" : std::string(body);
      }
      i += n;
      continue;
    }
    const width::Decoded d = width::DecodeUtf8(text, i);
    out.push_back({d.cp, look});
    i += d.size;
  }
  return out;
}

}  // namespace valquin::testing
