// Code pages: size and placement arithmetic, placement near the JIT's code, the two views of a
// block, reference counting and release, and generated code that runs.
#include "Mirren/AngelScriptEngine/JIT/JITCodePage.h"

#include "Mirren/AngelScriptEngine/JIT/Assembler.h"
#include "Mirren/AngelScriptEngine/JIT/JITHelpers.h"
#include "tests/Mirren/AngelScriptEngine/JIT/JITTestSupport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <sys/mman.h>
#include <unistd.h>

namespace Mirren::AngelScriptEngine::JIT
{
namespace
{

using namespace assembler;

// The permission field ("r-xs") of the mapping of /proc/self/maps that holds address.
std::string PermissionsAt(const void* address)
{
    std::ifstream maps("/proc/self/maps");
    std::string line;
    const uintptr_t wanted = reinterpret_cast<uintptr_t>(address);
    while (std::getline(maps, line))
    {
        std::istringstream fields(line);
        std::string range;
        std::string permissions;
        fields >> range >> permissions;
        const size_t dash = range.find('-');
        const uintptr_t from = std::stoull(range.substr(0, dash), nullptr, 16);
        const uintptr_t to = std::stoull(range.substr(dash + 1), nullptr, 16);
        if (wanted >= from && wanted < to)
            return permissions;
    }
    return "";
}

bool IsMapped(const void* address)
{
    unsigned char residency = 0;
    const uintptr_t pageStart =
        reinterpret_cast<uintptr_t>(address) & ~static_cast<uintptr_t>(sysconf(_SC_PAGESIZE) - 1);
    return mincore(reinterpret_cast<void*>(pageStart), 1, &residency) == 0;
}

TEST(JITCodePageTest, SizeAndStepArithmetic)
{
    const struct
    {
        uint32_t requested;
        size_t systemPage;
        uint32_t usable;
        size_t step;
    } kCases[] = {
        {8192, 4096, 8190, 8192},        // an exact multiple still loses 2 bytes
        {262140, 4096, 262142, 262140},  // the standard request: 64 pages less 2 bytes
        {100000, 4096, 102398, 100000},  // the request itself is the step
        {1000, 4096, 4094, 8192},        // a small request steps by twice the granularity
        {100000, 65536, 131070, 131072}, // with 64 KB granularity the step is 128 KB
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.requested);
        EXPECT_EQ(JITCodePage::UsableBytes(c.requested, c.systemPage), c.usable);
        EXPECT_EQ(JITCodePage::PlacementStep(c.requested, c.systemPage), c.step);
    }
}

TEST(JITCodePageTest, PlacedAboveAndNearTheHelpers)
{
    // The compiler's hint: an address inside the runtime helpers.
    const void* const near = reinterpret_cast<const void*>(&jitInstructionLength);
    testing::TestPage first(JITCodePage::kStandardRequestBytes, near);
    testing::TestPage second(JITCodePage::kStandardRequestBytes, near);
    for (const testing::TestPage* page : {&first, &second})
    {
        ASSERT_TRUE((*page)->IsUsable());
        EXPECT_EQ((*page)->size, 262142u);
        EXPECT_EQ((*page)->used, 0u);
        EXPECT_EQ((*page)->references, 1);
        const intptr_t distance =
            reinterpret_cast<intptr_t>((*page)->page) - reinterpret_cast<intptr_t>(near);
        EXPECT_GT(distance, 0);
        EXPECT_LT(distance, intptr_t{1} << 31);
    }
    EXPECT_NE(first->page, second->page);
}

TEST(JITCodePageTest, NoViewIsWritableAndExecutable)
{
    testing::TestPage page;
    ASSERT_TRUE(page->IsUsable());
    const std::string executable = PermissionsAt(page->page);
    const std::string writable = PermissionsAt(page->WritableAt(page->page));
    EXPECT_EQ(executable.substr(0, 3), "r-x");
    EXPECT_EQ(writable.substr(0, 3), "rw-");
    EXPECT_EQ(page->WritableAt(page->page + page->size), nullptr);
    EXPECT_EQ(page->WritableAt(page->page - 1), nullptr);
}

TEST(JITCodePageTest, GeneratedCodeRuns)
{
    testing::TestPage page;
    Emitter e(*page, 32);
    uint8_t* const entry = e.cur;
    Reg(e, RAX, 32).MovImm(42);
    e.Ret();
    EXPECT_EQ(page.Bytes(entry, e.cur), (std::vector<uint8_t>{0xB8, 42, 0, 0, 0, 0xC3}));
    const auto function = reinterpret_cast<int (*)()>(entry);
    EXPECT_EQ(function(), 42);
}

TEST(JITCodePageTest, ReleasedWithTheLastReference)
{
    JITCodePage* const page = new JITCodePage(8192, nullptr);
    ASSERT_TRUE(page->IsUsable());
    uint8_t* const block = page->page;
    uint8_t* const writable = page->WritableAt(block);
    for (int i = 0; i < 3; ++i)
        page->Grab(); // three functions share the page with the compiler's own reference
    for (int i = 0; i < 3; ++i)
        page->Drop();
    EXPECT_EQ(page->references, 1);
    EXPECT_TRUE(IsMapped(block));
    page->Drop();
    EXPECT_FALSE(IsMapped(block));
    EXPECT_FALSE(IsMapped(writable));
}

} // namespace
} // namespace Mirren::AngelScriptEngine::JIT
