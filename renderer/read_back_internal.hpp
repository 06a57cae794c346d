#pragma once
// For the tests of the renderers that lay themselves out: a table drawn in
// batch or as a stream, the model the render driver hands a renderer, what
// each format must show of that model, and the format read back by a real
// parser (cmark-gfm for Markdown, html5lib for HTML, Python's csv module).

#include <gtest/gtest.h>
#include <unistd.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "table/table.hpp"
#include "testing/process.hpp"
#include "width/escape.hpp"

namespace valquin::renderer::testing {

using Texts = std::vector<std::string>;
using Grid = std::vector<Texts>;

// A table to draw. An empty header or footer: none.
struct Spec {
  Texts header;
  std::vector<Texts> rows;
  Texts footer;
  table::Caption caption;
  table::Config config;
};

// The table drawn by renderer into a text: in one Render, or as a stream
// (header before Start, the first row as Start's sample, the footer before
// Close).
inline std::string draw(const Spec& s, const table::RendererPtr& renderer, bool stream = false) {
  auto out = std::make_shared<table::StringWriter>();
  table::Config cfg = s.config;
  cfg.Stream.Enable = stream;
  table::Table t = table::NewTable(out, table::WithConfig(cfg), table::WithRenderer(renderer));
  if (!s.header.empty()) t.Header(s.header);
  t.Caption(s.caption);
  std::size_t r = 0;
  if (stream) {
    if (!s.rows.empty()) {
      EXPECT_TRUE(t.Append(s.rows[r++]));
    }
    EXPECT_TRUE(t.Start());
  }
  for (; r < s.rows.size(); ++r) EXPECT_TRUE(t.Append(s.rows[r]));
  if (!s.footer.empty()) t.Footer(s.footer);
  if (stream) {
    EXPECT_TRUE(t.Close());
  } else {
    EXPECT_TRUE(t.Render());
  }
  return out->String();
}

// One cell as the driver hands it over.
struct ModelCell {
  std::string text;
  table::MergeState merge;
};
// One content line.
struct ModelLine {
  table::Position position = table::Position::Row;
  std::vector<ModelCell> cells;  // the columns drawn (AutoHide's hidden ones left out)
};
// What a renderer that lays itself out is given.
struct Model {
  std::vector<ModelLine> lines;
  Texts bodyAligns;  // of the columns drawn
  std::optional<table::Caption> caption;
  bool hasHeader() const { return !lines.empty() && lines[0].position == table::Position::Header; }
};

// Records the model, as a renderer that lays itself out receives it, with
// header and footer texts display-formatted or not (Renderer::DisplayFormat).
class ModelRenderer final : public table::Renderer {
 public:
  explicit ModelRenderer(bool displayFormat = true) : displayFormat_(displayFormat) {}
  table::Status Close() override { return {}; }
  table::Rendition Config() const override { return {}; }
  void Footer(const std::vector<Texts>&, const table::Formatting& fm) override { keep(fm); }
  void Header(const std::vector<Texts>&, const table::Formatting& fm) override { keep(fm); }
  void Line(const table::Formatting&) override {}
  void Logger(table::LoggerPtr) override {}
  void Row(const Texts&, const table::Formatting& fm) override { keep(fm); }
  table::Status Start(table::WriterPtr) override { return {}; }
  bool Columns() const noexcept override { return false; }
  bool DisplayFormat() const noexcept override { return displayFormat_; }
  void Caption(const table::Caption& c) override { model.caption = c; }

  Model model;

