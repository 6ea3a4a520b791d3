#include "setup/scope_choice.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string Describe(const ScopeChoice& choice) {
  const char* scope = choice.scope == InstallScope::AllUsers ? "all users" : "me only";
  switch (choice.outcome) {
    case ScopeOutcome::Chosen: return scope;
    case ScopeOutcome::Ask: return std::string("ask, proposing ") + scope;
    case ScopeOutcome::Contradicts: return std::string("refused: installed for ") + scope;
  }
  return "?";
}

constexpr RunMode W = RunMode::Wizard;
constexpr RunMode S = RunMode::Silent;
constexpr RunMode P = RunMode::Progress;
constexpr ScopeSwitch None = ScopeSwitch::None;
constexpr ScopeSwitch All = ScopeSwitch::AllUsers;
constexpr ScopeSwitch Me = ScopeSwitch::CurrentUser;
constexpr ScopeSwitch Both = ScopeSwitch::Both;

}  // namespace

// One row for each way a run comes to its scope: the earlier installation, the switch, the
// mode, the user's membership of the administrators.
TEST(ScopeChoice, EarlierInstallationThenSwitchThenQuestion) {
  const struct {
    ScopeSwitch chosen;
    RunMode mode;
    bool machine, user, administrator;
    const char* decided;
  } cases[] = {
      // Nothing installed: the switch, else the question in the wizard, else all users.
      {None, W, false, false, true, "ask, proposing all users"},
      {None, W, false, false, false, "ask, proposing me only"},
      {All, W, false, false, false, "all users"},
      {Me, W, false, false, true, "me only"},
      {None, S, false, false, false, "all users"},
      {None, P, false, false, false, "all users"},
      {Me, S, false, false, true, "me only"},
      {All, P, false, false, false, "all users"},
      // Both switches count as neither.
      {Both, W, false, false, false, "ask, proposing me only"},
      {Both, S, false, false, false, "all users"},
      // An earlier installation decides without a question, in every mode.
      {None, W, true, false, false, "all users"},
      {None, W, false, true, true, "me only"},
      {None, S, false, true, false, "me only"},
      {All, S, true, false, false, "all users"},
      {Me, W, false, true, true, "me only"},
      // A switch that names the other scope than the earlier installation's is refused.
      {Me, S, true, false, true, "refused: installed for all users"},
      {Me, W, true, false, false, "refused: installed for all users"},
      {All, P, false, true, true, "refused: installed for me only"},
      // Installed in both places: either may be chosen, and the wizard asks.
      {Me, S, true, true, true, "me only"},
      {All, W, true, true, false, "all users"},
      {None, W, true, true, true, "ask, proposing all users"},
      {None, S, true, true, false, "all users"},
  };
  for (const auto& c : cases) {
    ScopeFacts facts;
    facts.chosen = c.chosen;
    facts.mode = c.mode;
    facts.machineInstallation = c.machine;
    facts.userInstallation = c.user;
    facts.administrator = c.administrator;
    EXPECT_EQ(Describe(ChooseScope(facts)), c.decided)
        << "switch " << int(c.chosen) << ", mode " << int(c.mode) << ", machine " << c.machine
        << ", user " << c.user << ", administrator " << c.administrator;
  }
}
