#include "sheet/sheet.hpp"

#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "rates/sanitize.hpp"
#include "renderer/blueprint.hpp"
#include "table/table.hpp"
#include "width/width.hpp"

namespace valquin::sheet {
namespace {

// A cell never keeps a control character: inside a cell even a carriage
// return before a line feed would move the cursor back over the line.
std::string cellText(std::string_view received) {
  return rates::NeutralizeControls(received, /*keepCrBeforeLf=*/false);
}

}  // namespace

table::Status PrintTable(const std::vector<rates::GetLatestData>& records, std::ostream& out) {
  auto writer = std::make_shared<table::OstreamWriter>(out);
  table::Table t = table::NewWriter(writer);
  t.Header(std::vector<std::string>(sheetHeaders.begin(), sheetHeaders.end()));

  table::Rendition rendition;
  rendition.Symbols = table::NewSymbols(1);
  table::Config config;
  config.Row.Alignment.Global = table::AlignLeft;
  // Fitted to the terminal it is drawn on, and only then: output to a pipe
  // or a file never depends on the environment (COLUMNS is not read), and a
  // sheet that fits is drawn exactly as without the fit.
  const int columns = table::IsTerminal(*writer) ? table::TerminalColumns(*writer) : 0;
  config.Fit.Width = columns;
  t.Options(table::WithRenderer(renderer::NewBlueprint(rendition)), table::WithConfig(config));

  for (const auto& r : records) {
    std::string published = cellText(r.PublishDate);
    published += ' ';
    published += cellText(r.PublishTime);
    (void)t.Append(std::vector<std::string>{
        cellText(r.CurrencyCHName), cellText(r.CurrencyENName), cellText(r.ForeignBuy),
        cellText(r.CashBuy), cellText(r.ForeignSell), cellText(r.CashSell), std::move(published)});
  }
  // Only a failed write stops the sheet; the render reports it with the
  // writer's failure as its cause.
  table::Status shown = t.Render();
  if (!shown && out) shown = {};

  // The footnotes go through the table's writer, so that their failure is
  // seen with the system's text as the table's is.
  const auto writeLine = [&](std::string_view line) -> table::Status {
    std::string text(line);
    text += '\n';
    if (auto written = writer->Write(text); !written) return std::unexpected(written.error());
    return {};
  };
  for (std::string_view line : kSheetFootnotes) {
    if (!shown) break;
    // A footnote wider than the terminal is wrapped rather than folded.
    if (columns > 0 && width::Width(line) > columns) {
      for (const auto& piece : table::WrapString(line, columns).lines) {
        if (shown = writeLine(piece); !shown) break;
      }
    } else {
      shown = writeLine(line);
    }
  }
  if (shown) shown = writer->Flush();
  return shown;
}

table::Status PrintTable(const std::vector<rates::GetLatestData>& records) {
  return PrintTable(records, std::cout);
}

}  // namespace valquin::sheet
