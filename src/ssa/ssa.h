// Schönhage–Strassen squaring.
#pragma once

#include <cstdint>

// Squares input into result by SSA. kSel: bits 0-3 a forced k (0: from the band table), bits 4-31 the
// inner level's k (0: automatic); the single value 16 means k = 16. Status as the Zel squaring entries:
// 0, 4, 5, 6, 11, or the RunStatus value (1, 9, 10) after a cancelling poll.
void SsaSquare(uint32_t* status, uint32_t* result, uint32_t* input, uint32_t kSel);
