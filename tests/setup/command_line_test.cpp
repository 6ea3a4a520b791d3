#include "setup/command_line.h"

#include <gtest/gtest.h>

#include <string>

namespace {

const char* ModeName(RunMode mode) {
  switch (mode) {
    case RunMode::Wizard: return "wizard";
    case RunMode::Silent: return "silent";
    case RunMode::Progress: return "progress";
  }
  return "?";
}

// What a line gives, in one text: the mode and every value present, then the fault.
std::string Describe(const SetupOptions& options) {
  std::string text = ModeName(options.mode);
  if (options.help) text += " help";
  if (options.noDesktop) text += " nodesktop";
  if (options.scope == ScopeSwitch::AllUsers) text += " allusers";
  if (options.scope == ScopeSwitch::CurrentUser) text += " currentuser";
  if (options.scope == ScopeSwitch::Both) text += " bothscopes";
  if (options.hasDestination) text += " D[" + std::string(options.destination) + "]";
  if (options.hasGroup) text += " GROUP[" + std::string(options.group) + "]";
  if (options.hasLog) text += " LOG[" + std::string(options.log) + "]";
  if (options.hasHandover)
    text += " HANDOVER[" + std::to_string(options.handover.processId) + ":" +
            std::to_string(options.handover.claim) + "]";
  switch (options.fault) {
    case CommandLineFault::None: break;
    case CommandLineFault::NotOurs: text += " | not ours: "; break;
    case CommandLineFault::BadValue: text += " | bad value: "; break;
    case CommandLineFault::TwoModes: text += " | two modes: "; break;
    case CommandLineFault::TwoScopes: text += " | two scopes: "; break;
  }
  return text + options.faultArgument;
}

}  // namespace

TEST(SetupCommandLine, ReadsEverySwitchInAnyLetterCase) {
  const struct {
    const char* line;
    const char* read;
  } cases[] = {
      {"", "wizard"},
      {"/S", "silent"},
      {"/p", "progress"},
      {"/s /S", "silent"},
      {"/?", "wizard help"},
      {"/S /NoDesktop /log=C:\\setup.log", "silent nodesktop LOG[C:\\setup.log]"},
      {"/P \"/GROUP=My Games\\Tavlo\" /D=C:\\Program Files\\My Games\\Tavlo",
       "progress D[C:\\Program Files\\My Games\\Tavlo] GROUP[My Games\\Tavlo]"},
      {"/group=\"Games\\Tavlo\" /S", "silent GROUP[Games\\Tavlo]"},
      {"/GROUP= /S", "silent GROUP[]"},  // the Programs folder itself, as the wizard allows
      {"/LOG=\"C:\\My Logs\\tavlo.log\"", "wizard LOG[C:\\My Logs\\tavlo.log]"},
      // /D= takes the rest of the line, spaces included.
      {"/S /d=D:\\My Games\\Tavlo 3", "silent D[D:\\My Games\\Tavlo 3]"},
      {"/S /D=C:\\Games\\Tavlo\\  ", "silent D[C:\\Games\\Tavlo]"},
      {"  /S\t/D=C:\\Tavlo", "silent D[C:\\Tavlo]"},
  };
  for (const auto& c : cases) EXPECT_EQ(Describe(ParseSetupCommandLine(c.line)), c.read) << c.line;
}

// The first fault is kept with its argument; the switches around it are still read, for a
// run with a person at the wizard, which passes over what it cannot use.
TEST(SetupCommandLine, TellsWhatIsNotOursOrNotUsable) {
  const struct {
    const char* line;
    const char* read;
  } cases[] = {
      {"/X /S", "silent | not ours: /X"},
      {"/S D=C:\\Tavlo", "silent | not ours: D=C:\\Tavlo"},  // the slash forgotten
      {"-S", "wizard | not ours: -S"},
      {"/SILENT /S", "silent | not ours: /SILENT"},
      {"/S=1", "wizard | not ours: /S=1"},
      {"/S /P", "silent | two modes: /P"},
      {"/S /LOG=", "silent | bad value: /LOG="},
      {"/S /LOG=\"\"", "silent | bad value: /LOG="},
      {"/S \"/D=C:\\Tavlo\"", "silent | not ours: /D=C:\\Tavlo"},  // /D= is never quoted
      {"/S /D=", "silent | bad value: /D="},
      // What follows /D= is part of the path: a switch there is no folder name.
      {"/S /d=D:\\Games\\Tavlo /NODESKTOP", "silent | bad value: /d=D:\\Games\\Tavlo /NODESKTOP"},
      {"/S /D=Tavlo", "silent | bad value: /D=Tavlo"},
      {"/S /D=C:Tavlo", "silent | bad value: /D=C:Tavlo"},
      {"/S /D=C:\\", "silent | bad value: /D=C:\\"},
      {"/S /D=\\\\server\\share\\Tavlo", "silent | bad value: /D=\\\\server\\share\\Tavlo"},
      {"/S /D=\"C:\\My Games\\Tavlo\"", "silent | bad value: /D=\"C:\\My Games\\Tavlo\""},
      {"/S /D=C:\\Games\\\\Tavlo", "silent | bad value: /D=C:\\Games\\\\Tavlo"},
      {"/S /D=C:\\Games\\..\\Tavlo", "silent | bad value: /D=C:\\Games\\..\\Tavlo"},
      {"/S /D=C:\\Tavlo.", "silent | bad value: /D=C:\\Tavlo."},
      {"/S /D=C:\\Ta*vlo", "silent | bad value: /D=C:\\Ta*vlo"},
      {"/S /D=C:\\Games/Tavlo", "silent | bad value: /D=C:\\Games/Tavlo"},
      {"/Y /S /Z", "silent | not ours: /Y"},
      {"/S /NODESKTOP /X /GROUP=Cards", "silent nodesktop GROUP[Cards] | not ours: /X"},
  };
  for (const auto& c : cases) EXPECT_EQ(Describe(ParseSetupCommandLine(c.line)), c.read) << c.line;
}

