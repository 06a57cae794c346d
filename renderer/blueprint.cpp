// The Blueprint's life: its settings and styles, the writer, and the
// drawing calls handed on to the content lines (content_line.cpp), rules
// (rule.cpp) and the footer's bottom padding line (footer_padding.cpp).

#include "renderer/blueprint.hpp"

#include <utility>

namespace valquin::renderer {

using table::Formatting;

Blueprint::Blueprint(table::Rendition config)
    : config_(std::move(config)), logger_(table::Logger::New("blueprint")) {
  // Drawing needs a glyph set; one made without any draws with the default.
  if (!config_.Symbols) config_.Symbols = table::NewSymbols(2);
  takeStyles();
}

void Blueprint::UseStyles(bool on) {
  styles_ = on;
  takeStyles();
}

void Blueprint::takeStyles() {
  color_ = styles_ ? config_.BorderStyle.Sequence() : std::string();
  mergedColor_ =
      styles_ && !config_.MergedBorderStyle.Empty() ? config_.MergedBorderStyle.Sequence() : color_;
  column_.clear();
  table::AppendStyled(column_, color_, config_.Symbols->Column());
}

table::Status Blueprint::Start(table::WriterPtr writer) {
  w_ = std::move(writer);
  if (logger_->Enabled()) logger_->Debug("start");
  return {};
}

table::Status Blueprint::Close() {
  if (logger_->Enabled()) logger_->Debug("close");
  return {};
}

table::Rendition Blueprint::Config() const { return config_; }

void Blueprint::Logger(table::LoggerPtr logger) {
  if (logger) logger_ = logger->Named("blueprint");
}

void Blueprint::Header(const std::vector<std::vector<std::string>>&, const Formatting& fm) {
  renderLine(fm);
}
void Blueprint::Row(const std::vector<std::string>&, const Formatting& fm) { renderLine(fm); }
void Blueprint::Footer(const std::vector<std::vector<std::string>>&, const Formatting& fm) {
  renderLine(fm);
}

void Blueprint::write() {
  if (w_) (void)w_->Write(line_);
}

}  // namespace valquin::renderer
