// The setup the two entries of a render share: Render, and a stream's Start
// (with its Append and Close).

#include <memory>
#include <utility>
#include <vector>

#include "table/render_internal.hpp"

namespace valquin::table {

RenderEntry enterRender(TableState& t) {
  RenderEntry e;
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
