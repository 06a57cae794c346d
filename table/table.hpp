#pragma once
// The table engine's whole public API in one include.
//
//   #include "table/table.hpp"
//   namespace vt = valquin::table;
//
//   vt::Rendition ascii;
//   ascii.Symbols = vt::NewSymbols(1);
//   vt::Config cfg;
//   cfg.Row.Alignment.Global = "left";
//
//   auto t = vt::NewWriter(std::cout);
//   t.Header(std::vector<std::string>{"AB", "币种"});
//   t.Options(vt::WithRenderer(valquin::renderer::NewBlueprint(ascii)), vt::WithConfig(cfg));
//   t.Append(std::vector<std::string>{"x", "y"});
//   t.Render();
//
// prints
//   +----+------+
//   | AB | 币种 |
//   +----+------+
//   | x  | y    |
//   +----+------+

#include "renderer/blueprint.hpp"
#include "table/config.hpp"
#include "table/convert.hpp"
#include "table/format.hpp"
#include "table/table_core.hpp"
#include "table/types/error.hpp"
#include "table/types/logger.hpp"
#include "table/types/mapper.hpp"
#include "table/types/renderer.hpp"
#include "table/types/state.hpp"
#include "table/types/symbols.hpp"
#include "table/types/writer.hpp"
#include "table/wrap/wrap.hpp"
