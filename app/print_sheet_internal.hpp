#pragma once
// The one place where the run flow hands the quotations to the rate sheet.

#include <ostream>
#include <vector>

#include "rates/records.hpp"

namespace valquin::app {

void printSheet(const std::vector<rates::GetLatestData>& records, std::ostream& out);

}  // namespace valquin::app
