/*
 * Resets the log part by part, storage first.
 */
#include "log/log_testing.h"

#include "log/log_internal.h"

void ResetLogForTesting() {
  ResetStorageState();
  // A busy flag left set drops later lines.
  ResetWriterState();
  ResetCatalogueState();
  ResetReportState();
}
