// Kernel tests run once per processor path that this processor and build can run (portable C++,
// x86-64 without ADX, ADX): a test parameter, the path forced for the test through the one seam of
// base/cpu_features and the processor's own choice given back afterwards.
//
//   struct MyTest : supporttest::OnEveryCpuPath {};
//   TEST_P(MyTest, ...) { ... }
//   QUADREL_ON_EVERY_CPU_PATH(MyTest);
#pragma once

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "base/cpu_features.h"

namespace supporttest {

inline std::vector<CpuPath> RunnableCpuPaths() {
  std::vector<CpuPath> paths;
  for (CpuPath p : {CpuPath::Portable, CpuPath::Baseline, CpuPath::Adx})
    if (CpuPathRunnable(p)) paths.push_back(p);
  return paths;
}

inline std::string CpuPathTestName(const ::testing::TestParamInfo<CpuPath>& info) {
  return CpuPathName(info.param);
}

// Every kernel follows `path` while this lives.
struct ScopedCpuPath {
  explicit ScopedCpuPath(CpuPath path) { EXPECT_TRUE(ForceKernelPath(path)) << CpuPathName(path); }
  ~ScopedCpuPath() { ForceKernelPath(HostCpuPath()); }
  ScopedCpuPath(const ScopedCpuPath&) = delete;
  ScopedCpuPath& operator=(const ScopedCpuPath&) = delete;
};

class OnEveryCpuPath : public ::testing::TestWithParam<CpuPath> {
 protected:
  void SetUp() override { ASSERT_TRUE(ForceKernelPath(GetParam())) << CpuPathName(GetParam()); }
  void TearDown() override { ForceKernelPath(HostCpuPath()); }
};

}  // namespace supporttest

// How GoogleTest prints a path in a failing test's name.
inline void PrintTo(CpuPath path, std::ostream* os) {
  *os << CpuPathName(path);
}

#define QUADREL_ON_EVERY_CPU_PATH(Fixture)                                                          \
  INSTANTIATE_TEST_SUITE_P(CpuPaths, Fixture, ::testing::ValuesIn(supporttest::RunnableCpuPaths()), \
                           supporttest::CpuPathTestName)
