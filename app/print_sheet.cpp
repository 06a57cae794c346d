/*
 * Hands the quotations to sheet::PrintTable, which writes the rate sheet on out.
 */
#include "app/print_sheet_internal.hpp"

#include "sheet/sheet.hpp"

namespace valquin::app {

void printSheet(const std::vector<rates::GetLatestData>& records, std::ostream& out) {
  sheet::PrintTable(records, out);
}

}  // namespace valquin::app
