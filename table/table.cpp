#include <algorithm>
#include <memory>
#include <string>
#include <thread>
#include <utility>

#include "renderer/blueprint.hpp"
#include "table/settings_internal.hpp"
#include "table/table_core.hpp"
#include "table/table_internal.hpp"
#include "width/width.hpp"

namespace valquin::table {

Table::Table(WriterPtr writer) : writer_(std::move(writer)), config_(defaultConfig()) {
  renderer_ = renderer::NewBlueprint();
}

// A table that owns an open stream finishes it, as an object that owns
// output should: the footer and the bottom border are drawn; a failure then
// has nobody left to report to.
Table::~Table() {
  if (!stream_) return;
  try {
    (void)Close();
  } catch (...) {  // NOLINT(bugprone-empty-catch): a destructor must not throw
  }
}

Table& Table::operator=(Table&& other) noexcept {
  if (this == &other) return *this;
  // Ends this table's life as the destructor does (its stream drawn to the
  // end), then takes the other's members; Table holds no const or
  // reference member, so the storage can be reused.
  std::destroy_at(this);
  std::construct_at(this, std::move(other));
  return *this;
}

Table NewWriter(std::ostream& out) { return NewTable(std::make_shared<OstreamWriter>(out)); }
Table NewWriter(WriterPtr writer) { return NewTable(std::move(writer)); }

Table& Table::applyOptions(std::span<TableOption> options) {
  if (!logger_) logger_ = Logger::New("table");
  // Quiet while the options run: a renderer installed by one must not trace
  // before the table's Debug setting is known.
  logger_->Enable(false);
  if (renderer_) renderer_->Logger(logger_);
  for (auto& option : options) {
    if (option) option(*this);
  }
  logger_->Enable(config_.Debug);
  if (logger_->Enabled()) {
    logger_->Debug("options applied: " + std::to_string(options.size()) + "; width " +
                   width::Debugging().Text() + "; cpus " +
                   std::to_string(std::thread::hardware_concurrency()) + "; compiler " __VERSION__);
  }
  // Again, for a renderer that an option installed.
  if (renderer_) renderer_->Logger(logger_);
  return *this;
}

TableOption WithConfig(Config cfg) {
  return [cfg = std::move(cfg)](Table& t) { t.config_ = mergeConfig(defaultConfig(), cfg); };
}

TableOption WithRenderer(RendererPtr renderer) {
  return [renderer = std::move(renderer)](Table& t) {
    t.renderer_ = renderer;
    if (t.renderer_ && t.logger_) t.renderer_->Logger(t.logger_);
  };
}

TableOption WithCounters(std::vector<std::shared_ptr<Counter>> counters) {
  return [counters = std::move(counters)](Table& t) { t.counters_ = counters; };
}

const std::string& Table::Trace() const noexcept {
  static const std::string kNone;
  return logger_ ? logger_->Buffer() : kNone;
}

void Table::ensureInitialized() {
  if (!renderer_) {
    renderer_ = renderer::NewBlueprint();
    if (logger_) renderer_->Logger(logger_);
  }
}

bool Table::beginHeader() {
  ensureInitialized();
  if (config_.Behavior.Header.Hide.Enabled()) return false;
  // A header is formatted unless the caller has said otherwise.
  if (config_.Header.Formatting.AutoFormat == State::Unset)
    config_.Header.Formatting.AutoFormat = State::On;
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
CellLines Table::prepareSection(std::expected<CellLine, Error> cells, const CellConfig& cfg,
                                std::string_view name, CellLine& kept) const {
  kept.clear();
  if (!cells) {
    if (logger_->Enabled())
      logger_->Warn(std::string(name) + " conversion failed: " + cells.error().What());
    return {};
  }
  applyFilters(*cells, cfg);
  kept = *cells;
  return prepareContent(*cells, cfg);
}

void Table::setHeader(std::expected<CellLine, Error> cells) {
  headers_ = prepareSection(std::move(cells), config_.Header, "header", headerCells_);
}

bool Table::beginFooter() {
  ensureInitialized();
  return !config_.Behavior.Footer.Hide.Enabled();
}

void Table::setFooter(std::expected<CellLine, Error> cells) {
  if (streamNumCols_ >= 0) {
    footers_ = streamFooter(std::move(cells));
    return;
  }
  footers_ = prepareSection(std::move(cells), config_.Footer, "footer", footerCells_);
}

bool Table::wantsAutoHeader() const {
  return config_.Behavior.Structs.AutoHeader.Enabled() && headers_.empty() && rows_.empty();
}

Status Table::appendRow(std::expected<CellLine, Error> cells) {
  if (!cells) return std::unexpected(std::move(cells.error()));
  applyFilters(*cells, config_.Row);
  if (!rows_.add(*cells)) return Fail(std::string(kRowTooLarge));
  return {};
}

bool blankLine(const Table& t, LineTexts line) {
  for (std::size_t j = 0; j < line.size(); ++j) {
    const std::string_view text = TableInternals::trim(t, line[j]);
    if (text.empty()) continue;
    // Escape sequences show nothing: white space around them is blank.
    if (text.find('\x1b') == std::string_view::npos ||
        !TableInternals::trim(t, width::Filter().ReplaceAll(text)).empty())
      return false;
  }
  return true;
}

std::string Table::Trimmer(std::string_view s) const {
  return std::string(TableInternals::trim(*this, s));
}

Mapper<int, Align> Table::buildAligns(const CellConfig& cfg) const {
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

Mapper<int, Padding> Table::buildPadding(const Padding& global,
                                         const std::vector<Padding>& perColumn) const {
  Mapper<int, Padding> out;
  const int n = getNumColsToUse();
  out.Reserve(static_cast<std::size_t>(std::max(n, 0)));
  for (int i = 0; i < n; ++i) {
    out.Set(i, paddingOf(global, perColumn, i));
  }
  return out;
}

int Table::maxColumns() const {
  std::size_t n = headers_.empty() ? 0 : headers_.front().size();
  for (std::size_t r = 0; r < rows_.size(); ++r) n = std::max(n, rows_.cellCount(r));
  if (!footers_.empty()) n = std::max(n, footers_.front().size());
  return static_cast<int>(n);
}

int Table::getNumColsToUse() const {
  if (streamNumCols_ >= 0) return streamNumCols_;
  return isBatchRenderNumColsSet_ ? batchRenderNumCols_ : maxColumns();
}

}  // namespace valquin::table
