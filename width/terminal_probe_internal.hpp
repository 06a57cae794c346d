#pragma once
// Widths asked of the terminal in front of the user (ClusterMode::Terminal).
//
// A visit to the controlling terminal makes two writes, each answered in one
// round trip. The first asks where the cursor is (CSI 6 n) and, once per
// process, whether the terminal clusters graphemes itself (mode 2027,
// DECRQM). The second shows every text to be measured right of the cursor,
// each moved back to the same column first, after a space and followed by
// one (so that nothing joins it to what stands left of it, and a character
// a terminal holds open, such as a lone regional indicator, is closed as
// it is in a table), each followed by a cursor-position request; then it
// puts the cursor back and erases the line from there on. Every write ends
// with a primary-device-attributes request (CSI c), which every terminal
// answers, and in order: its answer proves that every answer before it has
// arrived. A terminal that reports mode 2027 set or permanently set draws
// clusters as the Graphemes rules count them, and is not asked about them.
// No terminal mode is ever changed.
//
// Probes run only while standard output is that terminal and the process is
// in its foreground process group. Answers are awaited within one budget for
// the whole process, 250 ms: a table costs a visit, two round trips, and the
// flags one more visit when they are asked apart, so a terminal answering in
// 30 ms (VTE under load) spends at most 120 ms of it on the first table. A
// visit that runs past the budget fails; once a visit fails or the budget is
// spent, none runs again and every cluster not yet answered counts by the
// Graphemes rules.
//
// A visit sets the terminal to raw mode without echo and restores its
// settings on every way out, but not before the answer to its last
// attributes request has been read, or 500 ms after the visit began (the
// hold limit; terminals answer within 30 ms even under load): answers read
// meanwhile are dropped, so a late one is neither echoed nor left for the
// shell. Bytes are read a byte at a time, exactly up to each answer's final
// byte. Bytes the user typed, before or during a visit, are put back into
// the terminal's input (TIOCSTI) in their order, echoed only if they had not
// been yet; where the system does not allow that, a visit that finds input
// waiting does not run (and fails). What cannot be helped: an answer that
// comes past the hold limit stays in the input, and a key whose code looks
// like an answer (xterm's Shift+F3 sends a cursor report) is taken for one.
//
// A visit fails on: no controlling terminal, standard output not a terminal
// or another one, a background process group, no answer in time, a cursor
// report on another row than the question (a text wrapped) or too few of
// them, or too little room right of the cursor on its line for every text
// at two cells a code point (and the two spaces).

#include <cstddef>
#include <optional>
#include <span>
#include <string_view>

#include "width/flags.hpp"

namespace valquin::width {

// Answers kept for the process; past that, new clusters are not asked (and
// an answer is never dropped, so a cluster's width cannot change during the
// process).
inline constexpr std::size_t kMaxTerminalAnswers = 4096;

// Whether cluster may be shown the terminal: short, well-formed UTF-8, and
// without a control character (C0, DEL or C1), so that nothing in it can act
// on the terminal as a control or start an escape sequence. Nor may it end
// with a zero width joiner: a terminal that joins emoji (tmux 3.3a among
// them) then waits to join the next character written, wherever the cursor
// has moved, and would join the next text shown, or a character of the
// program's own output.
bool probeable(std::string_view cluster);

// The cells the terminal gives cluster; nullopt when the terminal cannot be
// asked, or clusters graphemes itself (mode 2027). A cluster's answer
// (nullopt included) never changes once given: answers are kept for the
// process (4096 at most; past that, new clusters get nullopt), and stay
// after probing has stopped. Only well-formed UTF-8 of at most 64 bytes and
// 16 code points that is probeable is ever shown the terminal; anything else
// gives nullopt without a probe. Safe from any thread; visits run one at a time.
std::optional<int> terminalClusterWidth(std::string_view cluster);

// Asks the terminal, in one visit, about every cluster of clusters that it
// has not been asked about (and, if not asked yet, about the flags), so
// that terminalClusterWidth then answers them without a visit.
void askTerminal(std::span<const std::string_view> clusters);

// The two flags as the terminal draws them: eastAsian when an East Asian
// Ambiguous character ("·") takes two cells, narrowBoxDrawing when a box
// drawing character ("─") then takes one. Probed once per process; nullopt
// when the terminal cannot be asked.
std::optional<Flags> terminalFlags();

}  // namespace valquin::width
