#pragma once
// Table: a header, rows and a footer of texts, drawn as a text table
// by a Renderer (renderer::Blueprint unless another is installed).
//
//   auto t = NewWriter(std::cout);
//   t.Header(std::vector<std::string>{"AB", "币种"});
//   t.Options(WithRenderer(renderer::NewBlueprint(ascii)), WithConfig(cfg));
//   t.Append(std::vector<std::string>{"x", "y"});
//   t.Render();
//
// The header is prepared into visual lines when Header is called, with the
// header settings of that moment; rows are kept as converted and prepared
// anew at every Render with the settings of that moment. A table is used from
// one thread.

#include <concepts>
#include <functional>
#include <memory>
#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "table/config.hpp"
#include "table/convert.hpp"
#include "table/types/error.hpp"
#include "table/types/logger.hpp"
#include "table/types/mapper.hpp"
#include "table/types/renderer.hpp"
#include "table/types/writer.hpp"

namespace valquin::table {

class Table;

// An option changes a table; applied in order by NewTable and Table::Options.
using TableOption = std::function<void(Table&)>;

// One visual line of a section: one text per column.
using CellLine = std::vector<std::string>;
// The visual lines of a section.
using CellLines = std::vector<CellLine>;

// Replaces the configuration by cfg laid over the defaults; whatever an
// earlier WithConfig set is discarded.
TableOption WithConfig(Config cfg);
// Installs the renderer and hands it the table's trace logger.
TableOption WithRenderer(RendererPtr renderer);
// Every byte a render writes is also passed to each counter, in order.
TableOption WithCounters(std::vector<std::shared_ptr<Counter>> counters);
// Installs the caller's conversion of values of type T into a row of cells:
//   WithStringer<Point>([](const Point& p) { return std::vector<std::string>{...}; })
template <class T, class F, class S = Stringer>
TableOption WithStringer(F fn);

// The width a render drew, against the fit width it was asked to keep to.
struct DrawnWidth {
  int Width = 0;  // the widest drawn line, borders included (0: a renderer of its own layout)
  int Limit = 0;  // the fit width (Config::Fit; 0: none)
  bool OverLimit = false;  // Width is wider than Limit: the floor is
};

// What a table holds and the engine's steps on it (table_internal.hpp).
struct TableState;
// The engine's one seam into a table, for its own steps and their tests
// (table_internal.hpp).
struct TableInternals;

// A text table: a header, rows and a footer, drawn by a Renderer (see the top of this header).
class Table {
 public:
  // A table writing to writer, with the default configuration and a default
  // Blueprint renderer. Prefer NewTable / NewWriter.
  explicit Table(WriterPtr writer);
  // A table moves with its writer, rows, settings, renderer and open stream;
  // it never copies. The table moved from is left empty: a new table that
  // writes nowhere.
  Table(Table&& other) noexcept;
  // Moves in another table, dropping this one's contents; a stream this one
  // has open is closed first, as the destructor would, and a failure of
  // that Close is lost: close a stream with Close to see it.
  Table& operator=(Table&& other) noexcept;
  Table(const Table&) = delete;
  Table& operator=(const Table&) = delete;
  // Closes a stream still open (footer and bottom border drawn). A
  // destructor returns nothing: a write that fails there is lost. Close a
  // stream with Close to see its failure.
  ~Table();

  // Applies the options in order and gives the table back.
  template <class... Opts>
  requires(std::convertible_to<Opts, TableOption>&&...) Table& Options(Opts&&... opts) {
    std::vector<TableOption> list;
    list.reserve(sizeof...(Opts));
    (list.emplace_back(std::forward<Opts>(opts)), ...);
    return applyOptions(list);
  }

  // Sets the header from the values (one list, or one value per column);
  // ignored while Behavior.Header.Hide is on. A conversion failure leaves the
  // header empty.
  template <class... Ts>
  void Header(Ts&&... values) {
    if (!beginHeader()) return;
    setHeader(detail::convertHeaderCells(convertContext(), std::forward<Ts>(values)...));
  }

  // Sets the footer from the values (one list, or one value per column), in
  // the manner of Header but with the Footer settings: converted, filtered and
  // prepared into visual lines at once; ignored while Behavior.Footer.Hide is
  // on. A conversion failure leaves the footer empty. With the footer's merge
  // mode holding kMergeHorizontal, a leading run of empty cells joins the first
  // text ("", "", "Total", "42" draws "Total" across the first three columns).
  template <class... Ts>
  void Footer(Ts&&... values) {
    if (!beginFooter()) return;
    setFooter(detail::convertHeaderCells(convertContext(), std::forward<Ts>(values)...));
  }

  // Sets the caption printed with the table at every later Render: above it
  // for Spot 1 to 3, below it for 4 to 6; wrapped and padded to Width, or to
  // the table's width when Width is 0. An empty Text or another Spot prints
  // none.
  //   t.Caption({.Text = "Rates at noon", .Spot = 4});
  void Caption(::valquin::table::Caption caption);

