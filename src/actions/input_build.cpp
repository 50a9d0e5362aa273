// The input of one size: a single one bit 2^(bits-1), all ones 2^bits - 1, or random bits.
//
// Random inputs up to 131,072 bits come from the random generator directly. Above that the
// generator fills only the static random block (4096 limbs, the top one always 0) and the block is
// replicated: limbs 0 .. 4095 of the input take the block's limbs, then limb j takes limb j - 4094
// for j = 4094 .. bits/32 - 3, going upward, so limbs 0 .. 4093 repeat with a period of 4094 limbs.
// The limbs above keep the all-ones start value; that is what gives the input its exact bit length.
// Smaller random inputs get it from the length adjustment at the end (the generator always sets the
// top bit of the highest limb it fills, so the value is never 0 and the adjustment always ends).
#include <cstring>

#include "actions/actions.h"
#include "zel/zel.h"

namespace {

constexpr uint32_t DirectRandomLimitBits = 131072;
constexpr uint32_t RandomBlockLimbs = 4096;
constexpr uint32_t ReplicationPeriod = 4094;

uint32_t RandomBlock[1 + RandomBlockLimbs] = {RandomBlockLimbs};

// limb[j] <- limb[j - 4094] for j = 4094 .. 4094 + count - 1, in that order. Done a period at a
// time: within one period source and destination never overlap, and each period reads limbs that
// the one before has already written, exactly as the limb-by-limb walk upward does.
void ReplicateRandomBlock(uint32_t* limb, uint32_t count) {
  for (uint32_t done = 0; done < count;) {
    const uint32_t chunk = count - done < ReplicationPeriod ? count - done : ReplicationPeriod;
    std::memcpy(limb + ReplicationPeriod + done, limb + done, size_t{chunk} * 4);
    done += chunk;
  }
}

}  // namespace

void BuildInput(InputPattern pattern) {
  ZelSetSmall(InputField, 0);
  if (pattern == InputPattern::SingleOne) {
    ZelSetBit(InputField, InputBits - 1);
    return;
  }
  // 2^bits - 1; when bit `bits` lies beyond the field, 0 - 1 gives the same all-ones value.
  ZelSetBit(InputField, InputBits);
  ZelDecrement(InputField);
  if (pattern == InputPattern::AllOnes) return;

  if (InputBits <= DirectRandomLimitBits) {
    ZelRandom(InputField);
  } else {
    ZelRandom(RandomBlock);
    std::memcpy(InputField + 1, RandomBlock + 1, size_t{RandomBlockLimbs} * 4);
    ReplicateRandomBlock(InputField + 1, InputBits / 32 - RandomBlockLimbs);
  }
  // Length adjustment: shift by the excess or the shortfall until the value has exactly `bits` bits.
  for (uint32_t length = ZelBitLength(InputField); length != InputBits; length = ZelBitLength(InputField)) {
    if (length > InputBits)
      ZelShiftRight(InputField, length - InputBits);
    else
      ZelShiftLeft(InputField, InputBits - length);
  }
}

void LayOutFields(uint32_t* block, uint32_t inputLimbs, uint32_t productLimbs, size_t gapBytes) {
  InputField = block;
  InputField[0] = inputLimbs;
  ProductField = InputField + 1 + inputLimbs;
  ProductField[0] = productLimbs;
  ReferenceField =
      reinterpret_cast<uint32_t*>(reinterpret_cast<char*>(ProductField + 1 + productLimbs) + gapBytes);
  ReferenceField[0] = productLimbs;
}
