// Random tables through the renderers that lay themselves out (Markdown, HTML,
// CSV), read back by the project's readers (fuzz/read_back_internal.hpp):
// every cell the reader gets is the cell's text as given, less what the
// format removes; the document has the table's shape; a stream writes what a
// batch render writes.
//
// Input: five parameter bytes, then the cells: the rest of the input up to
// the first 0x1D split into rows at 0x1E and into cells at 0x1F (the first
// row is the header, the last the footer where the bytes ask for them); what
// follows 0x1D is the caption. The cells are raw: these renderers take any
// bytes. Parameter bytes:
//   0  CSV: the delimiter (bit 7 set: bits 0-6 as a byte, else ",", tab,
//      ";", "|"); Markdown and HTML: bits 0-2 the caption's spot, 3-5 its
//      alignment
//   1  bits 0-2 body merge mode, bit 3 header merged horizontally, bit 4
//      footer merged horizontally, bit 5 the body mode given the legacy way
//      (CellFormatting::MergeMode)
//   2  bit 0 trimming off, 1 tab trimming, 2 automatic hiding, 3 header
//      formatting off, 4 footer formatting, 5 no header, 6 a footer
//   3  bits 0-2 body alignment; bit 3: per-column alignments too, from the
//      one of bits 4-6 on
//   4  bits 0-1 rows appended before a stream's Start; bit 2 the footer
//      given before Start
//
// A cell's text is what the table makes of it (trimming, header formatting but in CSV)
// with the format's removals: escape sequences, controls but tab and line
// breaks, noncharacters; each byte that is not UTF-8 becomes U+FFFD; a line
// break reads as "\n" in Markdown and HTML, and Markdown trims white space.
// A merged footer's lead text moves to the left edge, taking the empty
// cells before it into its block. A merged block shows its text once in
// Markdown, and HTML may leave some of its slots empty; a CSV repeats the
// block's text in every cell. So a cell whose left or upper neighbour in a
// merge holds the same text may read back empty (Markdown, HTML) or as that
// neighbour's text; every other cell must read back as its own text.

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/input_internal.hpp"
#include "fuzz/read_back_internal.hpp"
#include "fuzz/table_text_internal.hpp"
#include "fuzz/targets.hpp"
#include "fuzz/utf8_internal.hpp"
#include "renderer/csv.hpp"
#include "renderer/html.hpp"
#include "renderer/markdown.hpp"
#include "table/table.hpp"
#include "width/escape.hpp"

