/*
 * Tint::Apply writes the FG codes, then the BG codes, joined by semicolons in one SGR sequence
 * before the text, and a reset after it.
 */
#include "renderer/tint.hpp"

namespace valquin::renderer {

std::string Tint::Apply(std::string_view text) const {
  if (Empty()) return std::string(text);
  std::string out = "\x1b[";
  bool first = true;
  for (const auto* list : {&FG, &BG}) {
    for (int code : *list) {
      if (!first) out += ';';
      out += std::to_string(code);
      first = false;
    }
  }
  out += 'm';
  out += text;
  out += "\x1b[0m";
  return out;
}

}  // namespace valquin::renderer
