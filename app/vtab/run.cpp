/*
 * Runs vtab: parses the command line, then draws each input file as one table through the one
 * OutputWriter. Each file's format comes from --from, else its extension, else its first
 * significant byte, and a Records wrapper hides whether CSV or JSON is being read. Drawing appends
 * records to a table while collecting the column count and which columns are numeric. It then sets
 * the header, alignment and colour, and either renders the whole batch or starts a stream and
 * appends the remaining rows one by one. Output failures stay on the writer and become the exit
 * status at the end of Run.
 */
#include "app/vtab/run.hpp"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "app/vtab/input.hpp"
#include "renderer/blueprint.hpp"
#include "renderer/csv.hpp"
#include "renderer/html.hpp"
#include "renderer/markdown.hpp"
#include "table/table.hpp"
#include "width/cluster.hpp"

namespace valquin::vtab {
namespace {

namespace tbl = ::valquin::table;

// A reader of either kind, one record at a time.
class Records {
 public:
  // Keeps the source only so that Idle can ask whether read bytes remain unconsumed.
  explicit Records(ByteSource& in) : in_(in) {}
  virtual ~Records() = default;
  // Whether every byte read so far is consumed: the next record waits on the input.
  bool Idle() const { return in_.Available().empty(); }
  // The next record: true, false at the end, or the bad record's error.
  virtual std::expected<bool, InputError> Next(Record& out) = 0;
  // JSON: the columns its keys named so far; CSV: none (its header is its first record).
  virtual const std::vector<std::string>* Keys() const { return nullptr; }

 private:
  ByteSource& in_;
};

class CsvRecords final : public Records {
 public:
  CsvRecords(ByteSource& in, char delimiter) : Records(in), reader_(in, delimiter) {}
  std::expected<bool, InputError> Next(Record& out) override { return reader_.Next(out); }

 private:
  CsvReader reader_;
};

class JsonRecords final : public Records {
 public:
  explicit JsonRecords(ByteSource& in) : Records(in), reader_(in) {}
  std::expected<bool, InputError> Next(Record& out) override { return reader_.Next(out); }
  const std::vector<std::string>* Keys() const override { return &reader_.Columns(); }

