// The module that holds the framework, its file, and the folders named after it, inside and
// outside a VST3 bundle (whose data travels inside it).
#include "Mirren/System/ModuleFileInfo.h"

#include "Mirren/System/ModuleFolders.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>

namespace
{

namespace System = Mirren::System;

// An address inside the test program's own code.
void CodeOfTheTestProgram() {}

// The default constructor takes no address and describes the module that holds the framework's own
// code. Here that is the executable, because the framework is linked into it.
TEST(ModuleFileInfoTest, TheFrameworkLivesInTheTestProgram)
{
    const System::CModuleFileInfo info;
    // On Linux this link names the running executable by its absolute path. The comparison is text
    // for text, so GetPath must give that full path and not the name used to start the program.
    const std::string program = std::filesystem::read_symlink("/proc/self/exe").string();
    EXPECT_EQ(std::string(info.GetPath()), program);
    EXPECT_EQ(std::string(info.GetFileName()), std::filesystem::path(program).filename().string());
    EXPECT_NE(info.GetHandle(), nullptr);

    // Any address inside the program gives the same record.
    const System::CModuleFileInfo here(reinterpret_cast<const void*>(&CodeOfTheTestProgram));
    EXPECT_STREQ(here.GetPath(), info.GetPath());
    EXPECT_EQ(here.GetHandle(), info.GetHandle());
}

TEST(ModuleFileInfoTest, AnAddressInASharedLibraryNamesThatLibrary)
{
    // The pointer's type picks the double overload of std::cos, since an overloaded name has no
    // address until one is chosen.
    double (*const cosine)(double) = &std::cos;
    const System::CModuleFileInfo info(reinterpret_cast<const void*>(cosine));
    const std::string name = info.GetFileName();
    // With position 0, rfind can match only at the very start, so "libm.so.6" gives 0 and a name
    // with "libm" further on gives npos. The rest of the name may vary.
    EXPECT_EQ(name.rfind("libm", 0), 0u) << info.GetPath();
    EXPECT_EQ(info.GetPath()[0], '/');
    EXPECT_NE(info.GetHandle(), System::CModuleFileInfo().GetHandle());
}

TEST(ModuleFileInfoTest, AnAddressOutsideEveryModuleGivesNoPath)
{
    // A local variable lies on the thread's stack, which belongs to no loaded file.
    const int onTheStack = 0;
    const System::CModuleFileInfo info(&onTheStack);
    EXPECT_EQ(info.GetHandle(), nullptr);
    // EXPECT_STREQ tells a null pointer from "", so this holds GetPath to an empty text that
    // callers can use without a null check.
    EXPECT_STREQ(info.GetPath(), "");
    EXPECT_STREQ(info.GetFileName(), "");
}

TEST(ModuleFoldersTest, BundleNamesTheModule)
{
    // A bundle needs a named folder ending in ".vst3", then "Contents" in that exact case, then
    // one non-empty folder, then the library. "/p/A.vst3/Contents//A.so" fails on the empty
    // folder, so it names itself.
    const struct
    {
        const char* modulePath;
        const char* namingPath;
        const char* dataFolder;
    } kCases[] = {
        {"/p/VX Corvex VST3.vst3/Contents/x86_64-linux/VX Corvex VST3.so", "/p/VX Corvex VST3.vst3",
         "/p/VX Corvex VST3.vst3/Contents/Resources"},
        {"/p/A.vst3/Contents/aarch64-linux/A.so", "/p/A.vst3", "/p/A.vst3/Contents/Resources"},
        {"A.vst3/Contents/x86_64-linux/A.so", "A.vst3", "A.vst3/Contents/Resources"},
        {"\\p\\A.vst3\\Contents\\x86_64-linux\\A.so", "\\p\\A.vst3",
         "\\p\\A.vst3\\Contents\\Resources"},
        // A bundle whose library has another name: the data stays the bundle's.
        {"/p/A.B.vst3/Contents/x86_64-linux/C.so", "/p/A.B.vst3", "/p/A.B.vst3/Contents/Resources"},
        // Not a bundle: the library names itself.
        {"/usr/lib/vst/Reverb.so", "/usr/lib/vst/Reverb.so", "/usr/lib/vst/Reverb data"},
        {"/p/A.vst3/Contents/A.so", "/p/A.vst3/Contents/A.so", "/p/A.vst3/Contents/A data"},
        {"/p/A.vst3/contents/x86_64-linux/A.so", "/p/A.vst3/contents/x86_64-linux/A.so",
         "/p/A.vst3/contents/x86_64-linux/A data"},
        {"/p/A.vst2/Contents/x86_64-linux/A.so", "/p/A.vst2/Contents/x86_64-linux/A.so",
         "/p/A.vst2/Contents/x86_64-linux/A data"},
        {"/p/.vst3/Contents/x86_64-linux/A.so", "/p/.vst3/Contents/x86_64-linux/A.so",
         "/p/.vst3/Contents/x86_64-linux/A data"},
        {"/p/A.vst3/Contents//A.so", "/p/A.vst3/Contents//A.so", "/p/A.vst3/Contents//A data"},
        {"/opt/app/tool", "/opt/app/tool", "/opt/app/tool data"},
        {"tool", "tool", "tool data"},
        {"", "", ""},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.modulePath);
        EXPECT_STREQ(System::GetBundleOrModulePath(c.modulePath).c_str(), c.namingPath);
        // Outside a bundle the extension gives way to " data", so "Reverb.so" becomes "Reverb
        // data" and "tool" becomes "tool data". An empty path stays empty.
        EXPECT_STREQ(System::MakeModuleDataFolderPath(c.modulePath).c_str(), c.dataFolder);
    }
    EXPECT_STREQ(System::GetBundleOrModulePath(nullptr).c_str(), "");
}

TEST(ModuleFoldersTest, DataFolderOfTheTestProgramLiesBesideIt)
{
    // The function hands over a char array through the pointer, and the caller must release it
    // with delete[].
    char* folder = nullptr;
    System::GetModuleDataFolderPath(&folder);
    const std::unique_ptr<char[]> owned(folder);
    ASSERT_NE(owned, nullptr);
    const std::string program = System::CModuleFileInfo().GetPath();
    // This form holds while the test program's file name has no extension, since an extension
    // would be replaced and not kept before " data".
    EXPECT_EQ(std::string(owned.get()), program + " data");
}

} // namespace
