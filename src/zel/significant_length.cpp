/*
 * Scans limbs downward from the top, stopping before the length word.
 */
#include "zel/zel.h"

uint32_t ZelSignificantLength(const uint32_t* field) {
  uint32_t s = field[0];
  while (s > 0 && field[s] == 0) --s;
  return s;
}
