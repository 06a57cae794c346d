// vtab's CSV reader on arbitrary bytes: whatever it reads, written back as
// CSV, reads again as the same records, whole or served in small pieces.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "app/vtab/input.hpp"
#include "fuzz/targets.hpp"
#include "fuzz/utf8_internal.hpp"

namespace valquin::fuzz {
namespace {

using Records = std::vector<std::vector<std::string>>;

// A small limit, so that the limit's own path is reached by short inputs.
constexpr std::size_t kLimit = 4096;

struct Outcome {
  Records records;
  std::vector<std::int64_t> lines;
  bool failed = false;
  std::int64_t errorLine = 0;
};

Outcome readAll(vtab::ByteSource& in, char delimiter) {
  vtab::CsvReader reader(in, delimiter, kLimit);
  Outcome out;
  vtab::Record r;
  for (;;) {
    auto got = reader.Next(r);
    if (!got) {
      out.failed = true;
      out.errorLine = got.error().line;
      return out;
    }
    if (!*got) return out;
    out.records.push_back(r.cells);
    out.lines.push_back(r.line);
  }
}

// Fields quoted only where they must be (always: every field quoted).
std::string write(const Records& records, char delimiter, bool always) {
  std::string out;
  for (const auto& record : records) {
    for (std::size_t i = 0; i < record.size(); ++i) {
      if (i > 0) out.push_back(delimiter);
      const std::string& f = record[i];
      const bool quote =
          always || f.find_first_of(std::string{delimiter, '"', '\r', '\n'}) != std::string::npos ||
          (record.size() == 1 && f.empty()) ||
          (out.empty() && std::string_view(f).starts_with("\xEF\xBB\xBF"));
      if (!quote) {
        out += f;
        continue;
      }
      out.push_back('"');
      for (const char c : f) {
        if (c == '"') out.push_back('"');
        out.push_back(c);
      }
      out.push_back('"');
    }
    out += "\r\n";
  }
  return out;
}

std::string show(const Records& records) {
  std::string out;
  for (const auto& r : records) {
    out += "[";
    for (const auto& f : r) out += "\"" + Printable(f) + "\" ";
    out += "] ";
  }
  return out;
}

}  // namespace

std::string CheckCsv(Input data) {
  // The first byte picks the delimiter; the rest is the input.
  if (data.empty()) return "";
  const char delimiter = (data[0] & 1) != 0 ? '\t' : ',';
  const std::string_view text(reinterpret_cast<const char*>(data.data()) + 1, data.size() - 1);

  vtab::ByteSource whole(text);
  const Outcome first = readAll(whole, delimiter);
  // Served in pieces, the same records, lines and failure.
  for (std::size_t piece : {1, 5}) {
    vtab::ByteSource pieces(text, piece);
    const Outcome again = readAll(pieces, delimiter);
    if (again.records != first.records || again.lines != first.lines ||
        again.failed != first.failed || again.errorLine != first.errorLine) {
      return "read in pieces of " + std::to_string(piece) + " differs: " + show(again.records) +
             "vs " + show(first.records);
    }
  }
  std::int64_t previous = 0;
  for (std::size_t i = 0; i < first.records.size(); ++i) {
    if (first.records[i].empty()) return "an empty record";
    if (first.lines[i] <= previous) return "record lines do not increase";
    previous = first.lines[i];
  }
  if (first.failed && first.errorLine < previous) return "the failure is before the last record";

  // Written back and read again: the same records.
  for (const bool always : {false, true}) {
    const std::string written = write(first.records, delimiter, always);
    vtab::ByteSource back(written);
    const Outcome reread = readAll(back, delimiter);
    if (reread.failed)
      return "the records written back do not read: \"" + Printable(written) + "\"";
    if (reread.records != first.records) {
      return "written back as \"" + Printable(written) + "\", read as " + show(reread.records) +
             "instead of " + show(first.records);
    }
  }
  return "";
}

}  // namespace valquin::fuzz