namespace valquin::fuzz {
namespace {

using table::State;
using Texts = std::vector<std::string>;
using Grid = std::vector<Texts>;

enum class Kind { Markdown, Html, Csv };

std::string_view kindName(Kind kind) {
  switch (kind) {
    case Kind::Markdown:
      return "markdown";
    case Kind::Html:
      return "html";
    case Kind::Csv:
      return "csv";
  }
  return "";
}

table::Align alignOf(int choice) {
  static constexpr std::string_view kAligns[] = {"", "left", "right", "center", "none"};
  return std::string(kAligns[choice % 5]);
}

State onOff(bool on) { return on ? State::On : State::Off; }

// The Unicode White_Space property.
bool whiteSpace(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
         c == 0x3000;
}

// The table's trimming: white space (a tab only with tab trimming), or tabs
// alone, at both ends; a byte that is not UTF-8 stops it.
std::string trimmedAsTheTable(std::string_view text, bool space, bool tab) {
  if (!space && !tab) return std::string(text);
  const auto strips = [&](const CodePoint& cp) {
    if (cp.value == '\t') return tab;
    return space && cp.value != kBadByte && whiteSpace(cp.value);
  };
  const std::vector<CodePoint> cps = CodePoints(text);
  std::size_t b = 0;
  std::size_t e = cps.size();
  while (b < e && strips(cps[b])) ++b;
  while (e > b && strips(cps[e - 1])) --e;
  if (b == e) return {};
  return std::string(text.substr(cps[b].start, cps[e - 1].start + cps[e - 1].size - cps[b].start));
}

// What every one of these formats removes (see the top of this file).
std::string cleaned(std::string_view text) {
  static const width::EscapePattern kPattern = width::Filter();
  std::string out;
  for (std::size_t i = 0; i < text.size();) {
    if (const std::size_t match = kPattern.MatchAt(text, i); match > 0) {
      i += match;
      continue;
    }
    const CodePoint cp = ReadCodePoint(text, i);
    const char32_t c = cp.value;
    if (c == kBadByte) {
      out += "\uFFFD";
    } else if (!((c < 0x20 && c != '\t' && c != '\n' && c != '\r') || (c >= 0x7F && c <= 0x9F) ||
                 (c >= 0xFDD0 && c <= 0xFDEF) || (c & 0xFFFE) == 0xFFFE)) {
      out.append(text.substr(i, cp.size));
    }
    i += cp.size;
  }
  return out;
}

// Each line break ("\r\n", "\r", "\n") as one "\n".
std::string oneBreak(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    out.push_back(text[i] == '\r' ? '\n' : text[i]);
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
  }
  return out;
}

std::string readAs(Kind kind, std::string_view prepared) {
  std::string clean = cleaned(prepared);
  switch (kind) {
    case Kind::Markdown:
      return oneBreak(trimmedAsTheTable(clean, true, true));
    case Kind::Html:
      return oneBreak(clean);
    case Kind::Csv:
      return clean;
  }
  return clean;
}

// The table to draw, and what a reader must get back.
struct Case {
  Kind kind;
  char delimiter = ',';  // as the CSV writes it
  Texts header;
  std::vector<Texts> rows;
  Texts footer;
  table::Caption caption;
  table::Config config;
  int bodyMerge = 0;
  bool headerMerge = false;
  bool footerMerge = false;
  std::size_t sample = 0;
  bool footerFirst = false;
  std::vector<bool> shown;  // per column, of the batch render
  // Per line (header, body rows, footer), per column: the text as read, and
  // as the table compares texts to merge them (escape sequences removed,
  // then trimmed).
  Grid expected;
  Grid compared;
  std::size_t bodyBegin = 0;  // the first body line of expected
  std::size_t bodyEnd = 0;
};

char delimiterOf(std::uint8_t choice) {
  if ((choice & 0x80) == 0) {
    static constexpr char kDelimiters[] = {',', '\t', ';', '|'};
    return kDelimiters[choice & 3];
  }
  return static_cast<char>(choice & 0x7F);
}

// The delimiter a CSV writes for the one it is given.
char writtenDelimiter(char given) {
  if (given == '\t') return given;
  if (given < 0x20 || given > 0x7E || given == '"') return ',';
  return given;
}

Case caseOf(Kind kind, Input data) {
  InputReader in(data);
  const std::uint8_t format = in.Byte();
  const std::uint8_t merges = in.Byte();
  const std::uint8_t behaviour = in.Byte();
  const std::uint8_t aligns = in.Byte();
  const std::uint8_t stream = in.Byte();
  std::string_view rest = in.Rest();
  std::string_view captionText;
  if (const std::size_t at = rest.find('\x1d'); at != std::string_view::npos) {
    captionText = rest.substr(at + 1);
    rest = rest.substr(0, at);
  }
  const Grid lines = SplitCells(rest);

  Case k;
  k.kind = kind;
  const bool hasHeader = (behaviour & 0x20) == 0;
  const bool hasFooter = (behaviour & 0x40) != 0 && lines.size() > (hasHeader ? 1U : 0U);
  std::size_t first = 0;
  std::size_t last = lines.size();
  if (hasHeader) k.header = lines[first++];
  if (hasFooter) k.footer = lines[--last];
  k.rows.assign(lines.begin() + static_cast<std::ptrdiff_t>(first),
                lines.begin() + static_cast<std::ptrdiff_t>(last));
  if (kind == Kind::Csv) {
    k.delimiter = delimiterOf(format);
  } else {
    k.caption = {
        .Text = std::string(captionText), .Spot = format & 7, .Align = alignOf(format >> 3 & 7)};
  }

  table::Config& cfg = k.config;
  k.bodyMerge = merges & 7;
  k.headerMerge = (merges & 8) != 0;
  k.footerMerge = (merges & 0x10) != 0;
  if ((merges & 0x20) != 0) {
    cfg.Row.Formatting.MergeMode = k.bodyMerge;
  } else {
    cfg.Row.Merging.Mode = k.bodyMerge;
  }
  if (k.headerMerge) cfg.Header.Merging.Mode = table::kMergeHorizontal;
  if (k.footerMerge) cfg.Footer.Merging.Mode = table::kMergeHorizontal;
  const bool trimSpace = (behaviour & 1) == 0;
  const bool trimTab = (behaviour & 2) != 0;
  cfg.Behavior.TrimSpace = onOff(trimSpace);
  cfg.Behavior.TrimTab = onOff(trimTab);
  cfg.Behavior.AutoHide = onOff((behaviour & 4) != 0);
  const bool headerFormat = (behaviour & 8) == 0;
  const bool footerFormat = (behaviour & 0x10) != 0;
  cfg.Header.Formatting.AutoFormat = onOff(headerFormat);
  cfg.Footer.Formatting.AutoFormat = onOff(footerFormat);
  cfg.Row.Formatting.AutoFormat = State::Off;
  cfg.Row.Alignment.Global = alignOf(aligns & 7);
  std::size_t columns = std::max(k.header.size(), k.footer.size());
  for (const Texts& row : k.rows) columns = std::max(columns, row.size());
  if ((aligns & 8) != 0) {
    for (std::size_t j = 0; j < columns; ++j)
      cfg.Row.Alignment.PerColumn.push_back(alignOf((aligns >> 4 & 7) + static_cast<int>(j)));
  }
  k.sample = std::min<std::size_t>(stream & 3, k.rows.size());
  k.footerFirst = (stream & 4) != 0;

  // A column is hidden when no body cell of it keeps a text past trimming.
  k.shown.assign(columns, true);
  if ((behaviour & 4) != 0) {
    for (std::size_t j = 0; j < columns; ++j) {
      bool empty = true;
      for (const Texts& row : k.rows)
        empty = empty && (j >= row.size() || trimmedAsTheTable(row[j], trimSpace, trimTab).empty());
      k.shown[j] = !empty;
    }
  }
  const auto expect = [&](const Texts& line, bool formatted, bool footer) {
    Texts prepared;
    for (std::size_t j = 0; j < columns; ++j) {
      const std::string text =
          j < line.size() ? trimmedAsTheTable(line[j], trimSpace, trimTab) : std::string();
      // CSV is data: its header and footer keep their texts.
      prepared.push_back(formatted && kind != Kind::Csv ? table::HeaderFormat(text) : text);
    }
    // A merged footer such as "", "", "Total" reads from the left edge: the
    // lead text takes the empty cells before it into its block.
    std::size_t c = 0;
    while (footer && k.footerMerge && c < columns && prepared[c].empty()) ++c;
    if (c > 0 && c < columns && prepared[c] != "-") {
      for (std::size_t j = 0; j < c; ++j) prepared[j] = prepared[c];
    }
    static const width::EscapePattern kPattern = width::Filter();
    Texts& out = k.expected.emplace_back();
    Texts& compared = k.compared.emplace_back();
    for (const std::string& text : prepared) {
      out.push_back(readAs(kind, text));
      compared.push_back(trimmedAsTheTable(kPattern.ReplaceAll(text), trimSpace, trimTab));
    }
  };
  if (hasHeader) expect(k.header, headerFormat, false);
  k.bodyBegin = k.expected.size();
  for (const Texts& row : k.rows) expect(row, false, false);
  k.bodyEnd = k.expected.size();
  if (hasFooter) expect(k.footer, footerFormat, true);
  return k;
}

// A failure as draw gives it: marked by a leading 0x01.
std::string failed(std::string_view what, const table::Error& error) {
  return "\x01" + std::string(what) + " failed: " + error.Message();
}

std::string draw(const Case& k, bool stream) {
  const auto out = std::make_shared<table::StringWriter>();
  table::Config cfg = k.config;
  cfg.Stream.Enable = stream;
  table::RendererPtr renderer = k.kind == Kind::Markdown ? renderer::NewMarkdown()
                                : k.kind == Kind::Html   ? renderer::NewHTML()
                                                         : renderer::NewCSV(k.delimiter);
  auto t = table::NewTable(out, table::WithConfig(cfg), table::WithRenderer(renderer));
  if (!k.header.empty()) t.Header(k.header);
  t.Caption(k.caption);
  std::size_t r = 0;
  if (stream) {
    for (; r < k.sample; ++r) {
      if (auto appended = t.Append(k.rows[r]); !appended) return failed("Append", appended.error());
    }
    if (k.footerFirst && !k.footer.empty()) t.Footer(k.footer);
    if (auto started = t.Start(); !started) return failed("Start", started.error());
  }
  for (; r < k.rows.size(); ++r) {
    if (auto appended = t.Append(k.rows[r]); !appended) return failed("Append", appended.error());
  }
  if (!k.footer.empty() && !(stream && k.footerFirst)) t.Footer(k.footer);
  if (auto done = stream ? t.Close() : t.Render(); !done)
    return failed(stream ? "Close" : "Render", done.error());
  return out->String();
}

// A cell that a merge may have given another text: empty where the format
// shows a block once (Markdown, HTML), or the text of a cell of its block
// (CSV, and HTML's spread spans). The table merges cells whose texts are
// equal once their escape sequences are gone and they are trimmed again, so
// the block's text can differ from the cell's own: by white space a
// sequence kept from the ends, or by bytes around a sequence that join into
// a character neither cell read alone has.
bool mergedAway(const Case& k, std::size_t line, std::size_t j, const std::string& got) {
  const bool body = line >= k.bodyBegin && line < k.bodyEnd;
  const bool horizontal = body                 ? (k.bodyMerge & table::kMergeHorizontal) != 0
                          : line < k.bodyBegin ? k.headerMerge
                                               : k.footerMerge;
  const bool down =
      body && (k.bodyMerge & (table::kMergeVertical | table::kMergeHierarchical)) != 0;
  const std::string& own = k.compared[line][j];
  const auto fits = [&](std::size_t l, std::size_t c) {
    return (got.empty() && k.kind != Kind::Csv) || got == k.expected[l][c];
  };
  for (std::size_t c = j; horizontal && c > 0 && k.compared[line][c - 1] == own; --c) {
    if (fits(line, c - 1)) return true;
  }
  for (std::size_t l = line; down && l > k.bodyBegin && k.compared[l - 1][j] == own; --l) {
    if (fits(l - 1, j)) return true;
  }
  return false;
}

std::string shownRow(const std::vector<std::string>& row) {
  std::string out = "[";
  for (std::size_t j = 0; j < row.size(); ++j) out += (j > 0 ? "|" : "") + Readable(row[j]);
  return out + "]";
}

// The lines read back, row against row of what the table holds.
std::string checkGrid(const Case& k, const Grid& read, const std::vector<std::size_t>& lines) {
  if (read.size() != lines.size()) {
    return "read back " + std::to_string(read.size()) + " lines, drew " +
           std::to_string(lines.size());
  }
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const Texts& want = k.expected[lines[i]];
    Texts shown;
    for (std::size_t j = 0; j < want.size(); ++j)
      if (k.shown[j]) shown.push_back(want[j]);
    bool same = read[i].size() == shown.size();
    for (std::size_t j = 0, s = 0; same && j < want.size(); ++j) {
      if (!k.shown[j]) continue;
      const std::string& got = read[i][s++];
      same = got == want[j] || mergedAway(k, lines[i], j, got);
    }
    if (!same) {
      return "line " + std::to_string(i + 1) + " reads back as " + shownRow(read[i]) + ", not " +
             shownRow(shown);
    }
  }
  return "";
}

