/*
 * Keeps the process's width rules in State's one packed atomic byte, and lets one thread use other
 * rules through RulesScope. State is built on first use from the environment. SetFlags and
 * SetClusterMode write under writeMu. askTerminalFlags asks the terminal for flags once, and only
 * when neither an environment override nor SetFlags has chosen them.
 */
#include "width/rules_internal.hpp"

#include <mutex>
#include <optional>
#include <string>

#include "width/east_asian.hpp"
#include "width/east_asian_internal.hpp"
#include "width/environment.hpp"
#include "width/terminal_probe_internal.hpp"
#include "width/text_internal.hpp"

namespace valquin::width {

// The copy held by the innermost live RulesScope on this thread; constinit makes it null before
// any dynamic initialisation runs.
thread_local constinit const Rules* heldRules = nullptr;

State::State() : pattern(Filter()) {
  const Environment env = Environment::Process();
  rules.store(packRules({startupFlags(EastAsianDetect(), env), startupClusterMode(env)}));
}

void askTerminalFlags(State& s) {
  std::call_once(s.terminalFlagsOnce, [&s] {
    bool chosen = checkOverrides(Environment::Process()).applies;
    if (!chosen) {
      std::lock_guard lock(s.writeMu);
      chosen = s.flagsFromCode;
    }
    if (!chosen) {
      if (const std::optional<Flags> answered = terminalFlags()) {
        std::lock_guard lock(s.writeMu);
        // flagsFromCode is read again under the lock, because a SetFlags during the terminal's
        // answer must win over that answer.
        if (!s.flagsFromCode) s.storeFlags(*answered);
      }
    }
    // Set with release after the flags are stored, so a reader that sees true with acquire also
    // sees those flags.
    s.terminalFlagsAsked.store(true, std::memory_order_release);
  });
}

std::uint8_t packRules(const Rules& rules) noexcept {
  // Bit 0 holds eastAsian, bit 1 narrowBoxDrawing, and the mode starts at bit 2: eastAsian alone
  // with mode value 2 packs as 1 | 0 | 8 = 9.
  return static_cast<std::uint8_t>(int{rules.flags.eastAsian} |
                                   int{rules.flags.narrowBoxDrawing} << 1 |
                                   static_cast<int>(rules.mode) << 2);
}

ClusterMode startupClusterMode(const Environment& env) {
  const std::string value = lowerCase(env.Get("VALQUIN_WIDTH_CLUSTERS"));
  if (value == "graphemes") return ClusterMode::Graphemes;
  if (value == "terminal") return ClusterMode::Terminal;
  return ClusterMode::CodePoints;
}

void Init() { state(); }

Rules CurrentRules() { return currentRules(state()); }

Flags CurrentFlags() { return CurrentRules().flags; }

ClusterMode CurrentClusterMode() {
  return heldRules != nullptr ? heldRules->mode : state().load().mode;
}

// Scopes nest: each saves the pointer it replaces and its destructor puts it back, so scopes on
// one thread must end in reverse order.
RulesScope::RulesScope(const Rules& rules) noexcept : rules_(rules), previous_(heldRules) {
  heldRules = &rules_;
}

RulesScope::~RulesScope() { heldRules = previous_; }

void SetClusterMode(ClusterMode mode) {
  State& s = state();
  std::lock_guard lock(s.writeMu);
  // The flags are kept as they are; only the mode changes.
  s.rules.store(packRules({s.load().flags, mode}), std::memory_order_release);
}

void SetFlags(Flags flags) {
  State& s = state();
  std::lock_guard lock(s.writeMu);
  s.flagsFromCode = true;
  s.storeFlags(flags);
}

WidthCache& widthCache() { return state().cache; }

}  // namespace valquin::width
