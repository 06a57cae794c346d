#pragma once
// Markdown: the table as a GitHub-flavoured Markdown pipe table.
//
//   t.Header(std::vector<std::string>{"Code", "Rate"});
//   t.Options(table::WithRenderer(renderer::NewMarkdown()), table::WithConfig(cfg));
//   t.Append(std::vector<std::string>{"USD", "7.1857"});   // cfg: rows aligned right
//   t.Render();
//
// prints
//   | CODE | RATE |
//   | --: | --: |
//   | USD | 7.1857 |
//
// The header row, the delimiter row, one line per body row, then the footer
// rows (GitHub has no footer: they read as the last body rows).
//  - The delimiter row states each column's body alignment: ":--" left,
//    ":-:" center, "--:" right, "---" none or not set.
//  - A table without header gets a header row of empty cells: GitHub needs
//    the row. A table without any column is no table at all.
//  - Each cell is its whole prepared text (the renderer lays itself out,
//    Renderer::Columns): escape sequences and controls removed, white space
//    trimmed at both ends, a line break written as <br>, and every character
//    Markdown or HTML would read as markup escaped with a backslash
//    (\ ` * _ [ ] < > & | ~ $), so that a Markdown parser gives back exactly
//    the cell's text.
//  - A merged block shows its text once, in its first cell; the cells it
//    covers are empty. A column that AutoHide hides is left out.
//  - The caption is a paragraph, escaped as a cell, above the table for
//    spots 1 to 3 and below it for 4 to 6, a blank line between; its
//    alignment and width have no Markdown form and are not used.
// Each line is written with one Write; streamed output is batch output.

#include "table/types/renderer.hpp"

namespace valquin::renderer {

// A new Markdown renderer (see the top of this header).
table::RendererPtr NewMarkdown();

}  // namespace valquin::renderer