  // Adds one row made from the values; a single std::vector<std::string>
  // rvalue is taken without converting, and its texts are kept compactly.
  // Fails (adding nothing) when a value cannot be converted or the row's
  // texts together exceed 4 GiB. While streaming (after Start) the row is
  // drawn at once instead and not kept; it fails with "failed to stream
  // append row" and the cause, or with the stream's write failure (see
  // Render). After Close it fails until the next Start.
  template <class... Ts>
  Status Append(Ts&&... values) {
    switch (intake()) {
      case Intake::Stream:
        return streamRow(detail::convertRowCells(convertContext(), std::forward<Ts>(values)...));
      case Intake::Closed:
        return appendAfterClose();
      case Intake::AutoHeader:
        if (auto names = detail::rowSourceColumnNames(convertContext(), std::as_const(values)...);
            !names.empty())
          Header(std::move(names));
        break;
      case Intake::Rows:
        break;
    }
    return appendRow(detail::convertRowCells(convertContext(), std::forward<Ts>(values)...));
  }

  // Draws the whole table to its writer. Pipeline (docs/architecture.md):
  //   snapshot of the renderer's settings → prepare cells → widths → merges →
  //   renderer calls (Start, header, rows, footer, Close).
  // Fails with "render called in streaming mode; use Start/Append/Close",
  // "renderer start failed" or "renderer close failed" (with the cause), or
  // "table output failed" caused by the writer's error when a write or the
  // flush at the end fails:
  //   "table output failed: write failed: No space left on device"
  // The first failed write ends the render: nothing is written after it,
  // and what was written before stays written.
  Status Render();

  // Streaming (Config::Stream.Enable): rows drawn as they are appended, with
  // memory that does not grow with their number.
  //
  //   cfg.Stream.Enable = true;
  //   cfg.Widths.PerColumn = Mapper<int, int>{{0, 8}, {1, 12}};  // or a sample
  //   t.Options(WithConfig(cfg));
  //   t.Header(std::vector<std::string>{"n", "n²"});
  //   t.Start();                            // caption 1-3, top border, header
  //   for (int i = 1; i <= 3; ++i) t.Append(i, i * i);   // each drawn at once
  //   t.Close();                            // footer, bottom border, caption 4-6
  //
  // Start fixes the column count and the widths: a column with a
  // Widths.PerColumn entry takes it, every other one what a Render of the
  // table as it stands would give it (rows appended before Start are that
  // sample; Start draws them). A later cell wider than its column is fitted
  // by the section's wrap mode and then broken with "↩", so every line keeps
  // the table's width; with Stream.StrictColumns a row of another cell count
  // is refused. No column is hidden (AutoHide): a later row may fill it. A
  // header given while streaming waits for the next Start. For fixed widths
  // the output is byte for byte what Render would draw for the same table.
  // Fails with "streaming is not enabled; set Stream.Enable before Start",
  // "stream already started; call Close first", "renderer start failed".
  // Each of Start, Append and Close ends by flushing the writer, and fails
  // with "table output failed" and the writer's error (as Render) when a
  // write or that flush fails; the stream then draws nothing more, and every
  // later Append and Close gives the same failure until Close ends it.
  Status Start();
  // Draws the footer (Footer may be called while streaming), the bottom
  // border and a caption at spots 4 to 6, and ends the stream. Fails with
  // "stream not started; call Start first", "renderer close failed" or the
  // stream's write failure.
  Status Close();

  // How wide the last Render (or a stream's Start) drew the table, and
  // whether that is wider than its fit width (Config::Fit): when even the
  // floor (borders, separators, fixed widths, each other column's padding
  // and a character or two) is wider, the table is drawn at the floor.
  //   t.Render(); if (t.LastWidth().OverLimit) ...
  DrawnWidth LastWidth() const noexcept;
  // Everything the trace logger wrote (only while Config::Debug is set).
  const std::string& Trace() const noexcept;
  // The settings in force: the defaults, or the last WithConfig laid over them.
  const Config& GetConfig() const noexcept;

 private:
  friend struct TableInternals;
  template <class T, class F, class S>
  friend TableOption WithStringer(F fn);

  // What Append does with a row: keep it (after taking the header from it),
  // stream it, or refuse it after Close.
  enum class Intake { Rows, AutoHeader, Stream, Closed };
  Intake intake();
  Table& applyOptions(std::span<TableOption> options);
  bool beginHeader();
  void setHeader(std::expected<CellLine, Error>&& cells);
  bool beginFooter();
  void setFooter(std::expected<CellLine, Error>&& cells);
  Status appendRow(std::expected<CellLine, Error>&& cells);
  Status streamRow(std::expected<CellLine, Error>&& cells);
  static Status appendAfterClose();
  detail::ConvertContext convertContext() const;
  void setStringer(std::shared_ptr<const Stringer> stringer);
  // The state, made afresh for a table moved from.
  TableState& self() const;

  mutable std::unique_ptr<TableState> state_;
};

// A table writing to writer, with the options applied in order.
template <class... Opts>
requires(std::convertible_to<Opts, TableOption>&&...) Table
    NewTable(WriterPtr writer, Opts&&... opts) {
  Table t(std::move(writer));
  t.Options(std::forward<Opts>(opts)...);
  return t;
}

// A table on a stream the caller keeps alive for the table's lifetime.
Table NewWriter(std::ostream& out);
// A table on the caller's writer.
Table NewWriter(WriterPtr writer);

template <class T, class F, class S>
TableOption WithStringer(F fn) {
  auto made = S::template Make<T>(std::move(fn));
  std::shared_ptr<const S> stringer;
  if constexpr (std::is_convertible_v<decltype(made), std::shared_ptr<const S>>) {
    stringer = std::move(made);
  } else {
    stringer = std::make_shared<const S>(std::move(made));
  }
  return [stringer = std::move(stringer)](Table& t) { t.setStringer(stringer); };
}

}  // namespace valquin::table
