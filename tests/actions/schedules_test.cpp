// The fixed schedules against the rules they are built by.
#include "actions/schedules.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

template <size_t N>
std::vector<uint32_t> Sizes(const uint32_t (&schedule)[N]) {
  std::vector<uint32_t> sizes;
  for (size_t i = 0; i < N && schedule[i] != 0; ++i) sizes.push_back(schedule[i]);
  return sizes;
}

uint32_t TimesRootTwoDown32(uint64_t p) {
  // floor(p sqrt 2) by integer square root of 2 p^2, then down to a multiple of 32.
  uint64_t r = static_cast<uint64_t>(std::sqrt(2.0 * double(p) * double(p)));
  while (r * r > 2 * p * p) --r;
  while ((r + 1) * (r + 1) <= 2 * p * p) ++r;
  return static_cast<uint32_t>(r / 32 * 32);
}

TEST(Schedules, AFollowsItsConstruction) {
  std::vector<uint32_t> expected = {64, 256, 1024, 64, 90};
  for (uint64_t p = 128; p <= (uint64_t{1} << 30); p *= 2) {
    expected.push_back(static_cast<uint32_t>(p));
    expected.push_back(TimesRootTwoDown32(p));
  }
  expected.push_back(2145386496u);  // 2^31 - 2^21 in the place of 2^31
  expected.push_back(TimesRootTwoDown32(uint64_t{1} << 31));
  EXPECT_EQ(Sizes(ScheduleA), expected);
  EXPECT_EQ(ScheduleA[55], 0u);
  EXPECT_EQ(ScheduleA[54], 3037000480u);
}

TEST(Schedules, BIsHundredJPlusOneWith9900Ninetyninth) {
  std::vector<uint32_t> expected;
  for (uint32_t j = 1; j <= 140; ++j) expected.push_back(100 * j + 1);
  expected[98] = 9900;
  EXPECT_EQ(Sizes(ScheduleB), expected);
  EXPECT_EQ(ScheduleB[140], 0u);
}

TEST(Schedules, CHasItsOpeningSizesAndAscendingBandLimits) {
  const std::vector<uint32_t> c = Sizes(ScheduleC);
  ASSERT_EQ(c.size(), 88u);
  EXPECT_EQ(ScheduleC[88], 0u);
  EXPECT_EQ(std::vector<uint32_t>(c.begin(), c.begin() + 6),
            (std::vector<uint32_t>{64, 128, 256, 512, 1024, 64}));
  for (size_t i = 7; i < c.size(); ++i) EXPECT_LT(c[i - 1], c[i]) << "at index " << i;
  // 79 band limits from 128 to 1073217536, the one-million-digit size among them, two sizes after.
  EXPECT_EQ(c[6], 128u);
  EXPECT_EQ(c[85], 1073217536u);
  EXPECT_EQ(c[51], 3321929u);
  EXPECT_EQ(c[50], 3112960u);
  EXPECT_EQ(c[52], 3637248u);
  EXPECT_EQ(c[86], 1609564160u);
  EXPECT_EQ(c[87], 2145386496u);
  // Every band limit from 1024 bits up is a whole number of 512-bit blocks (a misread digit is not).
  for (size_t i = 6; i < 86; ++i)
    if (c[i] != 3321929u && c[i] >= 1024) {
      EXPECT_EQ(c[i] % 512, 0u) << c[i];
    }
}

}  // namespace
