#include "setup/detect.h"

// Detection is not built yet: every run looks like a first installation.
void DetectPreviousInstall() {}
