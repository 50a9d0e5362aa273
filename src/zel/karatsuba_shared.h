// What the Karatsuba square and multiply cores share, internal to the two: the size up to which a
// level runs in registers and the cancellation check of a large level. The register levels
// themselves are the kernel of zel/kernels/karatsuba_levels.h.
#pragma once

#include <cstdint>

#include "base/process_state.h"

namespace karatsuba {

// Levels up to this size run in registers (no work area).
constexpr uint32_t kRegisterLevels = 32;

// The half size at which a level polls for cancellation; larger levels read RunStatus.
constexpr uint32_t kPollHalfSize = 4096;

// Stops a large level when the shell asks for it: a poll at half size kPollHalfSize, a read above.
inline bool Cancelled(uint32_t h) {
  if (h < kPollHalfSize) return false;
  if (h == kPollHalfSize) CancellationPoll();
  return RunStatus != RunGoOn;
}

}  // namespace karatsuba
