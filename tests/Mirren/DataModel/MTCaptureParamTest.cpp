// Shared parameters: every set limited to the range with no way out, description changes that
// fire nothing, and typed text read within the range.
#include "Mirren/DataModel/MTCaptureParam.h"

#include "CaptureProbes.h"
#include "FunctionCommand.h"

#include "Mirren/System/CriticalSection.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

namespace Mirren::DataModel::Objects
{
namespace
{

using Testing::CEventCounter;
using Testing::TakeText;

// Checks that a shared parameter limits values when they are set, not when its range changes. Most
// tests set a range through the description, store a known start value, then set a number or text
// and read back the value and the events. The last test reads while another thread writes, relying
// on a rising sequence of whole numbers to expose a bad read.
constexpr double kMTCaptureParamNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInfinity = std::numeric_limits<double>::infinity();

// Changing the range does not touch the stored value, so callers set a value afterwards to bring
// it inside.
void MTCaptureParamSetRange(CMTCaptureParam& param, double min, double max)
{
    param.GetWritableInfo().SetMin(min);
    param.GetWritableInfo().SetMax(max);
}

TEST(MTCaptureParamTest, StartsAsARealParameterAtZero)
{
    const CMTCaptureParam param(nullptr);

    EXPECT_EQ(param.GetInfo().GetType(), kParamTypeReal);
    EXPECT_EQ(param.GetInfo().GetMin(), 0.0);
    EXPECT_EQ(param.GetInfo().GetMax(), 0.0);
    EXPECT_STREQ(param.GetInfo().GetName(), "");
    EXPECT_EQ(param.GetValue(), 0.0);
    EXPECT_FALSE(param.IsCaptured());
}

TEST(MTCaptureParamTest, EverySetIsLimitedToTheRange)
{
    // NaN compares false with both bounds, so the order of the checks decides where it ends up,
    // here at the maximum. For the reversed range, raising 1.5 to the minimum 2 and then cutting
    // it to the maximum gives 1.
    const struct
    {
        double min;
        double max;
        double value;
        double stored;
    } kCases[] = {
        {0.0, 1.0, 0.25, 0.25},
        {0.0, 1.0, 5.0, 1.0},
        {0.0, 1.0, -3.0, 0.0},
        {0.0, 1.0, kMTCaptureParamNaN, 1.0},
        {0.0, 1.0, kInfinity, 1.0},
        {0.0, 1.0, -kInfinity, 0.0},
        {-10.0, 10.0, -10.0, -10.0},
        // A minimum above the maximum sends every value to the maximum.
        {2.0, 1.0, 1.5, 1.0},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(::testing::Message() << c.min << ".." << c.max << " value " << c.value);
        CMTCaptureParam param(nullptr);
        MTCaptureParamSetRange(param, c.min, c.max);
        // The start is the middle of the range, which differs from the expected result in every
        // row but the reversed one; there 1.5 is already stored as 1.
        param.SetValue(0.5 * (c.min + c.max));

        param.SetValue(c.value);

        EXPECT_EQ(param.GetValue(), c.stored);
    }
}

TEST(MTCaptureParamTest, ANaNIsStoredAsTheMaximumAndAnnounced)
{
    CMTCaptureParam param(nullptr);
    MTCaptureParamSetRange(param, 0.0, 1.0);
    // Starting away from the maximum makes the later store of 1 a real change.
    param.SetValue(0.5);
    CEventCounter changed(param.GetValueChangedEvent());

    param.SetValue(kMTCaptureParamNaN);

    EXPECT_EQ(param.GetValue(), 1.0);
    EXPECT_EQ(changed.GetCount(), 1);
}

TEST(MTCaptureParamTest, SettingTheDefaultAgainFiresOnlyTheSetEvent)
{
    const CParamInfo source(kParamTypeReal, 0.0, 8.0, 3.0, "Gain", "dB");
    CMTCaptureParam param(nullptr);
    param.GetWritableInfo().CopyFrom(&source);
    // Copying the description brings in the default of 3 but does not store it as the value.
    param.SetValue(param.GetInfo().GetDefault());
    CEventCounter set(param.GetSetEvent());
    CEventCounter changed(param.GetValueChangedEvent());

    param.SetValue(3.0);

    EXPECT_EQ(param.GetValue(), 3.0);
    EXPECT_EQ(set.GetCount(), 1);
    EXPECT_EQ(changed.GetCount(), 0);
}

TEST(MTCaptureParamTest, ADescriptionChangeKeepsTheValueAndFiresNothingInsideTheLock)
{
    Testing::CLockProbe lock;
    CMTCaptureParam param(&lock);
    MTCaptureParamSetRange(param, 0.0, 1.0);
    param.SetValue(0.8);
    CEventCounter set(param.GetSetEvent());
    CEventCounter changed(param.GetValueChangedEvent());
    const int locksBefore = lock.GetNumLocks();

    // The value 0.8 now lies above the maximum and stays there until the next set. The write to
    // the description takes the lock once.
    param.GetWritableInfo().SetMax(0.5);

    EXPECT_EQ(param.GetValue(), 0.8);
    EXPECT_EQ(set.GetCount(), 0);
    EXPECT_EQ(changed.GetCount(), 0);
    EXPECT_EQ(lock.GetNumLocks(), locksBefore + 1);
    EXPECT_EQ(lock.GetDepth(), 0);

    // Setting the number already held still has an effect: it is limited to 0.5 first, so the
    // stored value moves.
    param.SetValue(0.8);
    EXPECT_EQ(param.GetValue(), 0.5);
}

TEST(MTCaptureParamTest, TypedTextIsReadAndLimited)
{
    // 3e2 is read as 300 and cut to 1. Text that is no number, or null, leaves the 0.5 set
    // beforehand, a value none of the readable texts produces.
    const struct
    {
        const char* text;
        double stored;
    } kCases[] = {
        {"0.25", 0.25}, {"-4", 0.0}, {"3e2", 1.0}, {"abc", 0.5}, {nullptr, 0.5},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.text == nullptr ? "(null)" : c.text);
        CMTCaptureParam param(nullptr);
        MTCaptureParamSetRange(param, 0.0, 1.0);
        param.SetValue(0.5);

        param.SetValueFromText(c.text);

        EXPECT_EQ(param.GetValue(), c.stored);
    }
}

TEST(MTCaptureParamTest, TextHasTheUnit)
{
    // An integer parameter shows no decimals, and a space separates the number from its unit.
    const CParamInfo source(kParamTypeInteger, -10.0, 10.0, 4.0, "Steps", "st");
    CMTCaptureParam param(nullptr);
    param.GetWritableInfo().CopyFrom(&source);
    param.SetValue(param.GetInfo().GetDefault());

    EXPECT_EQ(TakeText(param.GetValueAsText()), "4 st");
}

// The audio thread reads the number and the capture state without the lock while another
// thread writes them inside it: each read is a whole value the parameter held (the thread
// sanitizer build reports a plain read).
TEST(MTCaptureParamTest, TheNumberAndTheCaptureStateAreReadWithoutTheLock)
{
    constexpr int kWrites = 2000;
    System::CCriticalSection lock;
    CMTCaptureParam param(&lock);
    // The maximum equals the last number written, so no write is limited and the sequence keeps
    // rising.
    MTCaptureParamSetRange(param, 0.0, kWrites);
    const auto writes = [&] {
        for (int i = 1; i <= kWrites; ++i)
        {
            param.BeginCapture();
            param.SetValue(i);
            param.EndCapture();
        }
    };
    // Matches the parameter's starting value, so a read before the first write passes too.
    double last = 0.0;
    Testing::RunWhileRepeating(writes, [&] {
        const double read = param.GetValue();
        // One writer counts up, so a whole read never goes back.
        EXPECT_GE(read, last);
        // Only whole numbers are stored, so a fraction could come only from a mix of two writes.
        EXPECT_EQ(read, static_cast<int>(read));
        last = read;
        static_cast<void>(param.IsCaptured());
    });

    EXPECT_EQ(param.GetValue(), kWrites);
    EXPECT_FALSE(param.IsCaptured());
}

} // namespace
} // namespace Mirren::DataModel::Objects
