#include "setup/state.h"

#include "common/product.h"
#include "common/text.h"
#include "setup/catalogue.h"

SetupState setupState;

void SetDefaultChoices() {
  DefaultDestinationOf(setupState.scope, setupState.destinationDir,
                       sizeof setupState.destinationDir);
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
