#pragma once
// CSV: the table as comma-separated values (RFC 4180), or tab-separated.
//
//   t.Header(std::vector<std::string>{"Code", "Name"});
//   t.Options(table::WithRenderer(renderer::NewCSV()));
//   t.Append(std::vector<std::string>{"USD", "US \"dollar\", cash"});
//   t.Render();
//
// prints, each record ended by CR LF,
//   Code,Name
//   USD,"US ""dollar"", cash"
//
// The header record, the body records, then the footer records; a table
// without header has no header record, and one without any column writes
// nothing.
//  - Each field is its cell's whole prepared text (the renderer lays itself
//    out, Renderer::Columns): no padding, wrapping or cut; escape sequences
//    and controls other than tab, CR and LF removed. A field holding the
//    delimiter, a double quote, CR or LF is quoted, its quotes doubled; a
//    record of one empty field is written "" so that it is not read as a
//    blank line.
//  - A CSV is data, not layout, read back by column name: the header's and
//    footer's texts are kept as given (trimmed), never display-formatted,
//    even with Header.Formatting.AutoFormat on (Renderer::DisplayFormat);
//    a merged block's text is repeated in every cell it covers. A column
//    that AutoHide hides is left out.
//  - A caption has no place in a CSV and is not written.
// NewCSV with a tab as the delimiter writes TSV with the same quoting and
// headers. A delimiter that a field could not be told apart from (a double
// quote, CR, LF, another control or a byte above 0x7F) is taken as ','. Each
// record is written with one Write; streamed output is batch output.

#include "table/types/renderer.hpp"

namespace valquin::renderer {

// A new CSV renderer separating fields with delimiter (see the top of this header).
table::RendererPtr NewCSV(char delimiter = ',');

}  // namespace valquin::renderer
