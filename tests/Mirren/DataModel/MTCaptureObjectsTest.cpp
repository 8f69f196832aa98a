// What the five shared model values have in common: writes and gestures inside the group's lock
// with their listeners, reads without it, and listeners added and removed by other threads while
// values change.
#include "Mirren/DataModel/MTCaptureCurve.h"
#include "Mirren/DataModel/MTCaptureCustomProperty.h"
#include "Mirren/DataModel/MTCaptureParam.h"
#include "Mirren/DataModel/MTCaptureString.h"
#include "Mirren/DataModel/MTCaptureSurface.h"
#include "Mirren/Math/ConstantBinaryFunction.h"
#include "Mirren/Math/ConstantFunction.h"
#include "Mirren/System/CriticalSection.h"

#include "CaptureProbes.h"
#include "FunctionCommand.h"

#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace Mirren::DataModel
{
namespace
{

using Testing::CEventCounter;

// Each kind builds its object over the lock it is given and offers two different values.
struct SMTCaptureObjectsParamKind
{
    Objects::CMTCaptureParam object;

    explicit SMTCaptureObjectsParamKind(Core::ILock* lock) : object(lock)
    {
        object.GetWritableInfo().SetMax(10.0);
    }
    void SetFirst() { object.SetValue(1.0); }
    void SetSecond() { object.SetValue(2.0); }
};

struct SMTCaptureObjectsStringKind
{
    Objects::CMTCaptureString object;

    explicit SMTCaptureObjectsStringKind(Core::ILock* lock) : object(lock) {}
    void SetFirst() { object.SetValue("first"); }
    void SetSecond() { object.SetValue("second"); }
};

struct SMTCaptureObjectsCurveKind
{
    const Math::CConstantFunction first{1.0};
    const Math::CConstantFunction second{2.0};
    Objects::CMTCaptureCurve object;

    explicit SMTCaptureObjectsCurveKind(Core::ILock* lock) : object(lock) {}
    void SetFirst() { object.SetValue(first); }
    void SetSecond() { object.SetValue(second); }
};

struct SMTCaptureObjectsSurfaceKind
{
    const Math::CConstantBinaryFunction first{1.0};
    const Math::CConstantBinaryFunction second{2.0};
    Objects::CMTCaptureSurface object;

    explicit SMTCaptureObjectsSurfaceKind(Core::ILock* lock) : object(lock) {}
    void SetFirst() { object.SetValue(first); }
    void SetSecond() { object.SetValue(second); }
};

struct SMTCaptureObjectsCustomPropertyKind
{
    Testing::SPropertyCounters counters;
    const Testing::CPropertyProbe first{counters, 1};
    const Testing::CPropertyProbe second{counters, 2};
    Objects::CMTCaptureCustomProperty object;

    explicit SMTCaptureObjectsCustomPropertyKind(Core::ILock* lock) : object(lock) {}
    void SetFirst() { object.SetValue(first); }
    void SetSecond() { object.SetValue(second); }
};

template<typename Kind>
class MTCaptureObjectsTest : public ::testing::Test
{
};

using MTCaptureObjectsKinds =
    ::testing::Types<SMTCaptureObjectsParamKind, SMTCaptureObjectsStringKind,
                     SMTCaptureObjectsCurveKind, SMTCaptureObjectsSurfaceKind,
                     SMTCaptureObjectsCustomPropertyKind>;
TYPED_TEST_SUITE(MTCaptureObjectsTest, MTCaptureObjectsKinds);

TYPED_TEST(MTCaptureObjectsTest, WritesAndGesturesRunInsideTheLockWithTheirListeners)
{
    Testing::CLockProbe lock;
    TypeParam kind(&lock);
    std::vector<int> depths;
    const auto recordDepth = [&] { depths.push_back(lock.GetDepth()); };
    CEventCounter changed(kind.object.GetValueChangedEvent(), recordDepth);
    CEventCounter set(kind.object.GetSetEvent(), recordDepth);
    CEventCounter begin(kind.object.GetBeginCaptureEvent(), recordDepth);
    CEventCounter end(kind.object.GetEndCaptureEvent(), recordDepth);
    const int locksBefore = lock.GetNumLocks();

    kind.SetFirst();
    kind.object.BeginCapture();
    kind.object.EndCapture();

    // value changed and set, begin, end: every listener saw the lock held once.
    EXPECT_EQ(depths, (std::vector<int>{1, 1, 1, 1}));
    EXPECT_EQ(lock.GetNumLocks(), locksBefore + 3);
    EXPECT_EQ(lock.GetDepth(), 0);
}

// The value, the capture state and the description are read without the lock (the audio thread
// reads them); the text is made inside it, since it copies what a writer may free.
TYPED_TEST(MTCaptureObjectsTest, OnlyTheTextIsReadInsideTheLock)
{
    Testing::CLockProbe lock;
    const TypeParam kind(&lock);
    const int locksBefore = lock.GetNumLocks();

    static_cast<void>(kind.object.GetValue());
    EXPECT_FALSE(kind.object.IsCaptured());
    EXPECT_STREQ(kind.object.GetInfo().GetName(), "");
    EXPECT_EQ(lock.GetNumLocks(), locksBefore);

    delete[] kind.object.GetValueAsText();
    EXPECT_EQ(lock.GetNumLocks(), locksBefore + 1);
    EXPECT_EQ(lock.GetDepth(), 0);
}

// A writer of another thread sets values and gestures while this thread reads the text and the
// capture state: each text read is one the value gives for a value it held, never bytes a store
// freed (the sanitizer builds report a read outside the lock).
TYPED_TEST(MTCaptureObjectsTest, TextsAndCaptureStatesReadWhileAnotherThreadWritesAreWhole)
{
    constexpr int kWrites = 2000;
    System::CCriticalSection lock;
    TypeParam kind(&lock);
    std::set<std::string> texts{Testing::TakeText(kind.object.GetValueAsText())};
    kind.SetSecond();
    texts.insert(Testing::TakeText(kind.object.GetValueAsText()));
    kind.SetFirst();
    texts.insert(Testing::TakeText(kind.object.GetValueAsText()));

    const auto writes = [&] {
        for (int i = 0; i < kWrites; ++i)
        {
            kind.object.BeginCapture();
            if (i % 2 == 0)
                kind.SetSecond();
            else
                kind.SetFirst();
            kind.object.EndCapture();
        }
    };
    Testing::RunWhileRepeating(writes, [&] {
        EXPECT_EQ(texts.count(Testing::TakeText(kind.object.GetValueAsText())), 1u);
        static_cast<void>(kind.object.IsCaptured());
    });

    EXPECT_FALSE(kind.object.IsCaptured());
}

TYPED_TEST(MTCaptureObjectsTest, WorksWithoutALock)
{
    TypeParam kind(nullptr);
    CEventCounter changed(kind.object.GetValueChangedEvent());
    CEventCounter begin(kind.object.GetBeginCaptureEvent());

    kind.SetFirst();
    kind.object.BeginCapture();
    kind.object.BeginCapture();

    EXPECT_EQ(changed.GetCount(), 1);
    EXPECT_EQ(begin.GetCount(), 1);
    EXPECT_TRUE(kind.object.IsCaptured());
}

TYPED_TEST(MTCaptureObjectsTest, EndingACaptureNeverBegunFiresNothing)
{
    TypeParam kind(nullptr);
    CEventCounter end(kind.object.GetEndCaptureEvent());

    kind.object.EndCapture();

    EXPECT_EQ(end.GetCount(), 0);
}

// Writers on two threads share the group's lock while a third thread keeps adding and removing
// listeners. The counting listener needs no synchronisation of its own since it runs inside the
// shared lock; a removed listener is deleted at once, so a call after its removal would be a use
// after free that the sanitizers report.
TYPED_TEST(MTCaptureObjectsTest, ThreadsWriteAndRegisterListenersConcurrently)
{
    constexpr int kWritesPerThread = 300;
    System::CCriticalSection lock;
    TypeParam kind(&lock);
    int numSets = 0;
    CEventCounter set(kind.object.GetSetEvent(), [&] { ++numSets; });
    std::atomic<bool> isWriting{true};
    std::atomic<int> numRegistrations{0};

    std::thread registrar(
        [&]
        {
            while (isWriting.load() || numRegistrations.load() == 0)
            {
                const CEventCounter listener(kind.object.GetValueChangedEvent());
                const CEventCounter beginListener(kind.object.GetBeginCaptureEvent());
                ++numRegistrations;
            }
        });
    const auto write = [&](bool isFirst)
    {
        for (int i = 0; i < kWritesPerThread; ++i)
        {
            if (isFirst)
                kind.SetFirst();
            else
                kind.SetSecond();
        }
    };
    std::thread first(write, true);
    std::thread second(write, false);
    first.join();
    second.join();
    isWriting.store(false);
    registrar.join();

    EXPECT_EQ(numSets, 2 * kWritesPerThread);
    EXPECT_GT(numRegistrations.load(), 0);
}

} // namespace
} // namespace Mirren::DataModel