// Whom to install for: either switch in any letter case, given twice or not; both at once
// choose neither and are a fault, which /S and /P refuse.
TEST(SetupCommandLine, ReadsTheScopeSwitches) {
  const struct {
    const char* line;
    const char* read;
  } cases[] = {
      {"/ALLUSERS", "wizard allusers"},
      {"/s /allusers", "silent allusers"},
      {"/P /CurrentUser", "progress currentuser"},
      {"/currentuser /CURRENTUSER /S", "silent currentuser"},
      {"/S /ALLUSERS /CURRENTUSER", "silent bothscopes | two scopes: /CURRENTUSER"},
      {"/CURRENTUSER /ALLUSERS /CURRENTUSER", "wizard bothscopes | two scopes: /ALLUSERS"},
      {"/ALLUSER /S", "silent | not ours: /ALLUSER"},
      {"/S /D=C:\\Games\\Tavlo /ALLUSERS", "silent | bad value: /D=C:\\Games\\Tavlo /ALLUSERS"},
  };
  for (const auto& c : cases) EXPECT_EQ(Describe(ParseSetupCommandLine(c.line)), c.read) << c.line;
}

// Values too long for the wizard's own fields are refused, never cut into another name.
TEST(SetupCommandLine, RefusesValuesLongerThanTheirFields) {
  std::string group(258, 'g');
  EXPECT_EQ(Describe(ParseSetupCommandLine(("/GROUP=" + group).c_str())),
            "wizard GROUP[" + group + "]");
  SetupOptions longer = ParseSetupCommandLine(("/GROUP=" + group + "g").c_str());
  EXPECT_FALSE(longer.hasGroup);
  EXPECT_EQ(longer.fault, CommandLineFault::BadValue);

  std::string path = "C:\\" + std::string(320, 'd');  // 323 characters: the most there is room for
  EXPECT_TRUE(ParseSetupCommandLine(("/D=" + path).c_str()).hasDestination);
  SetupOptions deeper = ParseSetupCommandLine(("/D=" + path + "d").c_str());
  EXPECT_FALSE(deeper.hasDestination);
  EXPECT_EQ(deeper.fault, CommandLineFault::BadValue);

  SetupOptions log = ParseSetupCommandLine(("/LOG=C:\\" + std::string(300, 'l')).c_str());
  EXPECT_FALSE(log.hasLog);
  EXPECT_EQ(log.fault, CommandLineFault::BadValue);
  SetupOptions huge = ParseSetupCommandLine(("/S /" + std::string(5000, 'x')).c_str());
  EXPECT_EQ(huge.fault, CommandLineFault::BadValue);
  EXPECT_EQ(std::string(huge.faultArgument), "/" + std::string(126, 'x'));
}

TEST(SetupCommandLine, ADestinationIsAFullPathWindowsCanMakeAsNamed) {
  const struct {
    const char* path;
    bool usable;
  } cases[] = {
      {"C:\\Program Files\\Tavlo", true},
      {"z:\\Tavlo", true},
      {"C:\\Spiele\\Fran\xE7" "ais", true},
      {"C:\\My Games\\Tavlo 3", true},
      {"C:\\", false},
      {"C:", false},
      {"\\Tavlo", false},
      {"Tavlo", false},
      {"1:\\Tavlo", false},
      {"C:\\Tavlo\\", false},
      {"C:\\Tavlo \\x", false},
      {"C:\\.\\Tavlo", false},
      {"C:\\a:b", false},
      {"C:\\Tav\tlo", false},
      {"C:\\Tav|lo", false},
      {"C:\\Games\\NUL", false},
      {"C:\\con.txt\\Tavlo", false},
      {"C:\\Games\\nul .txt\\Tavlo", false},
      {"C:\\Games\\CONOUT$", false},
      {"C:\\Console\\Tavlo", true},
  };
  for (const auto& c : cases) EXPECT_EQ(IsUsableDestination(c.path), c.usable) << c.path;
}

// The switch the first process puts before its own line: read like every switch, in any
// letter case and before /D=; a value that is not two numbers is a bad value like any other
// (refused with /S, passed over in the wizard) and names no process.
TEST(SetupCommandLine, ReadsTheHandOverSwitchBeforeTheRestOfTheLine) {
  const struct {
    const char* line;
    const char* read;
  } cases[] = {
      {"/HANDOVER=1234:88 /S /D=C:\\My Games\\Tavlo",
       "silent D[C:\\My Games\\Tavlo] HANDOVER[1234:88]"},
      {"/handover=7:4 /LOG=C:\\s.log", "wizard LOG[C:\\s.log] HANDOVER[7:4]"},
      {"/HANDOVER=1234 /S", "silent | bad value: /HANDOVER=1234"},
      {"/HANDOVER=:5 /S", "silent | bad value: /HANDOVER=:5"},
      {"/HANDOVER=0:5", "wizard | bad value: /HANDOVER=0:5"},
      {"/HANDOVER=5:0x10", "wizard | bad value: /HANDOVER=5:0x10"},
      {"/HANDOVER=4294967296:5", "wizard | bad value: /HANDOVER=4294967296:5"},
      // /D= takes the rest: a switch after it is part of the destination.
      {"/D=C:\\Tavlo /HANDOVER=1:2", "wizard | bad value: /D=C:\\Tavlo /HANDOVER=1:2"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(Describe(ParseSetupCommandLine(c.line)), c.read);
  }
}
