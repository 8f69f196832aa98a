// Plug-in module loading over modules that the test tree builds: references, finding mapped
// modules, the loader's reasons for failures, entry lookup and bundles.
#include "Mirren/Audio/PluginHost/PluginModule.h"

#include "Mirren/Core/CharString.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <fstream>
#include <string>

namespace
{

using Mirren::Audio::PluginHost::FreePluginModule;
using Mirren::Audio::PluginHost::GetPluginModuleEntry;
using Mirren::Audio::PluginHost::GetPluginModuleLoadCount;
using Mirren::Audio::PluginHost::LoadPluginModule;
using Mirren::Audio::PluginHost::PluginModule;

// Set by the build as a string literal, since nothing here defines the macro. ModulePath adds the
// slash between directory and file name.
const std::string kModulesDir = CORVEX_HOST_TEST_MODULES_DIR;

std::string ModulePath(const char* name)
{
    return kModulesDir + "/" + name + ".so";
}

// Whether the process still maps the library at path.
bool IsMapped(const std::string& path)
{
    // RTLD_NOLOAD turns dlopen into a query: it yields a handle only when the library is already
    // resident, and null otherwise, without mapping it.
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NOLOAD);
    if (handle == nullptr)
        return false;
    // A successful query still takes a reference. Left unreleased, it would keep the library
    // mapped and make the later unmapped checks fail.
    dlclose(handle);
    return true;
}

TEST(PluginModuleTest, LoadsCountedReferencesUntilFreed)
{
    const std::string path = ModulePath("Counted");
    PluginModule first = LoadPluginModule(path.c_str());
    ASSERT_NE(first, nullptr);
    PluginModule second = LoadPluginModule(path.c_str());
    // The loader returns one handle per mapped library, so both variables name the same module and
    // either can be passed to release one reference.
    EXPECT_EQ(second, first);
    EXPECT_EQ(GetPluginModuleLoadCount(first), 2u);

    EXPECT_TRUE(FreePluginModule(first));
    EXPECT_EQ(GetPluginModuleLoadCount(first), 1u);
    EXPECT_TRUE(IsMapped(path));
    EXPECT_TRUE(FreePluginModule(second));
    // By now the handle is stale and serves merely as a value to look up; a module with no
    // references left counts 0.
    EXPECT_EQ(GetPluginModuleLoadCount(first), 0u);
    // Both references really went back to the loader.
    EXPECT_FALSE(IsMapped(path));
}

TEST(PluginModuleTest, FindsAModuleTheProcessMappedFirst)
{
    const std::string path = ModulePath("PreMapped");
    // Opened directly through the loader, so the plug-in host has no record of this reference.
    void* own = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(own, nullptr);
    // Another's reference is not one of ours.
    EXPECT_EQ(GetPluginModuleLoadCount(own), 0u);

    // Starts at the opposite of the expected answer, so a false afterwards shows that the call
    // wrote it.
    bool isNewlyLoaded = true;
    PluginModule found = LoadPluginModule(path.c_str(), &isNewlyLoaded);
    EXPECT_EQ(found, own);
    EXPECT_FALSE(isNewlyLoaded);
    EXPECT_EQ(GetPluginModuleLoadCount(found), 1u);

    // The find took a reference of its own: the module outlives the test's.
    dlclose(own);
    EXPECT_TRUE(IsMapped(path));
    EXPECT_TRUE(FreePluginModule(found));
    EXPECT_FALSE(IsMapped(path));
}

TEST(PluginModuleTest, ReportsANewLoadAndThenAFind)
{
    const std::string path = ModulePath("Fresh");
    // A precondition: were the library still mapped from elsewhere, the load below would be a find
    // and report false.
    ASSERT_FALSE(IsMapped(path));
    bool isNewlyLoaded = false;
    PluginModule loaded = LoadPluginModule(path.c_str(), &isNewlyLoaded);
    ASSERT_NE(loaded, nullptr);
    EXPECT_TRUE(isNewlyLoaded);
    EXPECT_EQ(GetPluginModuleLoadCount(loaded), 1u);

    // The flag is still true from the first load, so this call has to overwrite it.
    PluginModule found = LoadPluginModule(path.c_str(), &isNewlyLoaded);
    EXPECT_EQ(found, loaded);
    EXPECT_FALSE(isNewlyLoaded);
    EXPECT_EQ(GetPluginModuleLoadCount(loaded), 2u);

    EXPECT_TRUE(FreePluginModule(found));
    EXPECT_TRUE(FreePluginModule(loaded));
    EXPECT_FALSE(IsMapped(path));
}

