#include "tests/support/install_fixture.h"

#include "setup/state.h"
#include "tests/support/files.h"
#include "tests/support/system.h"

void InstallFixture::SetUp() {
  StartFreshState();
  DeleteTree(root_);
}

void InstallFixture::TearDown() {
  EndRun();
  DeleteTree(root_);
}

void InstallFixture::StartRun() {
  progress_ = std::make_unique<Progress>(nullptr);
  setupState.progress = progress_.get();
  log_ = std::make_unique<Log>();
  setupState.log = log_.get();
}

void InstallFixture::EndRun() {
  setupState.progress = nullptr;
  setupState.log = nullptr;
  progress_.reset();
  log_.reset();
}

std::vector<std::string> InstallFixture::Recorded() const {
  std::vector<std::string> entries;
  for (Rxml* entry = log_->full->children.First(); entry; entry = List<Rxml>::Next(entry))
    entries.push_back(std::string(entry->name) + " " + (entry->GetText() ? entry->GetText() : ""));
  return entries;
}
