// The window system in a module that a host loads and unloads many times, as it does a plug-in:
// the process-wide tables the module made (the desktop, the drawing objects, the cursors) go
// with it, instead of staying on the heap where nothing reaches them any more.
#include "tests/Support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

namespace Platform
{
namespace
{

const char* const kModulePath = CORVEX_PLATFORM_TABLES_MODULE;
constexpr int kRounds = 4;

// Loads the module, has it fill its tables, and unloads it; false, with the reason recorded, when
// a step fails or the module stays mapped.
bool LoadUseAndUnload()
{
    void* const module = dlopen(kModulePath, RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr)
    {
        ADD_FAILURE() << dlerror();
        return false;
    }
    auto* const use = reinterpret_cast<bool (*)()>(dlsym(module, "UseWindowSystemTables"));
    const bool isUsed = use != nullptr && use();
    EXPECT_TRUE(isUsed);
    EXPECT_EQ(dlclose(module), 0) << dlerror();
    // A module that could not be unloaded would keep its tables and prove nothing.
    void* const stillMapped = dlopen(kModulePath, RTLD_NOW | RTLD_LOCAL | RTLD_NOLOAD);
    EXPECT_EQ(stillMapped, nullptr);
    if (stillMapped != nullptr)
        dlclose(stillMapped);
    return isUsed && stillMapped == nullptr;
}

TEST(ModuleUnloadTest, UnloadingTheModuleGivesBackItsWindowSystemTables)
{
    // The first round starts what stays with the process, outside the module.
    ASSERT_TRUE(LoadUseAndUnload());
    // The module allocates through the program's operators, so that this thread's count sees
    // each block its tables hold.
    Mirren::Testing::CThreadAllocationCounter counter;
    counter.Start();
    for (int round = 0; round < kRounds; ++round)
        ASSERT_TRUE(LoadUseAndUnload());
    counter.Stop();
    ASSERT_GT(counter.GetAllocationsCount(), 0);
    EXPECT_EQ(counter.GetAllocationsCount() - counter.GetFreesCount(), 0);
}

} // namespace
} // namespace Platform