TEST(PluginModuleTest, FailedLoadsKeepTheLoadersReason)
{
    const std::string notAModule = testing::TempDir() + "/NotAModule.so";
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before the loader reads it.
    std::ofstream(notAModule) << "This text is no shared object.\n";
    const std::string missing = kModulesDir + "/Missing.so";
    const struct
    {
        // Refers to the strings declared above, which outlive the table.
        const std::string& path;
        const char* reason;
    } kCases[] = {
        {missing, "No such file"},
        {notAModule, "NotAModule.so"},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.path);
        // Each failure runs without and with the optional flag, as a null flag pointer must be
        // accepted too.
        for (const bool isAskingNew : {false, true})
        {
            bool isNewlyLoaded = false;
            Mirren::Core::CCharString error;
            EXPECT_EQ(LoadPluginModule(c.path.c_str(), isAskingNew ? &isNewlyLoaded : nullptr,
                                       &error),
                      nullptr);
            // Matches a fragment of the loader's message, so the rest of its wording may vary.
            EXPECT_NE(error.Find(c.reason), -1) << error.c_str();
            // A failed load sets the flag to true when one is passed. Without one, the local keeps
            // its initial false, so in both passes it equals isAskingNew.
            EXPECT_EQ(isNewlyLoaded, isAskingNew);
        }
    }
}

TEST(PluginModuleTest, FindsOnlyTheModulesOwnEntries)
{
    const std::string path = ModulePath("Entries");
    PluginModule module = LoadPluginModule(path.c_str());
    ASSERT_NE(module, nullptr);
    using ValueFunction = int (*)();
    auto* own = reinterpret_cast<ValueFunction>(GetPluginModuleEntry(module, "HostTestModuleValue"));
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(own(), 42);

    // The loader reaches the dependency's export through the module's handle; it is not the
    // module's entry.
    EXPECT_NE(dlsym(module, "HostTestDependencyValue"), nullptr);
    // A plain dlsym on the handle also searches dependencies, as the line above shows, so the
    // lookup has to tell which library a found symbol belongs to.
    EXPECT_EQ(GetPluginModuleEntry(module, "HostTestDependencyValue"), nullptr);
    EXPECT_EQ(GetPluginModuleEntry(module, "NoSuchEntry"), nullptr);
    EXPECT_EQ(GetPluginModuleEntry(nullptr, "HostTestModuleValue"), nullptr);
    EXPECT_TRUE(FreePluginModule(module));
}

TEST(PluginModuleTest, ABundlePathLoadsItsInnerLibrary)
{
    // The bundle path must work with and without a trailing slash.
    for (const char* suffix : {"", "/"})
    {
        const std::string bundle = kModulesDir + "/Bundled.vst3" + suffix;
        SCOPED_TRACE(bundle);
        PluginModule module = LoadPluginModule(bundle.c_str());
        ASSERT_NE(module, nullptr);
        void* entry = GetPluginModuleEntry(module, "HostTestModuleValue");
        ASSERT_NE(entry, nullptr);
        Dl_info info{};
        ASSERT_NE(dladdr(entry, &info), 0);
        // dladdr names the file that contains the entry's address, which proves which library
        // inside the bundle was mapped. The comparison takes the end of the path because the
        // leading directory depends on the build.
        EXPECT_TRUE(std::string(info.dli_fname)
                        .ends_with("/Bundled.vst3/Contents/x86_64-linux/Bundled.so"))
            << info.dli_fname;
        EXPECT_TRUE(FreePluginModule(module));
    }
}

TEST(PluginModuleTest, NullModulesAreRefused)
{
    EXPECT_FALSE(FreePluginModule(nullptr));
    EXPECT_EQ(GetPluginModuleLoadCount(nullptr), 0u);
    bool isNewlyLoaded = false;
    EXPECT_EQ(LoadPluginModule(nullptr, &isNewlyLoaded), nullptr);
    // A null path is reported like any other failed load: null result, flag set to true.
    EXPECT_TRUE(isNewlyLoaded);
}

} // namespace
