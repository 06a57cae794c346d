// The setup the two entries of a render share: Render, and a stream's Start
// (with its Append and Close).

#include <cstddef>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "table/render_internal.hpp"
#include "table/table_internal.hpp"
#include "width/cluster.hpp"

namespace valquin::table {
namespace {

// In the Terminal cluster mode the terminal is asked about every cluster of
// the table in one visit, before anything is measured and before the rules
// are taken, whose width flags the same visit settles. A stream asks about
// its sample here; a later row's new clusters are asked about as measured.
void askTerminal(const TableState& t) {
  if (width::CurrentClusterMode() != width::ClusterMode::Terminal) return;
  width::TerminalBatch batch;
  for (const std::string& cell : t.headerCells) batch.Add(cell);
  for (const std::string& cell : t.footerCells) batch.Add(cell);
  for (std::size_t r = 0; r < t.rows.size(); ++r) {
    const LineTexts row(t.rows, r);
    for (std::size_t j = 0; j < row.size(); ++j) batch.Add(row[j]);
  }
  batch.Add(t.caption.Text);
  batch.Ask();
}

}  // namespace

RenderEntry enterRender(TableState& t) {
  RenderEntry e;
  askTerminal(t);
  e.rules = width::CurrentRules();
  e.raw = t.writer;
  e.out = e.raw;
  if (const auto& counters = t.counters; !counters.empty()) {
    auto fanOut = std::make_shared<MultiWriter>(std::vector<WriterPtr>{e.raw});
    for (const auto& c : counters) fanOut->Add(c);
    e.out = std::move(fanOut);
  }
  return e;
}

void decideStyles(TableState& t, RenderEntry& e) {
  e.styled = useStyles(t.config, *t.renderer, e.raw.get());
}

Status startRenderer(Renderer& renderer, WriterPtr to) {
  if (auto started = renderer.Start(std::move(to)); !started)
    return Fail(std::string(kStartFailed), started.error());
  return {};
}

Status closeRenderer(Renderer& renderer) {
  if (auto closed = renderer.Close(); !closed)
    return Fail(std::string(kCloseFailed), closed.error());
  return {};
}

}  // namespace valquin::table
