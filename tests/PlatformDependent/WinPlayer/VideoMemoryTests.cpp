/*
 * Runs video memory detection on small sysfs trees built in the temporary folder and checks both
 * the size in megabytes and the name of the step that found it. Each case in the table builds its
 * own tree, which is deleted when the test ends. The cases follow the order of the steps: the
 * adapter with a connected output, then the devices by number, then a fixed 64.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "PlatformDependent/WinPlayer/VideoMemory.h"

namespace
{
// A fake sysfs tree: class/drm/cardN/device with the memory entries and a driver link,
// class/drm/cardN-<output>/status.
class FakeSysfs
{
public:
  // Process id and counter keep trees of parallel runs and of successive tests apart. Removing the
  // folder first clears what an earlier process with the same id may have left.
  FakeSysfs()
  {
    static int s_Count = 0;
    root = std::filesystem::temp_directory_path() / ("vram" + std::to_string(getpid()) + "_" + std::to_string(++s_Count));
    std::filesystem::remove_all(root);
    std::filesystem::create_directories(root / "class/drm");
    std::filesystem::create_directories(root / "bus/pci/drivers");
  }
  ~FakeSysfs()
  {
    // The overload with an error code does not throw for a file system error, which a destructor
    // must not let out.
    std::error_code ignored;
    std::filesystem::remove_all(root, ignored);
  }
  // A null argument leaves that entry out altogether, which differs from "0\n", an entry that is
  // present and states no memory. The driver is a link whose target folder carries its name, as in
  // sysfs.
  void Card(int index, const char* driver, const char* vram, const char* gtt)
  {
    std::filesystem::path device = root / "class/drm" / ("card" + std::to_string(index)) / "device";
    std::filesystem::create_directories(device);
    if (driver != nullptr)
    {
      std::filesystem::create_directories(root / "bus/pci/drivers" / driver);
      std::filesystem::create_directory_symlink(root / "bus/pci/drivers" / driver, device / "driver");
    }
    if (vram != nullptr)
      Write(device / "mem_info_vram_total", vram);
    if (gtt != nullptr)
      Write(device / "mem_info_gtt_total", gtt);
  }
  // An output is a folder beside its card, such as card1-HDMI-A-1; the part after the first dash
  // is the name a monitor is matched with.
  void Output(int card, const char* name, const char* status)
  {
    std::filesystem::path folder = root / "class/drm" / ("card" + std::to_string(card) + "-" + name);
    std::filesystem::create_directories(folder);
    Write(folder / "status", std::string(status) + "\n");
  }
  static void Write(const std::filesystem::path& path, const std::string& text) { std::ofstream(path) << text; }

  std::filesystem::path root;
};

// Byte counts with the line end that sysfs writes. 2147483648 is one more than a signed 32-bit
// integer holds, so these cases also need 64-bit reading.
const char* const k512MiB = "536870912\n";
const char* const k2GiB = "2147483648\n";

// The name also becomes the GoogleTest name, so it must be unique and made of letters and digits.
// The builder is a plain function pointer, so its lambda cannot capture; a null monitor means that
// none is named.
struct VideoMemoryCase
{
  const char* name;
  void (*build)(FakeSysfs&);
  const char* monitor;
  int megabytes;
  const char* method;
};

// "DXGI" marks a size from the adapter step, "registry" one from the numbered devices, "fallback"
// the fixed 64. Sizes are whole megabytes, so 4096 bytes come to 0 and count as none. Number order
// puts card2 before card10, where text order would not, and card8 is already past the first eight,
// 0 to 7.
const VideoMemoryCase kCases[] = {
  {"OwnMemoryOfTheAdapterShowingTheGame",
   [](FakeSysfs& s) { s.Card(0, "amdgpu", k2GiB, k512MiB); s.Output(0, "HDMI-A-1", "connected"); }, nullptr, 2048, "DXGI"},
  {"NoOwnMemoryTakesTheSharedMemory",
   [](FakeSysfs& s) { s.Card(0, "amdgpu", "0\n", k512MiB); s.Output(0, "eDP-1", "connected"); }, nullptr, 512, "DXGI"},
  {"TheMonitorChoosesTheAdapter",
   [](FakeSysfs& s) {
     // Both cards drive a connected output, so only the monitor name decides: HDMI-A-1 belongs to
     // card1, which gives 2048 although card0 comes first.
     s.Card(0, "amdgpu", k512MiB, nullptr); s.Output(0, "DP-1", "connected");
     s.Card(1, "amdgpu", k2GiB, nullptr); s.Output(1, "HDMI-A-1", "connected");
   }, "HDMI-A-1", 2048, "DXGI"},
  {"AMonitorNoAdapterDrivesSkipsTheAdapterStep",
   [](FakeSysfs& s) { s.Card(0, "amdgpu", k512MiB, k2GiB); s.Output(0, "DP-1", "connected"); }, "HDMI-A-9", 512, "registry"},
  {"DisconnectedOutputsDriveNothing",
   [](FakeSysfs& s) { s.Card(0, "amdgpu", k2GiB, nullptr); s.Output(0, "DP-1", "disconnected"); }, nullptr, 2048, "registry"},
  {"LessThanOneMiBEverywhereIsNoSize",
   [](FakeSysfs& s) { s.Card(0, "amdgpu", "4096\n", "8192\n"); s.Output(0, "DP-1", "connected"); }, nullptr, 64, "fallback"},
  {"AValueThatIsNoNumberIsNotAcceptedAndTheNextDeviceIsTried",
   [](FakeSysfs& s) { s.Card(0, "amdgpu", "0x20000000\n", nullptr); s.Card(1, "amdgpu", k512MiB, nullptr); }, nullptr, 512, "registry"},
  {"AValueBeyond64BitsIsNotAccepted",
   [](FakeSysfs& s) { s.Card(0, "amdgpu", "99999999999999999999999\n", nullptr); }, nullptr, 64, "fallback"},
  {"DevicesAreTakenInNumberOrder",
   [](FakeSysfs& s) { s.Card(10, "amdgpu", k2GiB, nullptr); s.Card(2, "amdgpu", k512MiB, nullptr); }, nullptr, 512, "registry"},
  {"OnlyTheFirstEightDevicesAreAsked",
   [](FakeSysfs& s) { s.Card(8, "amdgpu", k2GiB, nullptr); }, nullptr, 64, "fallback"},
  {"ADriverThatStatesNoMemoryGivesTheFallback",
   [](FakeSysfs& s) { s.Card(0, "i915", nullptr, nullptr); s.Output(0, "eDP-1", "connected"); }, nullptr, 64, "fallback"},
  {"NoDrmAtAll", [](FakeSysfs&) {}, nullptr, 64, "fallback"},
};

class VideoMemoryTest : public ::testing::TestWithParam<VideoMemoryCase>
{
};

TEST_P(VideoMemoryTest, DetectsTheSizeAndTellsHow)
{
  FakeSysfs sysfs;
  GetParam().build(sysfs);
  // Starts as null so that the check below proves the call has set it.
  const char* method = nullptr;
  EXPECT_EQ(DetectVideoMemoryMBUnder(sysfs.root.string(), GetParam().monitor, &method), GetParam().megabytes);
  ASSERT_NE(method, nullptr);
  EXPECT_STREQ(method, GetParam().method);
}

INSTANTIATE_TEST_SUITE_P(Sysfs, VideoMemoryTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<VideoMemoryCase>& info) { return std::string(info.param.name); });

// A root that does not exist ends in the fallback like an empty tree, and a null method pointer is
// accepted. On the real machine the size is unknown, so only its lower bound and the reported
// method are checked.
TEST(VideoMemory, AMissingTreeStillAnswersAndTheMethodMayBeLeftOut)
{
  EXPECT_EQ(DetectVideoMemoryMBUnder("/nonexistent-sysfs-root", nullptr, nullptr), 64);
  const char* method = nullptr;
  EXPECT_GT(DetectVideoMemoryMB(nullptr, &method), -1);   // the real machine: whatever it has
  ASSERT_NE(method, nullptr);
}
}
