#include <algorithm>
#include <memory>
#include <string>
#include <thread>
#include <utility>

#include "renderer/blueprint.hpp"
#include "table/settings_internal.hpp"
#include "table/table_core.hpp"
#include "table/table_internal.hpp"
#include "width/east_asian.hpp"
#include "width/escape.hpp"
#include "width/width.hpp"

namespace valquin::table {

TableState::TableState(WriterPtr w)
    : writer(std::move(w)), renderer(renderer::NewBlueprint()), config(defaultConfig()) {}

Table::Table(WriterPtr writer) : state_(std::make_unique<TableState>(std::move(writer))) {}

Table::Table(Table&& other) noexcept : state_(std::move(other.state_)) {}

// A table that owns an open stream finishes it, as an object that owns
// output should: the footer and the bottom border are drawn; a failure then
// has nobody left to report to.
Table::~Table() {
  if (!state_ || !state_->stream) return;
  try {
    (void)state_->close();
  } catch (...) {  // NOLINT(bugprone-empty-catch): a destructor must not throw
  }
}

Table& Table::operator=(Table&& other) noexcept {
  if (this == &other) return *this;
  // Ends this table's life as the destructor does (its stream drawn to the
  // end), then takes the other's state.
  Table dropped(std::move(*this));
  state_ = std::move(other.state_);
  return *this;
}

TableState& Table::self() const {
  // A table moved from has no state until it is used again: then it is a
  // new table that writes nowhere.
  if (!state_) state_ = std::make_unique<TableState>(std::make_shared<NullWriter>());
  return *state_;
}

Table NewWriter(std::ostream& out) { return NewTable(std::make_shared<OstreamWriter>(out)); }
Table NewWriter(WriterPtr writer) { return NewTable(std::move(writer)); }

Table& Table::applyOptions(std::span<TableOption> options) {
  TableState& t = self();
  LoggerPtr& logger = t.logger;
  RendererPtr& renderer = t.renderer;
  if (!logger) logger = Logger::New("table");
  // Quiet while the options run: a renderer installed by one must not trace
  // before the table's Debug setting is known.
  logger->Enable(false);
  if (renderer) renderer->Logger(logger);
  for (auto& option : options) {
    if (option) option(*this);
  }
  logger->Enable(t.config.Debug);
  if (logger->Enabled()) {
    logger->Debug("options applied: " + std::to_string(options.size()) + "; width " +
                  width::Debugging().Text() + "; cpus " +
                  std::to_string(std::thread::hardware_concurrency()) + "; compiler " __VERSION__);
  }
  // Again, for a renderer that an option installed.
  if (renderer) renderer->Logger(logger);
  return *this;
}

TableOption WithConfig(Config cfg) {
  return [cfg = std::move(cfg)](Table& t) {
    TableInternals::state(t).config = mergeConfig(defaultConfig(), cfg);
  };
}

TableOption WithRenderer(RendererPtr renderer) {
  return [renderer = std::move(renderer)](Table& table) {
    TableState& t = TableInternals::state(table);
    t.renderer = renderer;
    if (t.renderer && t.logger) t.renderer->Logger(t.logger);
  };
}

TableOption WithCounters(std::vector<std::shared_ptr<Counter>> counters) {
  return
      [counters = std::move(counters)](Table& t) { TableInternals::state(t).counters = counters; };
}

DrawnWidth Table::LastWidth() const noexcept { return self().drawn; }

const std::string& Table::Trace() const noexcept {
  static const std::string kNone;
  const TableState& t = self();
  return t.logger ? t.logger->Buffer() : kNone;
}

const Config& Table::GetConfig() const noexcept { return self().config; }

void Table::Caption(::valquin::table::Caption caption) { self().caption = std::move(caption); }

detail::ConvertContext Table::convertContext() const { return self().convertContext(); }

void Table::setStringer(std::shared_ptr<const Stringer> stringer) {
  self().stringer = std::move(stringer);
}

Table::Intake Table::intake() {
  TableState& t = self();
  t.ensureInitialized();
  if (t.stream) return Intake::Stream;
  if (t.streamClosed && t.config.Stream.Enable) return Intake::Closed;
  return t.wantsAutoHeader() ? Intake::AutoHeader : Intake::Rows;
}

bool Table::beginHeader() { return self().beginHeader(); }
void Table::setHeader(std::expected<CellLine, Error>&& cells) {
  self().setHeader(std::move(cells));
}
bool Table::beginFooter() { return self().beginFooter(); }
void Table::setFooter(std::expected<CellLine, Error>&& cells) {
  self().setFooter(std::move(cells));
}
Status Table::appendRow(std::expected<CellLine, Error>&& cells) {
  return self().appendRow(std::move(cells));
}
Status Table::streamRow(std::expected<CellLine, Error>&& cells) {
  return self().streamRow(std::move(cells));
}
Status Table::Render() { return self().render(); }
Status Table::Start() { return self().start(); }
Status Table::Close() { return self().close(); }

void TableState::ensureInitialized() {
  if (!renderer) {
    renderer = renderer::NewBlueprint();
    if (logger) renderer->Logger(logger);
  }
}

bool TableState::beginHeader() {
  ensureInitialized();
  if (config.Behavior.Header.Hide.Enabled()) return false;
  // A header is formatted unless the caller has said otherwise.
  if (config.Header.Formatting.AutoFormat == State::Unset)
    config.Header.Formatting.AutoFormat = State::On;
  return true;
}

// The section's filters, as the last step of conversion.
void applyFilters(CellLine& cells, const CellConfig& cfg) {
  if (cfg.Filter.Global) cells = cfg.Filter.Global(std::move(cells));
  const auto& perColumn = cfg.Filter.PerColumn;
  const std::size_t n = std::min(perColumn.size(), cells.size());
  for (std::size_t i = 0; i < n; ++i) {
    if (perColumn[i]) cells[i] = perColumn[i](std::move(cells[i]));
  }
}

// A header or footer: filtered (kept so) and prepared into visual lines with
// the section's settings of this moment; nothing when the conversion failed.
CellLines TableState::prepareSection(std::expected<CellLine, Error> cells, const CellConfig& cfg,
                                     std::string_view name, CellLine& kept) const {
  kept.clear();
  if (!cells) {
    if (logger->Enabled())
      logger->Warn(std::string(name) + " conversion failed: " + cells.error().What());
    return {};
  }
  applyFilters(*cells, cfg);
  kept = *cells;
  return prepareContent(*cells, cfg);
}

void TableState::setHeader(std::expected<CellLine, Error>&& cells) {
  headers = prepareSection(std::move(cells), config.Header, "header", headerCells);
}

bool TableState::beginFooter() {
  ensureInitialized();
  return !config.Behavior.Footer.Hide.Enabled();
}

void TableState::setFooter(std::expected<CellLine, Error>&& cells) {
  if (streamNumCols >= 0) {
    footers = streamFooter(std::move(cells));
    return;
  }
  footers = prepareSection(std::move(cells), config.Footer, "footer", footerCells);
}

bool TableState::wantsAutoHeader() const {
  return config.Behavior.Structs.AutoHeader.Enabled() && headers.empty() && rows.empty();
}

Status TableState::appendRow(std::expected<CellLine, Error>&& cells) {
  if (!cells) return std::unexpected(std::move(cells.error()));
  applyFilters(*cells, config.Row);
  if (!rows.add(*cells)) return Fail(std::string(kRowTooLarge));
  return {};
}

bool blankLine(const TableState& t, LineTexts line) {
  for (std::size_t j = 0; j < line.size(); ++j) {
    const std::string_view text = t.trim(line[j]);
    if (text.empty()) continue;
    // Escape sequences show nothing: white space around them is blank.
    if (text.find('\x1b') == std::string_view::npos ||
        !t.trim(width::Filter().ReplaceAll(text)).empty())
      return false;
  }
  return true;
}

std::string TableState::Trimmer(std::string_view s) const { return std::string(trim(s)); }

Mapper<int, Align> TableState::buildAligns(const CellConfig& cfg) const {
  const Align& section =
      !cfg.Formatting.Alignment.empty() ? cfg.Formatting.Alignment : cfg.Alignment.Global;
  const auto& perColumn = !cfg.ColumnAligns.empty() ? cfg.ColumnAligns : cfg.Alignment.PerColumn;
  Mapper<int, Align> out;
  const int n = getNumColsToUse();
  out.Reserve(static_cast<std::size_t>(std::max(n, 0)));
  for (int i = 0; i < n; ++i) {
    const auto idx = static_cast<std::size_t>(i);
    out.Set(i, idx < perColumn.size() && !perColumn[idx].empty() ? perColumn[idx] : section);
  }
  return out;
}

Mapper<int, Padding> TableState::buildPadding(const Padding& global,
                                              const std::vector<Padding>& perColumn) const {
  Mapper<int, Padding> out;
  const int n = getNumColsToUse();
  out.Reserve(static_cast<std::size_t>(std::max(n, 0)));
  for (int i = 0; i < n; ++i) {
    out.Set(i, paddingOf(global, perColumn, i));
  }
  return out;
}

int TableState::maxColumns() const {
  std::size_t n = headers.empty() ? 0 : headers.front().size();
  n = std::max(n, rows.widest());
  if (!footers.empty()) n = std::max(n, footers.front().size());
  return static_cast<int>(n);
}

int TableState::getNumColsToUse() const {
  if (streamNumCols >= 0) return streamNumCols;
  return isBatchRenderNumColsSet ? batchRenderNumCols : maxColumns();
}

}  // namespace valquin::table
