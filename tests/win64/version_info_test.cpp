// The module's version resource read as Explorer's file properties read it:
// through version.dll, under wine.
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

// One string of the US English, Unicode block; empty when there is none.
std::wstring versionString(const std::vector<unsigned char>& info, const std::wstring& name) {
    void* value = nullptr;
    UINT length = 0;
    // The block name is hex: language 0409, then code page 04B0 (1200, Unicode), so ProductName is
    // looked up as \StringFileInfo\040904B0\ProductName.
    const std::wstring key = L"\\StringFileInfo\\040904B0\\" + name;
    if (!VerQueryValueW(info.data(), key.c_str(), &value, &length) || !value || length == 0) return L"";
    // The value points into info's own buffer, so the text is copied out here, up to its
    // terminating null.
    return std::wstring(static_cast<const wchar_t*>(value));
}

TEST(VersionResource, ExplorerShowsTheProductItsVersionAndWhatItIs) {
    const std::wstring module = std::filesystem::u8path(KH_TEST_MODULE).wstring();
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeW(module.c_str(), &ignored);
    // Stops the test here, since a size of 0 would leave the buffer below empty.
    ASSERT_GT(size, 0u) << "no version resource";
    std::vector<unsigned char> info(size);
    ASSERT_TRUE(GetFileVersionInfoW(module.c_str(), 0, size, info.data()));

    // Not a path: u8path serves only to turn the UTF-8 macro into the wide string the comparisons
    // need.
    const std::wstring version = std::filesystem::u8path(KH_TEST_VERSION).wstring();
    EXPECT_EQ(versionString(info, L"ProductName"), L"KestrelHue");
    EXPECT_EQ(versionString(info, L"ProductVersion"), version);
    EXPECT_EQ(versionString(info, L"FileVersion"), version);
    EXPECT_EQ(versionString(info, L"FileDescription"), L"KestrelHue colour-grading effect for OpenFX hosts");
    EXPECT_EQ(versionString(info, L"CompanyName"), L"The KestrelHue authors");
    EXPECT_EQ(versionString(info, L"OriginalFilename"), L"KestrelHue.ofx");

    // The root block holds the binary, language-independent fields; its length counts bytes, so it
    // is checked before the struct is read.
    void* fixed = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueW(info.data(), L"\\", &fixed, &length));
    ASSERT_GE(length, sizeof(VS_FIXEDFILEINFO));
    const auto* f = static_cast<const VS_FIXEDFILEINFO*>(fixed);
    EXPECT_EQ(f->dwSignature, 0xFEEF04BDu);
    // One DWORD packs major in the high word and minor in the low: 1.2 is 0x00010002.
    EXPECT_EQ(HIWORD(f->dwProductVersionMS), KH_TEST_VERSION_MAJOR);
    EXPECT_EQ(LOWORD(f->dwProductVersionMS), KH_TEST_VERSION_MINOR);
    EXPECT_EQ(f->dwFileType, DWORD(VFT_DLL));
}

}  // namespace