Grid gridOf(const nlohmann::json& rows) {
  Grid grid;
  for (const auto& row : rows) {
    Texts& texts = grid.emplace_back();
    for (const auto& cell : row) texts.push_back(cell.get<std::string>());
  }
  return grid;
}

std::string checkMarkdown(const Case& k, const nlohmann::json& r) {
  std::vector<std::size_t> lines;
  const bool anyShown = std::find(k.shown.begin(), k.shown.end(), true) != k.shown.end();
  if (anyShown && !k.expected.empty()) {
    // Without a header the table opens with a row of empty cells.
    if (k.bodyBegin == 0) lines.push_back(k.expected.size());
    for (std::size_t i = 0; i < k.expected.size(); ++i) lines.push_back(i);
  }
  const bool withCaption = k.caption.Spot >= 1 && k.caption.Spot <= 6;
  const std::string caption = readAs(Kind::Markdown, k.caption.Text);
  std::vector<std::string> want;  // the blocks: "table" or a paragraph's text
  if (withCaption && !caption.empty() && k.caption.Spot <= 3) want.push_back("\x01" + caption);
  if (!lines.empty()) want.emplace_back("table");
  if (withCaption && !caption.empty() && k.caption.Spot >= 4) want.push_back("\x01" + caption);
  const auto& blocks = r["blocks"];
  std::vector<std::string> got;
  for (const auto& b : blocks) {
    if (b.contains("rows")) {
      got.emplace_back("table");
    } else if (b.contains("paragraph")) {
      got.push_back("\x01" + b["paragraph"].get<std::string>());
    } else {
      got.push_back("other block: " + b.dump());
    }
  }
  if (got != want) {
    std::string shown = "the blocks are";
    for (const std::string& g : got) shown += " <" + Readable(g) + ">";
    shown += ", not";
    for (const std::string& w : want) shown += " <" + Readable(w) + ">";
    return shown;
  }
  for (const auto& b : blocks) {
    if (!b.contains("rows")) continue;
    Case padded = k;  // the empty first row of a table without header
    padded.expected.emplace_back(k.shown.size());
    padded.compared.emplace_back(k.shown.size());
    return checkGrid(padded, gridOf(b["rows"]), lines);
  }
  return "";
}

