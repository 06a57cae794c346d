#include "app/print_sheet_internal.hpp"

namespace valquin::app {

// Until the rate sheet exists a successful fetch prints nothing; this is where
// it will be drawn (valquin::sheet::PrintTable).
void printSheet(const std::vector<rates::GetLatestData>& records, std::ostream& out) {
  (void)records;
  (void)out;
}

}  // namespace valquin::app
