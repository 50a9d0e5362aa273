// The two SSA demonstrations: actions 6 (acyclic convolution, a 432-bit square) and 7 (negacyclic
// convolution, a 928-bit square modulo 2^928 + 1), computed step by step with general ZelField
// operations and dumped to the log in decimal so that the SSA square can be compared with the
// classic one.
//
// The demonstrations share one set of static fields, so only one runs at a time: a demonstration
// started while one is running (from a window message dispatched by its cancellation polls)
// returns at once and writes nothing. A cancel or exit seen by one of the classic squarings ends
// the demonstration after that squaring: the partial square is not dumped, and the closing
// separator line is the last line written.
#pragma once

#include <cstdint>

void Action6();
void Action7();

// True while a demonstration runs.
bool DemonstrationRunning();

// Test seam: fills the input field (64 limbs) in place of the random generator; the demonstration
// then cuts it to `bits` bits (432 or 928) as it does a random number. nullptr: the generator.
using DemoInputSource = void (*)(uint32_t* input, uint32_t bits);
void SetDemoInputSource(DemoInputSource source);
