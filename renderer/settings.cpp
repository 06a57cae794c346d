// The Blueprint's default settings and how a caller's settings are laid
// over them.

#include <memory>

#include "renderer/blueprint.hpp"

namespace valquin::renderer {

using table::State;

table::Rendition defaultBlueprint() {
  table::Rendition r;
  r.Borders = {.Left = State::On,
               .Right = State::On,
               .Top = State::On,
               .Bottom = State::On,
               .Overwrite = false};
  r.Symbols = table::NewSymbols(2);
  r.Settings.Separators = {.ShowHeader = State::On,
                           .ShowFooter = State::On,
                           .BetweenRows = State::Off,
                           .BetweenColumns = State::On};
  r.Settings.Lines = {.ShowTop = State::On,
                      .ShowBottom = State::On,
                      .ShowHeaderLine = State::On,
                      .ShowFooterLine = State::On};
  r.Settings.CompactMode = State::Off;
  r.Streaming = true;
  return r;
}

namespace {

void takeIfSet(State& into, State from) {
  if (from != State::Unset) into = from;
}

// The defaults laid over by the caller's settings: a State only when set, the
// glyph set only when given; Overwrite and Streaming never.
table::Rendition mergeSettings(table::Rendition base, const table::Rendition& in) {
  takeIfSet(base.Borders.Left, in.Borders.Left);
  takeIfSet(base.Borders.Right, in.Borders.Right);
  takeIfSet(base.Borders.Top, in.Borders.Top);
  takeIfSet(base.Borders.Bottom, in.Borders.Bottom);
  if (in.Symbols) base.Symbols = in.Symbols;
  auto& s = base.Settings;
  const auto& t = in.Settings;
  takeIfSet(s.Separators.ShowHeader, t.Separators.ShowHeader);
  takeIfSet(s.Separators.ShowFooter, t.Separators.ShowFooter);
  takeIfSet(s.Separators.BetweenRows, t.Separators.BetweenRows);
  takeIfSet(s.Separators.BetweenColumns, t.Separators.BetweenColumns);
  takeIfSet(s.Lines.ShowTop, t.Lines.ShowTop);
  takeIfSet(s.Lines.ShowBottom, t.Lines.ShowBottom);
  takeIfSet(s.Lines.ShowHeaderLine, t.Lines.ShowHeaderLine);
  takeIfSet(s.Lines.ShowFooterLine, t.Lines.ShowFooterLine);
  takeIfSet(s.CompactMode, t.CompactMode);
  if (!in.BorderStyle.Empty()) base.BorderStyle = in.BorderStyle;
  if (!in.MergedBorderStyle.Empty()) base.MergedBorderStyle = in.MergedBorderStyle;
  return base;
}

}  // namespace

std::shared_ptr<Blueprint> NewBlueprint() {
  return std::make_shared<Blueprint>(defaultBlueprint());
}

std::shared_ptr<Blueprint> NewBlueprint(const table::Rendition& settings) {
  return std::make_shared<Blueprint>(mergeSettings(defaultBlueprint(), settings));
}

}  // namespace valquin::renderer