 private:
  bool displayFormat_;
  void keep(const table::Formatting& fm) {
    ModelLine line{fm.Row.Position, {}};
    const bool first = model.lines.empty();
    for (const auto& [j, c] : fm.Row.Current) {
      if (fm.NormalizedWidths.Get(j) <= 0) continue;
      line.cells.push_back({c.Data, c.Merge});
      if (first) model.bodyAligns.push_back(fm.BodyAligns.Get(j));
    }
    model.lines.push_back(std::move(line));
  }
};

// What a renderer like the one given receives for s.
inline Model modelOf(const Spec& s, const table::Renderer& like) {
  auto recorder = std::make_shared<ModelRenderer>(like.DisplayFormat());
  (void)draw(s, recorder);
  return recorder->model;
}

// A text as every such renderer writes it: without escape sequences.
inline std::string visible(std::string_view text) {
  static const width::EscapePattern kPattern = width::Filter();
  return kPattern.ReplaceAll(text);
}

inline std::string trimmed(std::string_view text) {
  const std::size_t b = text.find_first_not_of(" \t\r\n");
  if (b == std::string_view::npos) return {};
  return std::string(text.substr(b, text.find_last_not_of(" \t\r\n") - b + 1));
}

inline bool coveredAbove(const table::MergeState& m) {
  return (m.Vertical.Present && !m.Vertical.Start) ||
         (m.Hierarchical.Present && !m.Hierarchical.Start);
}
inline bool coveredLeft(const table::MergeState& m) {
  return m.Horizontal.Present && !m.Horizontal.Start;
}

// The model's texts with each merged block's text in every cell it covers,
// as a CSV writes them: a line without a column drawn is no record.
inline Grid filledGrid(const Model& m) {
  Grid grid;
  std::optional<std::size_t> above;  // the last body row
  for (const ModelLine& line : m.lines) {
    Texts row;
    std::size_t start = 0;
    for (std::size_t j = 0; j < line.cells.size(); ++j) {
      const ModelCell& c = line.cells[j];
      if (line.position == table::Position::Row && coveredAbove(c.merge) && above) {
        row.push_back(grid[*above][j]);
      } else if (coveredLeft(c.merge)) {
        row.push_back(row[start]);
      } else {
        row.push_back(visible(c.text));
      }
      if (c.merge.Horizontal.Present && c.merge.Horizontal.Start) start = j;
    }
    if (line.position == table::Position::Row) above = grid.size();
    grid.push_back(std::move(row));
  }
  std::erase_if(grid, [](const Texts& row) { return row.empty(); });
  return grid;
}

// The model as an HTML grid shows it with spans spread out: a block's text
// in every slot it covers. A cell that starts a horizontal block spans no
// rows, and one covered from above spans no columns: the slots they would
// take are empty.
inline Grid spannedGrid(const Model& m) {
  Grid grid;
  std::optional<std::size_t> above;      // the last body row
  std::vector<const ModelCell*> owners;  // per column: the cell whose block runs down
  for (const ModelLine& line : m.lines) {
    Texts row;
    const bool body = line.position == table::Position::Row;
    owners.resize(line.cells.size(), nullptr);
    std::size_t start = 0;
    for (std::size_t j = 0; j < line.cells.size(); ++j) {
      const ModelCell& c = line.cells[j];
      if (body && coveredAbove(c.merge) && above) {
        const ModelCell* owner = owners[j];
        const bool spansColumns = owner != nullptr && owner->merge.Horizontal.Present &&
                                  owner->merge.Horizontal.Start && owner->merge.Horizontal.Span > 1;
        row.push_back(spansColumns || owner == nullptr ? std::string() : grid[*above][j]);
      } else if (coveredLeft(c.merge)) {
        const bool startCovered = coveredAbove(line.cells[start].merge) && body;
        row.push_back(startCovered ? std::string() : row[start]);
      } else {
        row.push_back(visible(c.text));
      }
      if (body && !coveredAbove(c.merge)) owners[j] = &c;
      if (c.merge.Horizontal.Present && c.merge.Horizontal.Start) start = j;
    }
    if (body) above = grid.size();
    grid.push_back(std::move(row));
  }
  return grid;
}

// The model as a Markdown table shows it: a block's text once, trimmed.
inline Grid markdownGrid(const Model& m) {
  Grid grid;
  if (!m.hasHeader()) grid.emplace_back(m.bodyAligns.size());
  for (const ModelLine& line : m.lines) {
    Texts& row = grid.emplace_back();
    for (const ModelCell& c : line.cells)
      row.push_back(coveredAbove(c.merge) || coveredLeft(c.merge) ? std::string()
                                                                  : trimmed(visible(c.text)));
  }
  return grid;
}

// Why a format cannot be read back here, or "" when it can.
inline std::string missingTool(std::string_view kind) {
  if (access("/usr/bin/python3", X_OK) != 0) return "no /usr/bin/python3";
  if (kind == "markdown" && access("/usr/bin/cmark-gfm", X_OK) != 0)
    return "no /usr/bin/cmark-gfm (Debian package cmark-gfm)";
  if (kind == "html") {
    static const bool kHtml5lib =
        valquin::testing::runChild({"/usr/bin/python3", "-c", "import html5lib"}).status == 0;
    if (!kHtml5lib) return "no html5lib for /usr/bin/python3 (Debian package python3-html5lib)";
  }
  return {};
}

// Each document read back by the parser of kind ("markdown", "html", "csv";
// csv takes delimiter), one JSON result each; an empty list after a failure.
inline std::vector<nlohmann::json> readBack(std::string_view kind,
                                            const std::vector<std::string>& documents,
                                            char delimiter = ',') {
  valquin::testing::TempDir dir;
  std::vector<std::string> argv = {
      "/usr/bin/python3", valquin::testing::sourceDir() + "/renderer/testdata/read_back.py",
      std::string(kind)};
  if (kind == "csv")
    argv.emplace_back(delimiter == '\t' ? std::string("tab") : std::string(1, delimiter));
  for (std::size_t i = 0; i < documents.size(); ++i) {
    const std::string name = "doc" + std::to_string(i);
    std::string path = dir.write(name, documents[i]);
    if (kind == "markdown") {
      const auto xml =
          valquin::testing::runChild({"/usr/bin/cmark-gfm", "-e", "table", "-t", "xml", path});
      if (xml.status != 0) {
        ADD_FAILURE() << "cmark-gfm: " << xml.err;
        return {};
      }
      path = dir.write(name + ".xml", xml.out);
    }
    argv.push_back(path);
  }
  const auto result = valquin::testing::runChild(argv);
  if (result.status != 0) {
    ADD_FAILURE() << "read_back.py " << kind << ": " << result.err;
    return {};
  }
  nlohmann::json all = nlohmann::json::parse(result.out);
  return {all.begin(), all.end()};
}

inline Grid gridOf(const nlohmann::json& rows) {
  Grid grid;
  for (const auto& row : rows) {
    Texts& texts = grid.emplace_back();
    for (const auto& cell : row) texts.push_back(cell.get<std::string>());
  }
  return grid;
}

}  // namespace valquin::renderer::testing
