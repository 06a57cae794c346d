// Styles: whether a render draws them (the colour decision), and the style
// sequences of each section's columns and of each body row.

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "table/render_internal.hpp"
#include "table/table_core.hpp"
#include "width/width.hpp"

namespace valquin::table {

bool drawsStyles(const Config& cfg, const Writer* target, const width::Environment& env) {
  switch (cfg.Color) {
    case ColorMode::Always:
      return true;
    case ColorMode::Never:
      return false;
    case ColorMode::Auto:
      break;
  }
  if (!env.Get("NO_COLOR").empty()) return false;
  const std::string force = env.Get("FORCE_COLOR");
  if (!force.empty() && force != "0") return true;
  return target != nullptr && IsTerminal(*target);
}

namespace {

// The table or its renderer's settings (look) set a style to draw.
bool anyStyle(const Config& cfg, const Rendition& look) {
  auto set = [](const CellConfig& c) {
    return !c.Style.Empty() || static_cast<bool>(c.Styler) ||
           std::any_of(c.ColumnStyles.begin(), c.ColumnStyles.end(),
                       [](const Tint& t) { return !t.Empty(); });
  };
  return set(cfg.Header) || set(cfg.Row) || set(cfg.Footer) || !look.BorderStyle.Empty() ||
         !look.MergedBorderStyle.Empty();
}

}  // namespace

bool useStyles(const Config& cfg, Renderer& renderer, const Writer* target) {
  // Nothing to draw spares asking the writer and the environment.
  const bool on = renderer.Columns() && anyStyle(cfg, renderer.Config()) &&
                  drawsStyles(cfg, target, width::Environment::Process());
  renderer.UseStyles(on);
  return on;
}

void takeStyles(renderContext& ctx, bool styled) {
  ctx.styled = styled;
  ctx.styler = ctx.styled && ctx.settings.styler;
  ctx.rowStylesOf = -1;
  if (!ctx.styled) {
    // What the driver draws for the renderer draws no style either.
    ctx.cfg.BorderStyle = {};
    ctx.cfg.MergedBorderStyle = {};
    for (auto& styles : ctx.sectionStyles) styles.clear();
    return;
  }
  const int n = std::max(ctx.numCols, 0);
  for (const Position p : {Position::Header, Position::Row, Position::Footer}) {
    const CellConfig& c = *ctx.settings[p].cell;
    std::vector<std::string>& styles = ctx.sectionStyles[static_cast<std::size_t>(p)];
    styles.assign(static_cast<std::size_t>(n), std::string());
    bool any = false;
    for (int j = 0; j < n; ++j) {
      const auto k = static_cast<std::size_t>(j);
      std::string& seq = styles[k];
      seq =
          k < c.ColumnStyles.size() ? (c.Style | c.ColumnStyles[k]).Sequence() : c.Style.Sequence();
      any = any || !seq.empty();
    }
    if (!any) styles.clear();
  }
  ctx.styledTexts.assign(static_cast<std::size_t>(n), std::string());
}

void styleBodyRow(renderContext& ctx, std::int64_t number, LineTexts given) {
  if (!ctx.styler || ctx.rowStylesOf == number) return;
  ctx.rowStylesOf = number;
  const auto& styler = ctx.settings[Position::Row].cell->Styler;
  const int n = std::max(ctx.numCols, 0);
  const std::vector<std::string>& section =
      ctx.sectionStyles[static_cast<std::size_t>(Position::Row)];
  ctx.rowStyles.resize(static_cast<std::size_t>(n));
  bool any = false;
  for (int j = 0; j < n; ++j) {
    const auto k = static_cast<std::size_t>(j);
    const std::string_view text = k < given.size() ? given[k] : std::string_view();
    std::string& seq = ctx.rowStyles[k];
    seq.assign(k < section.size() ? std::string_view(section[k]) : std::string_view());
    // The cell's style after the column's: a later code wins, as on a terminal.
    if (const Tint cell = styler(number, j, text); !cell.Empty()) seq += cell.Sequence();
    any = any || !seq.empty();
  }
  if (!any) ctx.rowStyles.clear();
}

// The style sequences of the cursor's line, by column; null when it draws
// none. Padding lines are no cell's text and take none.
const std::vector<std::string>* lineStyles(const renderContext& ctx, const lineContext& cursor) {
  if (!ctx.styled || !cursor.line.valid()) return nullptr;
  const std::vector<std::string>& styles =
      cursor.position == Position::Row && ctx.styler
          ? ctx.rowStyles
          : ctx.sectionStyles[static_cast<std::size_t>(cursor.position)];
  return styles.empty() ? nullptr : &styles;
}

std::string_view styleAt(const std::vector<std::string>& styles, int j) {
  return j >= 0 && static_cast<std::size_t>(j) < styles.size()
             ? std::string_view(styles[static_cast<std::size_t>(j)])
             : std::string_view();
}

}  // namespace valquin::table
