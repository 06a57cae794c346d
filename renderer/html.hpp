#pragma once
// HTML: the table as an HTML fragment, laid out by whatever shows it.
//
//   t.Header(std::vector<std::string>{"Code", "Rate"});
//   t.Options(table::WithRenderer(renderer::NewHTML()));
//   t.Append(std::vector<std::string>{"USD", "7.1857"});
//   t.Render();
//
// prints
//   <table>
//   <thead>
//   <tr>
//   <th scope="col" style="text-align:center">CODE</th>
//   <th scope="col" style="text-align:center">RATE</th>
//   </tr>
//   </thead>
//   <tbody>
//   <tr>
//   <td style="text-align:left">USD</td>
//   <td style="text-align:left">7.1857</td>
//   </tr>
//   </tbody>
//   </table>
//
// One element per line: `<table>`, then `<caption>`, `<thead>` (cells
// `<th scope="col">`), `<tbody>` and `<tfoot>`, each only when the table has it.
//  - Each cell is its whole prepared text (the renderer lays itself out,
//    Renderer::Columns): escape sequences and controls removed, & < > " '
//    written as character references, a line break as `<br>`. No width, no
//    wrapping, no padding.
//  - A cell's alignment "left", "center" or "right" becomes
//    style="text-align:…"; "none" or none set, no style.
//  - Merged blocks are single cells: colspan for a horizontal block, rowspan
//    for a vertical or hierarchical one (counting the rows drawn: a row
//    without cells is none). A cell that starts both kinds keeps its colspan
//    only, and the rows below show its columns as empty cells: a cell is a
//    rectangle. A column that AutoHide hides is left out.
//  - The caption is the table's first element whatever its spot; spots 4 to
//    6 add caption-side:bottom, and its alignment (the spot's side when
//    none is set, as for a text caption) becomes text-align. Its width has
//    no use here.
// Each call writes what it completes in one Write. A body row stays unwritten
// while a vertical or hierarchical block above it is open, until the block
// closes (a row that does not continue it, the footer or Close): its rowspan
// is then known, and a stream writes exactly what a batch render writes.

#include "table/types/renderer.hpp"

namespace valquin::renderer {

// A new HTML renderer (see the top of this header).
table::RendererPtr NewHTML();

}  // namespace valquin::renderer
