// Shared values read as copies: the first value, the changed flag and the set event on every set,
// copies owned by the caller, and the lock around the value but not around the events.
#include "Mirren/Audio/Plugin/MTCaptureObjectFactory.h"

#include "Mirren/DataModel/CurveInfo.h"
#include "Mirren/DataModel/CustomPropertyInfo.h"
#include "Mirren/DataModel/EmptyDynamicPropertyValue.h"
#include "Mirren/DataModel/StringInfo.h"
#include "Mirren/DataModel/SurfaceInfo.h"
#include "Mirren/Math/ConstantFunction.h"
#include "Mirren/System/CriticalSection.h"

#include "tests/Mirren/DataModel/CaptureProbes.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>

namespace Mirren::Audio::Plugin
{
namespace
{

using DataModel::Objects::CCurveInfo;
using DataModel::Objects::CCustomPropertyInfo;
using DataModel::Objects::CStringInfo;
using DataModel::Objects::CSurfaceInfo;
using DataModel::Objects::IConstCurveInfo;
using DataModel::Objects::IConstCustomPropertyInfo;
using DataModel::Objects::IConstStringInfo;
using DataModel::Objects::IConstSurfaceInfo;
using DataModel::Objects::IDynamicPropertyValue;
using DataModel::Testing::CEventCounter;
using DataModel::Testing::TakeText;

using CTextFactory = TMTCaptureObjectFactory<IConstStringInfo, CStringInfo>;
using CCurveFactory = TMTCaptureObjectFactory<IConstCurveInfo, CCurveInfo>;
using CSurfaceFactory = TMTCaptureObjectFactory<IConstSurfaceInfo, CSurfaceInfo>;
using CPropertyFactory = TMTCaptureObjectFactory<IConstCustomPropertyInfo, CCustomPropertyInfo>;

// Covers the four kinds of value with factories nobody has configured. Each must still give a
// usable copy, compared with the default in its own description, so the test does not fix what the
// curve and surface defaults are.
TEST(MTCaptureObjectFactoryTest, StartsWithTheDescriptionsDefaultAndChanged)
{
    CTextFactory text;
    CCurveFactory curve;
    CSurfaceFactory surface;
    CPropertyFactory property;

    EXPECT_TRUE(text.HasChanged());
    EXPECT_EQ(TakeText(text.CreateValue()), "");
    EXPECT_STREQ(text.GetInfo().GetName(), "");
    const std::unique_ptr<Math::IFunction> curveCopy(curve.CreateValue());
    EXPECT_EQ(curveCopy->Evaluate(0.5), curve.GetInfo().GetDefault().Evaluate(0.5));
    const std::unique_ptr<Math::IBinaryFunction> surfaceCopy(surface.CreateValue());
    EXPECT_EQ(surfaceCopy->Evaluate(0.5, 0.5), surface.GetInfo().GetDefault().Evaluate(0.5, 0.5));
    const std::unique_ptr<IDynamicPropertyValue> propertyCopy(property.CreateValue());
    EXPECT_STREQ(propertyCopy->GetTypeId(),
                 DataModel::Objects::CEmptyDynamicPropertyValue::kClassId);
}

TEST(MTCaptureObjectFactoryTest, EverySetFlagsAChangeAndFires)
{
    CTextFactory factory;
    factory.SetValue("value");
    // Taking the value clears the flag, which gives the second set a clean start. The event
    // counter is attached only afterwards, so the first set is not in its count.
    EXPECT_EQ(TakeText(factory.TakeValue()), "value");
    EXPECT_FALSE(factory.HasChanged());
    CEventCounter changed(factory.GetValueChangedEvent());

    // The same text again: a set is not compared with the current value, so it raises the flag and
    // fires even when nothing differs.
    factory.SetValue("value");

    EXPECT_TRUE(factory.HasChanged());
    EXPECT_EQ(changed.GetCount(), 1);
    EXPECT_EQ(TakeText(factory.TakeValue()), "value");
    EXPECT_FALSE(factory.HasChanged());
}

TEST(MTCaptureObjectFactoryTest, CopiesBelongToTheCaller)
{
    CCurveFactory factory;
    // The function passed in is a temporary, so the factory must hold a copy for the later calls
    // to work.
    factory.SetValue(Math::CConstantFunction(6.0));

    std::unique_ptr<Math::IFunction> first(factory.CreateValue());
    const std::unique_ptr<Math::IFunction> second(factory.CreateValue());
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first.get(), second.get());
    // Destroying one copy must harm neither the other copy nor the factory's value, which is why a
    // third is made afterwards.
    first.reset();