std::string checkHtml(const Case& k, const nlohmann::json& r) {
  if (r.contains("error")) return "html5lib: " + r["error"].get<std::string>();
  const std::string caption = readAs(Kind::Html, k.caption.Text);
  const bool withCaption = k.caption.Spot >= 1 && k.caption.Spot <= 6 && !caption.empty();
  if (r["caption"].is_null() == withCaption) {
    return withCaption ? "the caption is missing" : "a caption is there";
  }
  if (withCaption && r["caption"].get<std::string>() != caption) {
    return "the caption reads back as " + Readable(r["caption"].get<std::string>()) + ", not " +
           Readable(caption);
  }
  std::vector<std::size_t> lines;
  for (std::size_t i = 0; i < k.expected.size(); ++i) lines.push_back(i);
  std::size_t i = 0;
  for (const auto& row : r["rows"]) {
    const std::string want = i < k.bodyBegin ? "thead" : i < k.bodyEnd ? "tbody" : "tfoot";
    if (row["section"] != want) {
      return "line " + std::to_string(i + 1) + " is in <" + row["section"].get<std::string>() +
             ">, not <" + want + ">";
    }
    ++i;
  }
  return checkGrid(k, gridOf(r["grid"]), lines);
}

std::string checkCsv(const Case& k, const nlohmann::json& r) {
  if (r.contains("error")) return "csv: " + r["error"].get<std::string>();
  std::vector<std::size_t> lines;
  const bool anyShown = std::find(k.shown.begin(), k.shown.end(), true) != k.shown.end();
  for (std::size_t i = 0; anyShown && i < k.expected.size(); ++i) lines.push_back(i);
  return checkGrid(k, gridOf(r["records"]), lines);
}

