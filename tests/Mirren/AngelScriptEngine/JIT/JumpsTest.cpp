// Forward jumps patched later, and generated functions whose open jumps cross to new pages,
// near and beyond 2 GB, through one and two page changes.
#include "Mirren/AngelScriptEngine/JIT/Assembler.h"

#include "tests/Mirren/AngelScriptEngine/JIT/JITTestSupport.h"

#include <gtest/gtest.h>

namespace Mirren::AngelScriptEngine::JIT
{
namespace
{

using namespace assembler;
using testing::TestPage;

constexpr uint64_t kBeyondReach = uint64_t{3} << 30; // 3 GB

bool IsFar(const JITCodePage& a, const JITCodePage& b)
{
    const int64_t d = reinterpret_cast<int64_t>(a.page) - reinterpret_cast<int64_t>(b.page);
    return d > INT32_MAX || d < INT32_MIN;
}

TEST(JITJumpsTest, ShortForwardJumpRange)
{
    TestPage page;
    Emitter e(*page, 32);
    uint8_t* const field = e.PrepJumpShort(Zero);
    e.cur = field + 128;
    e.EndJumpShort(field);
    EXPECT_EQ(page.Bytes(field - 1, field + 1), (std::vector<uint8_t>{0x74, 0x7F}));
    e.cur = field + 129;
    try
    {
        e.EndJumpShort(field);
        ADD_FAILURE() << "no error";
    }
    catch (const EmitError& error)
    {
        EXPECT_STREQ(error.message, "Short jump too long.");
    }
}

TEST(JITJumpsTest, NearForwardJumpInsideTheBlockGivesItsReserveBack)
{
    TestPage page;
    Emitter e(*page, 32);
    uint8_t* const field = e.PrepJumpLong(NotZero);
    EXPECT_EQ(e.farJumpReserve, Emitter::kTrampolineReserveBytes);
    e.cur += 300;
    e.EndJumpLong(field);
    EXPECT_EQ(e.farJumpReserve, 0u);
    EXPECT_EQ(page.Bytes(field - 2, field + 4),
              (std::vector<uint8_t>{0x0F, 0x85, 0x2C, 0x01, 0x00, 0x00}));
}

// A function of x (in EDI) with two conditional forward jumps opened on its first page and
// resolved after the code has moved on through the given pages: x = 0 answers 100, x = 1
// answers 101, anything else -1.
using Function = int (*)(int);

Function EmitTwoWayFunction(Emitter& e, const std::vector<JITCodePage*>& pages)
{
    uint8_t* const entry = e.cur;
    Reg(e, RDI).CmpImm(0);
    uint8_t* const isZero = e.PrepJumpLong(Zero);
    Reg(e, RDI).CmpImm(1);
    uint8_t* const isOne = e.PrepJumpLong(Zero);
    Reg(e, RAX).MovImm(static_cast<uint32_t>(-1));
    e.Ret();
    for (size_t i = 1; i < pages.size(); ++i)
    {
        e.ContinueOnPage(*pages[i - 1], *pages[i]);
        e.Ret(); // something written on each page, never reached
    }
    e.EndJumpLong(isZero);
    Reg(e, RAX).MovImm(100);
    e.Ret();
    e.EndJumpLong(isOne);
    Reg(e, RAX).MovImm(101);
    e.Ret();
    return reinterpret_cast<Function>(entry);
}

void ExpectAnswers(Function function)
{
    EXPECT_EQ(function(0), 100);
    EXPECT_EQ(function(1), 101);
    EXPECT_EQ(function(7), -1);
}

TEST(JITJumpsTest, OpenJumpsCrossToANearPage)
{
    TestPage first(8192);
    TestPage second(8192, first->page + first->size);
    ASSERT_FALSE(IsFar(*first, *second));
    Emitter e(*first, 32);
    ExpectAnswers(EmitTwoWayFunction(e, {&*first, &*second}));
    EXPECT_GT(first->used, 0u);
}

TEST(JITJumpsTest, OpenJumpsCrossBeyondTwoGigabytesThroughTrampolines)
{
    TestPage first(8192);
    TestPage second(8192, first->page + kBeyondReach);
    ASSERT_TRUE(second->IsUsable());
    ASSERT_TRUE(IsFar(*first, *second));
    Emitter e(*first, 32);
    const Function function = EmitTwoWayFunction(e, {&*first, &*second});
    ExpectAnswers(function);
    // After the continuation jump (13 bytes, far) the old page keeps 32 bytes for the two
    // jumps; two 13-byte trampolines fill them.
    const uint8_t* const area = first->page + first->used - 32;
    const std::vector<uint8_t> trampoline = first.Bytes(area, area + 13);
    EXPECT_EQ(trampoline[0], 0x49);
    EXPECT_EQ(trampoline[1], 0xBB);
    EXPECT_EQ((std::vector<uint8_t>(trampoline.end() - 3, trampoline.end())),
              (std::vector<uint8_t>{0x49, 0xFF, 0xE3}));
}

TEST(JITJumpsTest, OpenJumpsCrossTwoFarPageChanges)
{
    TestPage first(8192);
    TestPage second(8192, first->page + kBeyondReach);
    TestPage third(8192, second->page + kBeyondReach);
    ASSERT_TRUE(third->IsUsable());
    ASSERT_TRUE(IsFar(*first, *second) && IsFar(*second, *third) && IsFar(*first, *third));
    Emitter e(*first, 32);
    ExpectAnswers(EmitTwoWayFunction(e, {&*first, &*second, &*third}));
}

TEST(JITJumpsTest, PageChangeRefusesAPageWithoutMemory)
{
    TestPage first(8192);
    JITCodePage* const failed = new JITCodePage(0, nullptr);
    ASSERT_FALSE(failed->IsUsable());
    Emitter e(*first, 32);
    EXPECT_THROW(e.ContinueOnPage(*first, *failed), EmitError);
    Emitter onFailed(*failed, 32);
    EXPECT_THROW(onFailed.Ret(), EmitError);
    failed->Drop();
}

// A trampoline never writes past the room its page kept: with none kept, resolving the jump
// from a far page ends the compilation instead.
TEST(JITJumpsTest, TrampolineWithoutRoomEndsTheCompilation)
{
    TestPage first(8192);
    TestPage second(8192, first->page + kBeyondReach);
    ASSERT_TRUE(IsFar(*first, *second));
    Emitter e(*first, 32);
    uint8_t* const field = e.PrepJumpLong(Jump);
    e.farJumpReserve = 0; // as if the jump had not been counted
    e.ContinueOnPage(*first, *second);
    uint8_t* const areaEnd = first->page + first->used;
    try
    {
        e.EndJumpLong(field);
        ADD_FAILURE() << "no error";
    }
    catch (const EmitError& error)
    {
        EXPECT_STREQ(error.message, "Multi-page drifting! Can't recover from this.");
    }
    EXPECT_EQ(first.Bytes(areaEnd, areaEnd + 16), std::vector<uint8_t>(16, 0));
}

} // namespace
} // namespace Mirren::AngelScriptEngine::JIT
