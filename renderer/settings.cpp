// The renderers' settings: the Blueprint's defaults and how a caller's
// settings are laid over them, and the settings of a renderer that lays
// itself out.

#include <memory>

#include "renderer/blueprint.hpp"
#include "renderer/whole_text_internal.hpp"

namespace valquin::renderer {

using table::State;

namespace {

// Every border, separator and rule in state; compact mode off, streaming on.
table::Rendition everywhere(State state) {
  table::Rendition r;
  r.Borders = {.Left = state, .Right = state, .Top = state, .Bottom = state, .Overwrite = false};
  r.Settings.Separators = {
      .ShowHeader = state, .ShowFooter = state, .BetweenRows = state, .BetweenColumns = state};
  r.Settings.Lines = {
      .ShowTop = state, .ShowBottom = state, .ShowHeaderLine = state, .ShowFooterLine = state};
  r.Settings.CompactMode = State::Off;
  r.Streaming = true;
  return r;
}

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

table::Rendition defaultBlueprint() {
  table::Rendition r = everywhere(State::On);
  r.Symbols = table::NewSymbols(2);
  r.Settings.Separators.BetweenRows = State::Off;
  return r;
}

table::Rendition ownLayoutSettings() { return everywhere(State::Off); }

std::shared_ptr<Blueprint> NewBlueprint() {
  return std::make_shared<Blueprint>(defaultBlueprint());
}

std::shared_ptr<Blueprint> NewBlueprint(const table::Rendition& settings) {
  return std::make_shared<Blueprint>(mergeSettings(defaultBlueprint(), settings));
}

}  // namespace valquin::renderer
