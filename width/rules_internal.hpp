#pragma once
// The rules in force for the whole process (the two flags and the cluster
// mode) and the state every measure shares: the escape pattern, the width
// cache and its admission.

#include <atomic>
#include <cstdint>
#include <mutex>

#include "width/admission_internal.hpp"
#include "width/cluster.hpp"
#include "width/escape.hpp"
#include "width/width_internal.hpp"

namespace valquin::width {

// The rules from their packed byte (packRules).
inline Rules unpackRules(std::uint8_t packed) noexcept {
  return {{.eastAsian = (packed & 1) != 0, .narrowBoxDrawing = (packed & 2) != 0},
          static_cast<ClusterMode>(packed >> 2)};
}

// Everything the measure shares across the process, made on first use (or by
// Init) so that no other file's static initialisation can see it half-built.
struct State {
  // Both flags and the cluster mode in one atomic byte (packRules): read on
  // every measure and written rarely, so a lock would cost every reader for
  // nothing. Writers take writeMu, so that a write from code and the
  // terminal's answer cannot overtake each other.
  std::atomic<std::uint8_t> rules;
  std::mutex writeMu;
  bool flagsFromCode = false;  // SetFlags was called (under writeMu)
  std::once_flag terminalFlagsOnce;
  std::atomic<bool> terminalFlagsAsked{false};
  EscapePattern pattern;
  Presence presence;
  WidthCache cache{kWidthCacheSize, kWidthCacheBytes, [this](const cacheKey& key, const int&) {
                     presence.Evicted(fingerprint(key.str));
                   }};
  Doorkeeper doorkeeper;

  // Reads the environment for the flags and the mode.
  State();

  Rules load() const noexcept { return unpackRules(rules.load(std::memory_order_acquire)); }
  // Under writeMu.
  void storeFlags(Flags flags) noexcept {
    rules.store(packRules({flags, load().mode}), std::memory_order_release);
  }
};

// The one State, made on the first call.
inline State& state() {
  // Never destroyed: it serves until the process ends, and tearing down the
  // cache's 8192 buckets at exit costs every run for nothing.
  static State& instance = *new State;
  return instance;
}

// The rules a RulesScope holds for this thread, or null.
extern thread_local constinit const Rules* heldRules;

// The Terminal mode's flags, asked of the terminal once per process unless
// something explicit gave them; every caller waits for the answer.
void askTerminalFlags(State& s);

// The rules in force on this thread: those a RulesScope holds, else the
// process's, the Terminal mode's flags asked first.
inline Rules currentRules(State& s) {
  if (heldRules != nullptr) [[unlikely]]
    return *heldRules;
  const Rules rules = s.load();
  if (rules.mode != ClusterMode::Terminal || s.terminalFlagsAsked.load(std::memory_order_acquire))
      [[likely]]
    return rules;
  askTerminalFlags(s);
  return s.load();
}

}  // namespace valquin::width
