/*
 * Pins down the behaviour of the small shared value and sink types. Each test builds its own
 * objects, so none depends on another or on run order, and most check an edge: a missing key, an
 * unnamed state value, a nested writer, a disabled log.
 */
#include <gtest/gtest.h>

#include "renderer/blueprint.hpp"
#include "table/types/error.hpp"
#include "table/types/logger.hpp"
#include "table/types/mapper.hpp"
#include "table/types/renderer.hpp"
#include "table/types/state.hpp"
#include "table/types/writer.hpp"

namespace valquin::table {
namespace {

TEST(Mapper, MissingKeysReadAsZeroAndKeysComeSorted) {
  Mapper<int, int> m;
  // Setting key 1 twice overwrites rather than adds, so Len is 3, not 4, and Get(1) reads the
  // later 11.
  m.Set(3, 30).Set(1, 10).Set(2, 20).Set(1, 11);
  EXPECT_EQ(m.Len(), 3);
  EXPECT_EQ(m.Get(1), 11);
  EXPECT_EQ(m.Get(9), 0);
  EXPECT_EQ(m.SortedKeys(), (std::vector<int>{1, 2, 3}));
  m.Delete(2);
  EXPECT_EQ(m.SortedKeys(), (std::vector<int>{1, 3}));
  EXPECT_EQ((Mapper<int, int>().Len()), 0);
  // A missing key in a bool mapper reads false, the zero of bool.
  Mapper<int, bool> flags{{4, true}};
  EXPECT_FALSE(flags.Get(0));
  EXPECT_TRUE(flags.Get(4));
}

TEST(State, TextForm) {
  // State(7) is none of the three named values, yet its text is "undefined", the same as Unset's.
  const std::pair<State, std::string_view> cases[] = {
      {State::On, "on"}, {State::Off, "off"}, {State::Unset, "undefined"}, {State(7), "undefined"}};
  for (const auto& [state, want] : cases) EXPECT_EQ(state.String(), want);
  EXPECT_TRUE(State(1).Enabled());
  EXPECT_FALSE(State(0).Enabled());
}

TEST(State, MadeFromBoolIntOrNothing) {
  const struct {
    const char* name;
    State state;
    int value;
  } cases[] = {
      {"default", State(), 0},
      {"true", State(true), 1},
      {"false", State(false), -1},  // off, not "not set"
      {"assigned false",
       [] {
         State s = State::On;
         s = false;
         return s;
       }(),
       -1},
      {"1", State(1), 1},
      {"0", State(0), 0},
      {"-1", State(-1), -1},
      {"unsigned 1", State(1u), 1},
      {"a comparison", State(2 > 1), 1},
  };
  // Exactly one of Enabled, Disabled and Default holds for each value: 1, -1 and 0 in turn.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.state.Value(), c.value);
    EXPECT_EQ(c.state.Enabled(), c.value == 1);
    EXPECT_EQ(c.state.Disabled(), c.value == -1);
    EXPECT_EQ(c.state.Default(), c.value == 0);
  }
  static_assert(State(false) == State::Off && State(true) == State::On && State() == State::Unset);
}

TEST(Padding, SetWhenAnyTextOrOverwrite) {
  EXPECT_FALSE(Padding{}.IsSet());
  EXPECT_TRUE((Padding{.Left = " "}.IsSet()));
  EXPECT_TRUE((Padding{.Overwrite = true}.IsSet()));
}

TEST(Error, WhatJoinsTheCauseChain) {
  // What() joins the message and the cause's text with ": ", while Message() keeps only the outer
  // text.
  Error e("renderer start failed", Error("disk full"));
  EXPECT_EQ(e.Message(), "renderer start failed");
  ASSERT_NE(e.Cause(), nullptr);
  EXPECT_EQ(e.What(), "renderer start failed: disk full");
}

TEST(MultiWriter, FlattensNestedMembersAndWritesToAll) {
  auto a = std::make_shared<StringWriter>();
  auto b = std::make_shared<StringWriter>();
  auto inner = std::make_shared<MultiWriter>(std::vector<WriterPtr>{b});
  MultiWriter fan({a, inner});
  // inner is a MultiWriter, so its member b joins fan directly: two members, a and b, not a and
  // inner.
  EXPECT_EQ(fan.Members().size(), 2u);
  ASSERT_TRUE(fan.Write("x\n"));
  EXPECT_EQ(a->String(), "x\n");
  EXPECT_EQ(b->String(), "x\n");
}

TEST(Logger, DisabledTraceWritesNothing) {
  // Logging starts disabled, so Debug leaves the buffer empty until Enable(true); Named appends
  // its name to the bracketed prefix after a dot.
  auto log = Logger::New("table");
  log->Debug("hidden");
  EXPECT_EQ(log->Buffer(), "");
  log->Enable(true);
  log->Named("blueprint")->Info("shown");
  EXPECT_EQ(log->Buffer(), "[table.blueprint] INFO shown\n");
}

}  // namespace
}  // namespace valquin::table
