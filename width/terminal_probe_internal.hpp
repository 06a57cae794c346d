#pragma once
// Widths asked of the terminal in front of the user (ClusterMode::Terminal).
//
// A probe writes a text at the cursor of the controlling terminal, reads the
// cursor position back before and after (CSI 6 n) and takes the difference;
// the cursor is put back and the line erased from there on, so nothing of it
// stays on the screen or in the input the program reads later. Probes run
// only while standard output is a terminal and the process is in that
// terminal's foreground process group, within one time budget for the whole
// process; once a probe fails or the budget is spent, none runs again.

#include <optional>
#include <string_view>

#include "width/flags.hpp"

namespace valquin::width {

// The cells the terminal gives cluster, measured once per distinct cluster
// (the answers are kept for the process, a bounded number of them); nullopt
// when the terminal cannot be asked.
std::optional<int> terminalClusterWidth(std::string_view cluster);

// The two flags as the terminal draws them: eastAsian when an East Asian
// Ambiguous character ("·") takes two cells, narrowBoxDrawing when a box
// drawing character ("─") then takes one. Probed once per process; nullopt
// when the terminal cannot be asked.
std::optional<Flags> terminalFlags();

}  // namespace valquin::width