 private:
  JsonReader reader_;
};

// A dot followed later by '/' belongs to a directory name, as in "v1.2/data", so it names no
// format; the extension is lowercased first, so "DATA.CSV" is CSV.
InputFormat byExtension(const std::string& path) {
  const auto dot = path.rfind('.');
  if (dot == std::string::npos || path.find('/', dot) != std::string::npos) {
    return InputFormat::Sniff;
  }
  std::string ext = path.substr(dot + 1);
  std::transform(ext.begin(), ext.end(), ext.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  if (ext == "csv") return InputFormat::Csv;
  if (ext == "tsv" || ext == "tab") return InputFormat::Tsv;
  if (ext == "json" || ext == "jsonl" || ext == "ndjson") return InputFormat::Json;
  return InputFormat::Sniff;
}

// What each column holds, as far as the records seen tell.
struct ColumnKinds {
  // Per column: no cell has stopped it being numeric, and one is a number.
  std::vector<char> open, sawNumber;

  // New columns start open with no number seen, so a column that first appears in a later record
  // is judged only from that record on.
  void See(const std::vector<std::string>& cells) {
    if (open.size() < cells.size()) {
      open.resize(cells.size(), 1);
      sawNumber.resize(cells.size(), 0);
    }
    for (std::size_t c = 0; c < cells.size(); ++c) {
      // A closed column stays closed, and placeholders neither open nor close one: the cells "1",
      // "N/A", "2.5" keep a column numeric, and a later "x" closes it for good.
      if (!open[c] || IsPlaceholder(cells[c])) continue;
      if (IsNumber(cells[c])) {
        sawNumber[c] = 1;
      } else {
        open[c] = 0;
      }
    }
  }
  // A column holding only placeholders is not numeric, since no number was seen in it.
  bool Numeric(std::size_t c) const { return c < open.size() && open[c] && sawNumber[c]; }
};

// One input drawn as one table.
class Drawing {
 public:
  Drawing(const Options& o, std::shared_ptr<OutputWriter> out, std::string name)
      : o_(o), out_(std::move(out)), name_(std::move(name)) {}

  // The whole input, batch or stream; false when anything failed (reported on err).
  bool Draw(Records& records, bool& drewSomething, std::ostream& err);

 private:
  // The outputs that always show a header row, even under --no-header.
  bool textual() const {
    return o_.to == OutputFormat::Text || o_.to == OutputFormat::Markdown ||
           o_.to == OutputFormat::Html;
  }
  tbl::RendererPtr renderer() const;
  tbl::Config config(bool final) const;
  // The column names for n columns.
  std::vector<std::string> names(std::size_t n, const Records& records) const;
  // Resolves --align against the names; false (reported) for a column no name or index gives.
  bool resolveAligns(const std::vector<std::string>& names, std::ostream& err);
  // Every message about this input: "vtab: NAME[:LINE]: MESSAGE".
  void report(std::ostream& err, const InputError& e) const {
    err << "vtab: " << name_;
    if (e.line > 0) err << ':' << e.line;
    err << ": " << e.message << '\n';
  }
  // The table's start: the blank line after an earlier table.
  void beginOutput(bool& drewSomething) {
    if (drewSomething) (void)out_->Write("\n");
    drewSomething = true;
  }

  const Options& o_;
  std::shared_ptr<OutputWriter> out_;
  std::string name_;
  std::vector<std::string> header_;  // the CSV header record
  bool haveHeader_ = false;
  std::size_t columns_ = 0;  // the widest record
  ColumnKinds kinds_;
  std::vector<tbl::Align> aligns_;  // --align, by column
};

tbl::RendererPtr Drawing::renderer() const {
  switch (o_.to) {
    case OutputFormat::Markdown:
      return renderer::NewMarkdown();
    case OutputFormat::Html:
      return renderer::NewHTML();
    case OutputFormat::Csv:
      return renderer::NewCSV(',');
    case OutputFormat::Tsv:
      return renderer::NewCSV('\t');
    case OutputFormat::Text:
      break;
  }
  tbl::Rendition look;
  // An unknown style name falls back to the light set, although ParseCommandLine has already
  // refused such names.
  look.Symbols = tbl::NewSymbols(tbl::SymbolsStyle(o_.style).value_or(tbl::kSymbolsLight));
  return renderer::NewBlueprint(look);
}

// config(false) is the setup used while records are appended; config(true) adds per-column
// alignment and the negative-number styler, which need the column count and kinds known only after
// the batch or sample.
tbl::Config Drawing::config(bool final) const {
  tbl::Config cfg;
  // Headers as the input names them, cells as they are: no trimming.
  cfg.Header.Formatting.AutoFormat = tbl::State::Off;
  cfg.Behavior.TrimSpace = tbl::State::Off;
  cfg.Behavior.TrimTab = tbl::State::Off;
  cfg.Stream.Enable = o_.stream;
  cfg.Color = o_.colour == Colour::Always  ? tbl::ColorMode::Always
              : o_.colour == Colour::Never ? tbl::ColorMode::Never
                                           : tbl::ColorMode::Auto;
  cfg.Header.Style = tbl::Bold();
  // An explicit --width turns off fitting to the terminal unless --fit asks for it; --fit or
  // --no-fit always decides.
  const bool fit = o_.fit.value_or(o_.width == 0 && tbl::IsTerminal(*out_));
  if (fit) cfg.Fit.Terminal = tbl::State::On;
  cfg.Fit.Width = o_.width;
  if (o_.merge == "vertical") cfg.Row.Merging.Mode = tbl::kMergeVertical;
  if (o_.merge == "hierarchical") cfg.Row.Merging.Mode = tbl::kMergeHierarchical;
  if (!final) return cfg;

  std::vector<char> numeric(columns_);
  for (std::size_t c = 0; c < columns_; ++c) {
    numeric[c] = kinds_.Numeric(c);
    tbl::Align a = c < aligns_.size() ? aligns_[c] : tbl::Align();
    if (!a.empty()) {
      // --align places the header too; the header of a numeric column stays centred.
      cfg.Header.Alignment.PerColumn.resize(c + 1);
      cfg.Header.Alignment.PerColumn[c] = a;
    }
    // Without --align, the cells of a numeric column go to the right.
    if (a.empty() && numeric[c]) a = tbl::Align(tbl::AlignRight);
    cfg.Row.Alignment.PerColumn.push_back(a);
  }
  // The styler holds its own copy of the numeric flags. It turns red only those cells of a numeric
  // column that are numbers starting with '-': "-3.5" is red, while "-" alone (a placeholder) and
  // "-x" are not.
  cfg.Row.Styler = [numeric = std::move(numeric)](std::int64_t, int column,
                                                  std::string_view text) -> tbl::Tint {
    const auto c = static_cast<std::size_t>(column);
    if (c < numeric.size() && numeric[c] && text.size() > 1 && text.front() == '-' &&
        IsNumber(text)) {
      return tbl::Foreground(tbl::Color::Red);
    }
    return {};
  };
  return cfg;
}

// JSON names come from its keys, CSV names from its header record, and --no-header numbers the
// columns from 1. Any column past the names gets an empty name: header a,b with a record of three
// fields gives a, b and an empty third name.
std::vector<std::string> Drawing::names(std::size_t n, const Records& records) const {
  std::vector<std::string> out;
  if (const auto* keys = records.Keys()) {
    out = *keys;
  } else if (!o_.noHeader) {
    out = header_;
  }
  if (o_.noHeader) {
    for (std::size_t c = 0; c < n; ++c) out.push_back(std::to_string(c + 1));
  }
  out.resize(std::max(out.size(), n));
  return out;
}

// Requests are resolved in order, so a later request for the same column overwrites an earlier
// one.
bool Drawing::resolveAligns(const std::vector<std::string>& names, std::ostream& err) {
  aligns_.assign(names.size(), tbl::Align());
  for (const AlignRequest& r : o_.aligns) {
    std::size_t column = names.size();
    for (std::size_t c = 0; c < names.size(); ++c) {
      if (names[c] == r.column) {
        column = c;
        break;
      }
    }
    // A name match wins over an index, so a header named "2" is taken by name. Only when no name
    // matches is a text of at most nine digits read as a 1-based index: "3" picks the third
    // column, while "0" picks none.
    if (column == names.size() && !r.column.empty() &&
        std::all_of(r.column.begin(), r.column.end(),
                    [](char ch) { return ch >= '0' && ch <= '9'; }) &&
        r.column.size() < 10) {
      const auto index = std::stoul(r.column);
      if (index >= 1 && index <= names.size()) column = index - 1;
    }
    if (column == names.size()) {
      report(err, {"--align: no column named \"" + r.column + "\""});
      return false;
    }
    aligns_[column] = r.align;
  }
  return true;
}

bool Drawing::Draw(Records& records, bool& drewSomething, std::ostream& err) {
  tbl::Table t = tbl::NewWriter(out_);
  t.Options(tbl::WithRenderer(renderer()), tbl::WithConfig(config(false)));
  if (!o_.caption.empty()) {
    t.Caption({.Text = o_.caption, .Spot = 1, .Align = tbl::Align(tbl::AlignLeft)});
  }
  // Only CSV with a header has a header record to take off the front; JSON names its columns by
  // key.
  const bool csvHeader = records.Keys() == nullptr && !o_.noHeader;
  const auto keyCount = [&] { return records.Keys() ? records.Keys()->size() : 0; };

  Record r;
  // Wraps Next so that the first CSV record becomes header_ and the caller gets the record after
  // it; an input holding only the header gives false with haveHeader_ set.
  const auto next = [&]() -> std::expected<bool, InputError> {
    auto got = records.Next(r);
    if (got && *got) {
      if (csvHeader && !haveHeader_) {
        header_ = std::move(r.cells);
        haveHeader_ = true;
        columns_ = header_.size();
        got = records.Next(r);
      }
    }
    return got;
  };

  // The batch, or a stream's sample: appended, not yet drawn.
  std::int64_t taken = 0;
  for (;;) {
    // A stream takes only --sample rows here; the rest are read after Start.
    if (o_.stream && taken >= o_.sample) break;
    auto got = next();
    if (!got) {
      report(err, got.error());
      return false;
    }
    if (!*got) break;
    // The width is the largest of the header, any record seen and the JSON keys so far, since
    // earlier JSON records lack keys that come later.
    columns_ = std::max({columns_, r.cells.size(), keyCount()});
    // Kinds are taken before Append takes the cells by move.
    kinds_.See(r.cells);
    if (auto added = t.Append(std::move(r.cells)); !added) {
      report(err, {added.error().What(), r.line});
      return false;
    }
    // Gives the moved-from vector a known empty state before the next read.
    r.cells = {};
    ++taken;
  }
  if (taken == 0 && !haveHeader_) return true;  // an empty input draws nothing

  // A CSV input holding only its header gets here with no rows and still draws that header.
  const std::vector<std::string> header = names(columns_, records);
  if (!resolveAligns(header, err)) return false;
  t.Options(tbl::WithConfig(config(true)));
  // Text, Markdown and HTML always show a header row, numbered under --no-header; CSV and TSV
  // output write one only when the input has a header.
  if (textual() || !o_.noHeader) t.Header(header);

  const auto outputFailed = [&] { return out_->Failed(); };
  beginOutput(drewSomething);
  if (!o_.stream) {
    auto drawn = t.Render();
    // A failed writer is left for Run to report once, rather than once for each table.
    if (!drawn && !outputFailed()) {
      report(err, {drawn.error().What()});
      return false;
    }
    return !outputFailed();
  }

  if (auto started = t.Start(); !started) {
    if (!outputFailed()) report(err, {started.error().What()});
    return false;
  }
  (void)out_->Flush();
  std::optional<InputError> bad;
  // The sample fixes the stream's column count. A record with more fields, or a JSON key first
  // seen after the sample, ends the stream with an error naming its line, and records with fewer
  // fields are padded with empty cells.
  const std::size_t width = columns_;
  while (!outputFailed()) {
    auto got = next();
    if (!got) {
      bad = got.error();
      break;
    }
    if (!*got) break;
    if (keyCount() > width) {
      bad = InputError{"key \"" + (*records.Keys())[width] +
                           "\" first seen after the stream's sample (a larger --sample, or no "
                           "--stream)",
                       r.line};
      break;
    }
    if (r.cells.size() > width) {
      bad = InputError{std::to_string(r.cells.size()) + " fields, more than the stream's " +
                           std::to_string(width) + " columns (a larger --sample, or no --stream)",
                       r.line};
      break;
    }
    r.cells.resize(width);
    if (auto added = t.Append(std::move(r.cells)); !added) {
      if (!outputFailed()) {
        bad = InputError{added.error().What(), r.line};
      }
      break;
    }
    r.cells = {};
    // Rows reach the reader as soon as the input pauses.
    if (records.Idle()) (void)out_->Flush();
  }
  // The table is closed even after a bad record, so that what was drawn is finished; a Close error
  // is reported only when nothing else has failed.
  if (auto closed = t.Close(); !closed && !outputFailed() && !bad) {
    report(err, {closed.error().What()});
    return false;
  }
  (void)out_->Flush();
  // The bad record is reported only after the rows drawn before it are flushed.
  if (bad) {
    report(err, *bad);
    return false;
  }
  return !outputFailed();
}

int drawAll(const Options& o, OutputWriter& out, std::ostream& err);

}  // namespace

int Run(std::span<const std::string> args, OutputWriter& out, std::ostream& err) {
  // Help, the version and style names are first collected in a string and then written through
  // out, so they share its buffer and its handling of failures.
  std::ostringstream help;
  Parsed parsed = ParseCommandLine(args, help, err);
  if (!help.str().empty()) (void)out.Write(help.str());
  int status = parsed.exit.value_or(0);
  if (!parsed.exit) status = drawAll(parsed.options, out, err);
  (void)out.Flush();
  // A failed write takes over from the drawing's status: a closed pipe ends quietly with
  // kClosedPipeStatus, and any other errno is reported once with status 1.
  if (out.Failed()) {
    if (out.ErrorNumber() == EPIPE) return kClosedPipeStatus;
    err << "vtab: " << std::strerror(out.ErrorNumber()) << '\n';
    return 1;
  }
  return status;
}

namespace {

int drawAll(const Options& o, OutputWriter& out, std::ostream& err) {
  // Only a mode named by --clusters changes the width library's setting; without the option its
  // own default stays.
  if (o.clusters == "graphemes") width::SetClusterMode(width::ClusterMode::Graphemes);
  if (o.clusters == "terminal") width::SetClusterMode(width::ClusterMode::Terminal);
  if (o.clusters == "codepoints") width::SetClusterMode(width::ClusterMode::CodePoints);

  // The table writes through a shared pointer that does not own the writer.
  std::shared_ptr<OutputWriter> sink(&out, [](OutputWriter*) {});
  std::vector<std::string> files = o.files;
  // With no file arguments, standard input is read.
  if (files.empty()) files.push_back("-");
  int status = 0;
  bool drewSomething = false;
  for (const std::string& path : files) {
    const std::string name = InputName(path);
    auto in = OpenInput(path);
    // A file that cannot be opened or sniffed is reported and skipped; the other files are still
    // drawn, and the status becomes 1.
    if (!in) {
      err << "vtab: " << name << ": " << in.error() << '\n';
      status = 1;
      continue;
    }
    ByteSource& source = **in;
    // --from wins over the extension, and the extension wins over the first byte.
    InputFormat format = o.from != InputFormat::Sniff ? o.from : byExtension(path);
    if (format == InputFormat::Sniff) {
      // FirstSignificantByte consumes nothing, so the reader still starts at the input's first
      // byte. An empty input gives 0 and is read as CSV, which yields no records.
      auto first = FirstSignificantByte(source);
      if (!first) {
        err << "vtab: " << name << ": " << first.error() << '\n';
        status = 1;
        continue;
      }
      format = *first == '[' || *first == '{' ? InputFormat::Json : InputFormat::Csv;
    }
    // Catches JSON found by extension or content, which ParseCommandLine could not see.
    if (format == InputFormat::Json && o.noHeader) {
      err << "vtab: " << name << ": --no-header: JSON records name their columns\n";
      status = 1;
      continue;
    }
    std::unique_ptr<Records> records;
    if (format == InputFormat::Json) {
      records = std::make_unique<JsonRecords>(source);
    } else {
      records = std::make_unique<CsvRecords>(source, format == InputFormat::Tsv ? '\t' : ',');
    }
    Drawing drawing(o, sink, name);
    if (!drawing.Draw(*records, drewSomething, err)) status = 1;
    // Once the output has failed, no further file is opened or read.
    if (out.Failed()) break;
  }
  return status;
}

}  // namespace

}  // namespace valquin::vtab
