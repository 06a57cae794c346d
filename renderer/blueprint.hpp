#pragma once
// Blueprint: the plain-text renderer. One line of text per call, written with
// one Write, cells padded and aligned in display cells, rules drawn from the
// glyph set.
//
//   table::Rendition r;
//   r.Symbols = table::NewSymbols(1);          // "ascii"
//   auto bp = renderer::NewBlueprint(r);       // everything else: the defaults below
//
// Defaults (defaultBlueprint): all four borders on, glyph set "light",
// separators between columns on, between rows off, top/bottom/header/footer
// rules on, compact mode off, streaming true.

#include <string>
#include <string_view>
#include <vector>

#include "table/types/renderer.hpp"

namespace valquin::renderer {

class Blueprint final : public table::Renderer {
 public:
  explicit Blueprint(table::Rendition config);

  table::Status Close() override;
  table::Rendition Config() const override;
  void Footer(const std::vector<std::vector<std::string>>& lines, const table::Formatting& fm) override;
  void Header(const std::vector<std::vector<std::string>>& lines, const table::Formatting& fm) override;
  void Line(const table::Formatting& fm) override;
  void Logger(table::LoggerPtr logger) override;
  void Row(const std::vector<std::string>& line, const table::Formatting& fm) override;
  table::Status Start(table::WriterPtr writer) override;

 private:
  void renderLine(const table::Formatting& fm);

  table::Rendition config_;
  table::LoggerPtr logger_;
  table::WriterPtr w_;
  std::string line_;  // reused between calls: one allocation for the whole render
};

// The settings every Blueprint starts from.
table::Rendition defaultBlueprint();

// A Blueprint with the defaults, laid over by the first Rendition given (if any);
// further ones are ignored.
std::shared_ptr<Blueprint> NewBlueprint();
std::shared_ptr<Blueprint> NewBlueprint(const table::Rendition& settings);
template <class... Rest>
  requires(sizeof...(Rest) >= 1 && (std::is_same_v<Rest, table::Rendition> && ...))
std::shared_ptr<Blueprint> NewBlueprint(const table::Rendition& settings, const Rest&...) {
  return NewBlueprint(settings);
}

// Text padding; all widths in display cells. The pad is repeated once per
// missing cell, whatever its own width.
std::string PadRight(std::string_view text, std::string_view pad, int width);
std::string PadLeft(std::string_view text, std::string_view pad, int width);
std::string PadCenter(std::string_view text, std::string_view pad, int width);  // odd cell to the left
std::string Pad(std::string_view text, std::string_view pad, int width, std::string_view align);

}  // namespace valquin::renderer