    EXPECT_EQ(second->Evaluate(0.0), 6.0);
    const std::unique_ptr<Math::IFunction> third(factory.CreateValue());
    EXPECT_EQ(third->Evaluate(0.0), 6.0);
}

TEST(MTCaptureObjectFactoryTest, ANullTextStaysNull)
{
    CTextFactory factory;

    factory.SetValue(nullptr);

    // A null is not turned into an empty string, so callers of CreateValue on a text factory have
    // to expect a null pointer.
    EXPECT_EQ(factory.CreateValue(), nullptr);
    EXPECT_EQ(TakeText(factory.GetValueAsText()), "");
}

TEST(MTCaptureObjectFactoryTest, TheGroupLockGuardsTheValueNotTheEvents)
{
    // Declared before the factory, which keeps only its address, so the lock is destroyed after
    // it.
    DataModel::Testing::CLockProbe lock;
    CTextFactory factory;
    factory.SetLock(&lock);
    // Starts at -1 so that a listener that never ran is not mistaken for one that ran at depth 0.
    // Firing outside the lock lets a listener call back into the factory or take other locks
    // without holding this one.
    int depthInListener = -1;
    CEventCounter changed(factory.GetValueChangedEvent(),
                          [&] { depthInListener = lock.GetDepth(); });

    factory.SetValue("a");
    EXPECT_EQ(depthInListener, 0);

    const struct
    {
        const char* name;
        std::function<void()> operation;
    } kGuarded[] = {
        {"SetValue", [&] { factory.SetValue("b"); }},
        {"CreateValue", [&] { delete[] factory.CreateValue(); }},
        {"TakeValue", [&] { delete[] factory.TakeValue(); }},
        {"GetValueAsText", [&] { delete[] factory.GetValueAsText(); }},
        {"Lock",
         [&]
         {
             factory.Lock();
             factory.Unlock();
         }},
    };
    for (const auto& c : kGuarded)
    {
        SCOPED_TRACE(c.name);
        const int locksBefore = lock.GetNumLocks();
        c.operation();
        EXPECT_GT(lock.GetNumLocks(), locksBefore);
        // Back at depth 0, so each operation has released the lock as often as it took it.
        EXPECT_EQ(lock.GetDepth(), 0);
    }

    const int locksBefore = lock.GetNumLocks();
    // Beginning and ending a capture does not take the lock, so the pair gives no protection
    // against other threads. Lock and Unlock are there for that.
    factory.BeginCapture();
    factory.EndCapture();
    EXPECT_EQ(lock.GetNumLocks(), locksBefore);
}

TEST(MTCaptureObjectFactoryTest, OnlyTextsAreTyped)
{
    CTextFactory text;
    text.SetValueFromText("typed");
    EXPECT_EQ(TakeText(text.CreateValue()), "typed");

    CCurveFactory curve;
    curve.GetWritableInfo().SetName("Curve");
    CEventCounter changed(curve.GetValueChangedEvent());
    // A curve cannot be made from text: the call is ignored without an event, and asking for the
    // text gives the description's name instead of the value.
    curve.SetValueFromText("typed");
    EXPECT_EQ(changed.GetCount(), 0);
    EXPECT_EQ(TakeText(curve.GetValueAsText()), "Curve");
}

// A writer and a reader on their own threads: the reader's copies are always whole texts.
TEST(MTCaptureObjectFactoryTest, AReaderTakesWholeCopiesWhileAWriterSets)
{
    constexpr int kSets = 2000;
    // Each text repeats a single letter and the lengths differ, so a copy mixed from both, or cut
    // short, equals neither.
    const std::string kTexts[] = {std::string(32, 'x'), std::string(16, 'y')};
    System::CCriticalSection lock;
    CTextFactory factory;
    factory.SetLock(&lock);
    factory.SetValue(kTexts[0].c_str());
    std::atomic<bool> isWriting{true};
    // Counted on the reader thread and checked after the join, which keeps the test's expectations
    // on the main thread.
    std::atomic<int> numDamaged{0};

    std::thread reader(
        [&]
        {
            while (isWriting.load())
            {
                // Polling leaves the flag alone; TakeValue clears it. The continue goes back to
                // the loop condition, so the reader also stops when no further set arrives. It may
                // skip texts, since several sets can fall between two takes.
                if (!factory.HasChanged())
                    continue;
                const std::string copy = TakeText(factory.TakeValue());
                if (copy != kTexts[0] && copy != kTexts[1])
                    ++numDamaged;
            }
        });
    for (int i = 0; i < kSets; ++i)
        factory.SetValue(kTexts[i % 2].c_str());
    // Must come before the join, because the reader runs until it sees this flag.
    isWriting.store(false);
    reader.join();

    EXPECT_EQ(numDamaged.load(), 0);
    // The last set had i = 1999, an odd number, so the value is the second text. Taking does not
    // empty the factory, so this holds even if the reader already took it.
    EXPECT_EQ(TakeText(factory.TakeValue()), kTexts[(kSets - 1) % 2]);
}

} // namespace
} // namespace Mirren::Audio::Plugin
