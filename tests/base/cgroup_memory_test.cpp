// The room the memory control groups leave, read from fake trees: cgroup v2 nested (a service in a
// slice), cgroup v1, a container that shows its own group as the top, and no limit at all; and a
// page block that such a group refuses although the machine has the memory.
#include "base/cgroup_memory.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "base/page_block.h"

namespace {

namespace fs = std::filesystem;
constexpr unsigned long long kMiB = 1ull << 20;

struct FakeFile {
  std::string path;  // below the tree's root
  std::string text;
};

class CgroupTree : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = fs::temp_directory_path() / ("quadrel_cgroup_" + std::to_string(getpid()) + "_" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root_);
  }
  void TearDown() override {
    SetPageBlockCgroupRoot(nullptr);
    fs::remove_all(root_);
  }
  void Make(const std::vector<FakeFile>& files) {
    fs::remove_all(root_);
    for (const FakeFile& f : files) {
      fs::create_directories((root_ / f.path).parent_path());
      std::ofstream(root_ / f.path) << f.text;
    }
  }
  static std::string N(unsigned long long mib) { return std::to_string(mib * kMiB) + "\n"; }

  fs::path root_;
};

const std::string kV2 = "sys/fs/cgroup/";
const std::string kV1 = "sys/fs/cgroup/memory/";
const std::string kService = "system.slice/quadrel.service/";

TEST_F(CgroupTree, TheSmallestRoomAlongThePathCounts) {
  struct Case {
    const char* what;
    std::vector<FakeFile> files;
    size_t room;
  };
  const std::vector<Case> cases = {
      {"v2, the service's own limit; reclaimable file pages are not usage",
       {{"proc/self/cgroup", "0::/system.slice/quadrel.service\n"},
        {kV2 + "system.slice/memory.max", "max\n"},
        {kV2 + "system.slice/memory.current", N(900)},
        {kV2 + kService + "memory.max", N(300)},
        {kV2 + kService + "memory.current", N(200)},
        {kV2 + kService + "memory.stat",
         "anon 1000\nfile 60000\nactive_file 3\ninactive_file " + std::to_string(50 * kMiB) + "\nslab 4\n"}},
       150 * kMiB},
      {"v2, the slice above is tighter than the service",
       {{"proc/self/cgroup", "0::/system.slice/quadrel.service\n"},
        {kV2 + "system.slice/memory.max", N(1024)},
        {kV2 + "system.slice/memory.current", N(1000)},
        {kV2 + kService + "memory.max", "max\n"},
        {kV2 + kService + "memory.current", N(10)}},
       24 * kMiB},
      {"v2 beside v1 (the hybrid layout): the unified mount",
       {{"proc/self/cgroup", "1:cpu:/\n0::/user.slice\n"},
        {kV2 + "unified/user.slice/memory.max", N(500)},
        {kV2 + "unified/user.slice/memory.current", N(100)}},
       400 * kMiB},
      {"v1: the memory controller's line, total_inactive_file",
       {{"proc/self/cgroup", "5:devices:/\n4:cpuacct,memory:/process_api/abc\n0::/\n"},
        {kV1 + "memory.limit_in_bytes", "9223372036854771712\n"},
        {kV1 + "memory.usage_in_bytes", N(5000)},
        {kV1 + "process_api/abc/memory.limit_in_bytes", N(256)},
        {kV1 + "process_api/abc/memory.usage_in_bytes", N(100)},
        {kV1 + "process_api/abc/memory.stat",
         "cache 1\ninactive_file 1\ntotal_inactive_file " + std::to_string(20 * kMiB) + "\n"}},
       176 * kMiB},
      {"a container: its group is the top of the mount, the path is not there",
       {{"proc/self/cgroup", "0::/docker/0123abcd\n"},
        {kV2 + "memory.max", N(100)},
        {kV2 + "memory.current", N(30)}},
       70 * kMiB},
      {"usage beyond the limit leaves no room",
       {{"proc/self/cgroup", "0::/a\n"}, {kV2 + "a/memory.max", N(100)}, {kV2 + "a/memory.current", N(120)}},
       0},
      {"no limit anywhere", {{"proc/self/cgroup", "0::/a\n"}, {kV2 + "a/memory.max", "max\n"}}, SIZE_MAX},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Make(c.files);
    EXPECT_EQ(CgroupMemoryRoomBytes(root_.c_str()), c.room);
  }
}

// Without a readable /proc/self/cgroup nothing limits.
TEST_F(CgroupTree, NoGroupFileMeansNoLimit) {
  Make({{"sys/fs/cgroup/memory.max", N(1)}});
  EXPECT_EQ(CgroupMemoryRoomBytes(root_.c_str()), SIZE_MAX);
}

// The page blocks weigh their requests against the group's room: a nested v2 service and a v1 group
// with little room refuse a block that the machine itself could give, and still give a small one.
TEST_F(CgroupTree, APageBlockBeyondTheGroupsRoomIsRefused) {
  for (const std::vector<FakeFile>& files :
       {std::vector<FakeFile>{{"proc/self/cgroup", "0::/system.slice/quadrel.service\n"},
                              {kV2 + "system.slice/memory.max", N(2048)},
                              {kV2 + "system.slice/memory.current", N(1900)},
                              {kV2 + kService + "memory.max", "max\n"}},
        std::vector<FakeFile>{{"proc/self/cgroup", "4:memory:/job\n"},
                              {kV1 + "job/memory.limit_in_bytes", N(300)},
                              {kV1 + "job/memory.usage_in_bytes", N(152)}}}) {
    Make(files);
    SetPageBlockCgroupRoot(root_.c_str());
    EXPECT_LE(PageBlockAvailableBytes(), 148 * kMiB);
    void* large = PageBlockAlloc(100 * kMiB);
    void* small = PageBlockAlloc(8 * kMiB);
    SetPageBlockCgroupRoot(nullptr);
    EXPECT_EQ(large, nullptr);
    EXPECT_NE(small, nullptr);
    PageBlockFree(large);
    PageBlockFree(small);
  }
}

}  // namespace
