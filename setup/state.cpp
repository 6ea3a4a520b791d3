#include "setup/state.h"

#include "setup/catalogue.h"
#include "setup/product.h"
#include "setup/text.h"

SetupState setupState;

void SetDefaultChoices() {
  CopyText(setupState.destinationDir, DefaultDestination);
  CopyText(setupState.programGroup, DefaultProgramGroup);
}

void ResetSetupState() {
  setupState = SetupState();
  SetDefaultChoices();
}

void EstimateInstallSize() {
  setupState.spaceNeeded += SumInstallEstimate(FileTable, FileTableCount);
}

void FindReadmeRow() {
  setupState.readmeIndex = FindFirstRowWithFlag(FileTable, FileTableCount, FlagReadme);
}