std::string check(Kind kind, Input data) {
  const Case k = caseOf(kind, data);
  const std::string batch = draw(k, false);
  if (batch.starts_with('\x01')) return batch.substr(1);
  if (!IsValidUtf8(batch)) return "the document is not UTF-8: " + Readable(batch);

  // A stream knows its columns at Start: it draws what a batch render does
  // where they are all known by then and no column is hidden.
  std::size_t known = k.header.size();
  for (std::size_t r = 0; r < k.sample; ++r) known = std::max(known, k.rows[r].size());
  if (k.footerFirst) known = std::max(known, k.footer.size());
  if (k.config.Behavior.AutoHide != State::On && known == k.shown.size()) {
    const std::string streamed = draw(k, true);
    if (streamed.starts_with('\x01')) return "streamed: " + streamed.substr(1);
    if (streamed != batch) {
      return "the stream wrote\n" + Readable(streamed) + "\nand the batch render\n" +
             Readable(batch);
    }
  }

  const ReadBack* reader = ReadBack::Get();
  if (!reader->Has(kindName(kind))) return "";
  const auto read = reader->Read(kindName(kind), batch, writtenDelimiter(k.delimiter));
  if (!read) return read.error();
  std::string fault = kind == Kind::Markdown ? checkMarkdown(k, *read)
                      : kind == Kind::Html   ? checkHtml(k, *read)
                                             : checkCsv(k, *read);
  if (!fault.empty()) fault += "\nin the document\n" + Readable(batch);
  return fault;
}

}  // namespace

std::string CheckMarkdownRender(Input data) { return check(Kind::Markdown, data); }
std::string CheckHtmlRender(Input data) { return check(Kind::Html, data); }
std::string CheckCsvRender(Input data) { return check(Kind::Csv, data); }

}  // namespace valquin::fuzz
