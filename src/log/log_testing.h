// For tests only: the log's state is process-wide, so each test starts from program start.
#pragma once

#include <cstdint>

// Closes a disk log without a last line, gives the memory area back, withdraws both requests,
// removes the repaint hook, restores every catalogue record, English and ",", and frees the writer.
void ResetLogForTesting();

// The cycle counter that ReportProcessor reads (nullptr: the processor's own).
using ReportCycleCounter = uint64_t (*)();
void SetReportCycleCounterForTesting(ReportCycleCounter counter);
