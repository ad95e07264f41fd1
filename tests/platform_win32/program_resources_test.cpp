// The resources built into tolvarn-viewer.exe, read back from the file as Windows reads
// them: the application icon in every size made from data/icons, the version, and the
// manifest that asks for the themed controls and per-monitor DPI awareness.

#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

namespace {

// Maps the viewer's executable afresh for each test as data, so that none of its code runs, and
// hands out its resources as byte strings. The icon and manifest tests read through this mapping,
// while the version test goes by the file's path through the version API.
class ViewerResources : public testing::Test {
 protected:
  void SetUp() override {
    module_ = LoadLibraryExW(TOLVARN_VIEWER_EXE, nullptr,
                             LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    ASSERT_NE(module_, nullptr) << "cannot read " << TOLVARN_VIEWER_EXE;
  }
  void TearDown() override {
    // A failed assertion in SetUp skips the test body but not TearDown, so the handle can still be
    // null here.
    if (module_ != nullptr) {
      FreeLibrary(module_);
    }
  }

  // Copies by the resource's size, since binary data may hold zero bytes. A resource that is not
  // found gives an empty string, so callers check the length before they index.
  std::string resource(LPCWSTR type, LPCWSTR name) const {
    HRSRC found = FindResourceW(module_, name, type);
    if (found == nullptr) {
      return {};
    }
    const auto* data = static_cast<const char*>(LockResource(LoadResource(module_, found)));
    return std::string(data, SizeofResource(module_, found));
  }

  HMODULE module_ = nullptr;
};

TEST_F(ViewerResources, IconHoldsEverySizeOfTheApplicationIcon) {
  const std::string group = resource(RT_GROUP_ICON, MAKEINTRESOURCEW(1));
  ASSERT_GE(group.size(), 6u);
  const auto count = static_cast<unsigned char>(group[4]);
  // A 6-byte header, its count at offset 4, then 14 bytes an image: six images make 6 + 14 * 6 =
  // 90 bytes.
  ASSERT_EQ(group.size(), 6u + 14u * count);
  std::vector<int> sizes;
  for (unsigned i = 0; i < count; ++i) {
    const int width = static_cast<unsigned char>(group[6 + 14 * i]);
    // The width is a single byte, so 256 does not fit and is stored as 0.
    sizes.push_back(width == 0 ? 256 : width);
  }
  EXPECT_EQ(sizes, (std::vector<int>{16, 32, 48, 64, 128, 256}));
  HICON icon = static_cast<HICON>(
      LoadImageW(module_, MAKEINTRESOURCEW(1), IMAGE_ICON, 32, 32, LR_DEFAULTCOLOR));
  EXPECT_NE(icon, nullptr);
  if (icon != nullptr) {
    // Loaded without LR_SHARED, the icon is the caller's to destroy.
    DestroyIcon(icon);
  }
}

TEST_F(ViewerResources, ManifestAsksForThemedControlsAndPerMonitorDpiAwareness) {
  const std::string manifest = resource(RT_MANIFEST, MAKEINTRESOURCEW(1));
  ASSERT_FALSE(manifest.empty());
  for (const char* wanted : {"Microsoft.Windows.Common-Controls", "version=\"6.0.0.0\"",
                             ">true/pm<", ">PerMonitorV2, PerMonitor<", "level=\"asInvoker\""}) {
    EXPECT_NE(manifest.find(wanted), std::string::npos) << wanted;
  }
}

TEST_F(ViewerResources, VersionIsTheProjectsVersion) {
  DWORD ignored = 0;
  const DWORD size = GetFileVersionInfoSizeW(TOLVARN_VIEWER_EXE, &ignored);
  ASSERT_GT(size, 0u);
  std::vector<char> info(size);
  ASSERT_TRUE(GetFileVersionInfoW(TOLVARN_VIEWER_EXE, 0, size, info.data()));
  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT length = 0;
  // The pointer returned lies inside info, which must outlive it.
  ASSERT_TRUE(VerQueryValueW(info.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
  // MAKELONG takes the low word first: version 2.3.4 reads 0x00020003 here and 0x00040000 below.
  EXPECT_EQ(fixed->dwFileVersionMS, MAKELONG(TOLVARN_VERSION_MINOR, TOLVARN_VERSION_MAJOR));
  EXPECT_EQ(fixed->dwFileVersionLS, MAKELONG(0, TOLVARN_VERSION_PATCH));
  wchar_t* name = nullptr;
  ASSERT_TRUE(VerQueryValueW(info.data(), L"\\StringFileInfo\\040904B0\\OriginalFilename",
                             reinterpret_cast<void**>(&name), &length));
  EXPECT_STREQ(name, L"tolvarn-viewer.exe");
}

}  // namespace
