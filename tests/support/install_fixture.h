// A fresh state for tests of the install's operations: the program's own dialogs and
// payload in this test program, a destination folder of the test's own, and the progress
// window and log that the operations reach through setupState.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "setup/journal/log.h"
#include "setup/progress/progress.h"

class InstallFixture : public testing::Test {
 protected:
  // Everything the test creates lives below this folder, removed before and after.
  explicit InstallFixture(std::string root) : root_(std::move(root)) {}
  void SetUp() override;
  void TearDown() override;

  // Creates the progress window and the log, as the install does once the destination is
  // final, and makes them current.
  void StartRun();
  void EndRun();

  // The log's uninstall record: "TAG text", in recording order (this run's entries only, when
  // the destination held no Uninstall.dat).
  std::vector<std::string> Recorded() const;

  const std::string root_;
  std::unique_ptr<Progress> progress_;
  std::unique_ptr<Log> log_;
};
