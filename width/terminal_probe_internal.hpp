#pragma once
// Widths asked of the terminal in front of the user (ClusterMode::Terminal).
//
// A probe writes a text at the cursor of the controlling terminal, reads the
// cursor position back before and after (CSI 6 n) and takes the difference;
// the cursor is put back and the line erased from there on, so nothing of it
// stays on the screen or in the input the program reads later. Probes run
// only while standard output is that terminal and the process is in its
// foreground process group, within one time budget for the whole process
// (250 ms, which is also the longest wait for an answer); once a probe fails
// or the budget is spent, none runs again.
//
// A probe sets the terminal to raw mode without echo and restores its
// settings on every way out. Answers are read a byte at a time, exactly up
// to each report's "R". Bytes the user typed, before or during a probe, are
// put back into the terminal's input (TIOCSTI) in their order, echoed only
// if they had not been yet; where the system does not allow that, a probe
// that finds input waiting does not run (and fails). What cannot be helped:
// an answer that comes after its time limit stays in the input, and a key
// whose code looks like a cursor report (xterm's Shift+F3) is taken for one.
//
// A failure is: no controlling terminal, standard output not a terminal or
// another one, a background process group, no answer in time, an answer on
// another row than the question (the text wrapped), or too little room right
// of the cursor on its line for the text at two cells a code point.

#include <optional>
#include <string_view>

#include "width/flags.hpp"

namespace valquin::width {

// The cells the terminal gives cluster, measured once per distinct cluster
// (the answers are kept for the process, a bounded number of them); nullopt
// when the terminal cannot be asked. A cluster's answer never changes once
// given: answers stay after probing has stopped, and none is dropped (past
// 4096, new clusters get nullopt). Only well-formed UTF-8 of at most 64
// bytes and 16 code points, without control characters and not ending with a
// zero width joiner, is ever shown the terminal; anything else gives nullopt
// without a probe. Safe from any thread; probes run one at a time.
std::optional<int> terminalClusterWidth(std::string_view cluster);

// The two flags as the terminal draws them: eastAsian when an East Asian
// Ambiguous character ("·") takes two cells, narrowBoxDrawing when a box
// drawing character ("─") then takes one. Probed once per process; nullopt
// when the terminal cannot be asked.
std::optional<Flags> terminalFlags();

}  // namespace valquin::width
