/*
 * Draws a one-row table to standard output; exits 1 if rendering fails or the three-ideograph name
 * isn't six columns wide.
 */
#include <iostream>

#include "table/table.hpp"
#include "width/width.hpp"

int main() {
  namespace tbl = valquin::table;
  auto t = tbl::NewWriter(std::cout);
  t.Header("Code", "Name");
  (void)t.Append("CNY", "人民币");
  if (!t.Render()) return 1;
  return valquin::width::Width("人民币") == 6 ? 0 : 1;
}
