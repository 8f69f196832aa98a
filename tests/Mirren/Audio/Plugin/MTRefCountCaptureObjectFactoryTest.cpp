// Counted snapshots of shared values: what makes a new snapshot, what a reader may keep, when
// replaced snapshots are freed, and which lock guards what.
#include "Mirren/Audio/Plugin/MTRefCountCaptureObjectFactory.h"

#include "Mirren/Core/StringFunctions.h"
#include "Mirren/DataModel/CurveInfo.h"
#include "Mirren/DataModel/CustomPropertyInfo.h"
#include "Mirren/DataModel/StringInfo.h"
#include "Mirren/DataModel/SurfaceInfo.h"
#include "Mirren/Math/ConstantBinaryFunction.h"
#include "Mirren/Math/ConstantFunction.h"

#include "tests/Mirren/DataModel/CaptureProbes.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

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
using DataModel::Testing::CPropertyProbe;
using DataModel::Testing::GetProbeContent;
using DataModel::Testing::SPropertyCounters;
using DataModel::Testing::TakeText;

using CMTRefCountCaptureObjectFactoryTextFactory =
    TMTRefCountCaptureObjectFactory<const char*, IConstStringInfo, CStringInfo>;
using CMTRefCountCaptureObjectFactoryCurveFactory =
    TMTRefCountCaptureObjectFactory<const Math::IFunction&, IConstCurveInfo, CCurveInfo>;
using CMTRefCountCaptureObjectFactorySurfaceFactory =
    TMTRefCountCaptureObjectFactory<const Math::IBinaryFunction&, IConstSurfaceInfo, CSurfaceInfo>;
using CMTRefCountCaptureObjectFactoryPropertyFactory =
    TMTRefCountCaptureObjectFactory<const IDynamicPropertyValue&, IConstCustomPropertyInfo,
                                    CCustomPropertyInfo>;

TEST(MTRefCountCaptureObjectFactoryTest, StartsWithoutSnapshotAndChanged)
{
    CMTRefCountCaptureObjectFactoryTextFactory factory;

    // The changed flag starts set, so a reader that polls it takes a snapshot once even before
    // there is a value.
    EXPECT_TRUE(factory.HasChanged());
    EXPECT_EQ(factory.CreateValue(), nullptr);
    EXPECT_EQ(TakeText(factory.GetValueAsText()), "");
    EXPECT_STREQ(factory.GetInfo().GetName(), "");
    EXPECT_STREQ(factory.GetInfo().GetComment(), "");
    // With no value set the take gives an empty snapshot, which a reader has to test before
    // calling Get(). The flag is cleared all the same.
    EXPECT_FALSE(factory.TakeSnapshot());
    EXPECT_FALSE(factory.HasChanged());
}

TEST(MTRefCountCaptureObjectFactoryTest, OnlyADifferentTextIsPublished)
{
    // Each text is set over "first". "First" differs in case alone and still counts as a change,
    // as does the empty text.
    const struct
    {
        const char* next;
        bool isPublished;
    } kCases[] = {
        {"first", false},
        {"second", true},
        {"", true},
        {"First", true},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.next);
        CMTRefCountCaptureObjectFactoryTextFactory factory;
        factory.SetValue("first");
        // This take clears the flag; without it HasChanged() would still be true below, even in
        // the case where the text is equal.
        const CMTRefCountCaptureObjectFactoryTextFactory::Snapshot before = factory.TakeSnapshot();
        CEventCounter changed(factory.GetValueChangedEvent());

        // The temporary string has its own address, so "first" can match only by content. It is
        // also gone after this statement, so the later Get() must read a copy that the factory
        // made.
        factory.SetValue(std::string(c.next).c_str());

        EXPECT_EQ(changed.GetCount(), c.isPublished ? 1 : 0);
        EXPECT_EQ(factory.HasChanged(), c.isPublished);
        const CMTRefCountCaptureObjectFactoryTextFactory::Snapshot after = factory.TakeSnapshot();
        EXPECT_EQ(after == before, !c.isPublished);
        EXPECT_STREQ(after->Get(), c.next);
    }
}

TEST(MTRefCountCaptureObjectFactoryTest, ANullTextReadsAsEmpty)
{
    CMTRefCountCaptureObjectFactoryTextFactory factory;
    // Null publishes an empty text instead of leaving the factory without a snapshot. The "" set
    // later therefore meets an equal value and fires nothing.
    factory.SetValue(nullptr);
    static_cast<void>(factory.TakeSnapshot());
    CEventCounter changed(factory.GetValueChangedEvent());

    factory.SetValue("");

    EXPECT_EQ(changed.GetCount(), 0);
    EXPECT_STREQ(factory.TakeSnapshot()->Get(), "");
    EXPECT_EQ(TakeText(factory.CreateValue()), "");
}

// Curves are not compared by what they compute: both constants give 2.0, yet the second one fires
// the event and gets a snapshot of its own.
TEST(MTRefCountCaptureObjectFactoryTest, ASecondCurveComputingTheSameIsPublishedAsAClone)
{
    CMTRefCountCaptureObjectFactoryCurveFactory factory;
    const Math::CConstantFunction curve(2.0);
    const Math::CConstantFunction twin(2.0);
    factory.SetValue(curve);
    const CMTRefCountCaptureObjectFactoryCurveFactory::Snapshot first = factory.TakeSnapshot();
    CEventCounter changed(factory.GetValueChangedEvent());

    factory.SetValue(twin);

    const CMTRefCountCaptureObjectFactoryCurveFactory::Snapshot second = factory.TakeSnapshot();
    EXPECT_EQ(changed.GetCount(), 1);
    EXPECT_FALSE(second == first);
    // The snapshot must not point at the caller's curve, which is a local that the caller may
    // destroy at any time.
    EXPECT_NE(&second->Get(), &twin);
    EXPECT_EQ(second->Get().Evaluate(0.0), 2.0);
}

TEST(MTRefCountCaptureObjectFactoryTest, TheHeldCurveItselfPublishesNothing)
{
    CMTRefCountCaptureObjectFactoryCurveFactory factory;
    factory.SetValue(Math::CConstantFunction(1.0));
    const CMTRefCountCaptureObjectFactoryCurveFactory::Snapshot held = factory.TakeSnapshot();
    CEventCounter changed(factory.GetValueChangedEvent());

    // Here the factory is handed the very object it already publishes. Identity is what makes this
    // a non-change, since a separate curve with the same value would be published.
    factory.SetValue(held->Get());

    EXPECT_EQ(changed.GetCount(), 0);
    EXPECT_FALSE(factory.HasChanged());
    EXPECT_TRUE(factory.TakeSnapshot() == held);
}

TEST(MTRefCountCaptureObjectFactoryTest, SurfacesArePublishedAsClones)
{
    CMTRefCountCaptureObjectFactorySurfaceFactory factory;
    const Math::CConstantBinaryFunction surface(4.0);

    factory.SetValue(surface);

    // CreateValue() hands over a new object, so the caller has to delete it; the unique_ptr does
    // so even if a check fails.
    const std::unique_ptr<Math::IBinaryFunction> copy(factory.CreateValue());
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy.get(), &surface);
    EXPECT_EQ(copy->Evaluate(1.0, 2.0), 4.0);
}

TEST(MTRefCountCaptureObjectFactoryTest, AnAdoptedValueIsPublishedItself)
{
    // Declared before the factory so that it is destroyed after it: probes the factory still owns
    // report their deletion here.
    SPropertyCounters counters;
    CMTRefCountCaptureObjectFactoryPropertyFactory factory;
    factory.SetValue(CPropertyProbe(counters, 1));
    auto* const adopted = new CPropertyProbe(counters, 2);
    CEventCounter changed(factory.GetValueChangedEvent());

    // Ownership passes with this call, so the test does not delete the probe. Contents 1 and 2
    // differ, so the probe is published, and without a clone: the snapshot holds the same address.
    factory.AdoptValue(adopted);

    EXPECT_EQ(&factory.TakeSnapshot()->Get(), adopted);
    EXPECT_EQ(changed.GetCount(), 1);
}

TEST(MTRefCountCaptureObjectFactoryTest, AnAdoptedEqualValueIsDeletedAndNothingFires)
{
    SPropertyCounters counters;
    CMTRefCountCaptureObjectFactoryPropertyFactory factory;
    factory.SetValue(CPropertyProbe(counters, 5));
    const CMTRefCountCaptureObjectFactoryPropertyFactory::Snapshot held = factory.TakeSnapshot();
    // The count already includes the temporary passed to SetValue(), so the check below compares
    // with this baseline and not with zero.
    const int deletionsBefore = counters.deletions.load();
    CEventCounter changed(factory.GetValueChangedEvent());

    // Probes compare by content, unlike curves, so this 5 equals the held 5. The factory owns the
    // pointer even when it publishes nothing, and therefore has to delete it.
    factory.AdoptValue(new CPropertyProbe(counters, 5));

    EXPECT_EQ(counters.deletions.load(), deletionsBefore + 1);
    EXPECT_EQ(changed.GetCount(), 0);
    EXPECT_FALSE(factory.HasChanged());
    EXPECT_TRUE(factory.TakeSnapshot() == held);
}

TEST(MTRefCountCaptureObjectFactoryTest, AnAdoptedEqualTextIsDeletedAndNothingFires)
{
    CMTRefCountCaptureObjectFactoryTextFactory factory;
    factory.SetValue("same");
    static_cast<void>(factory.TakeSnapshot());
    CEventCounter changed(factory.GetValueChangedEvent());

    // The sanitizer builds report the array if the factory keeps or leaks it.
    factory.AdoptValue(Core::StringDuplicate("same"));
    factory.AdoptValue(Core::StringDuplicate("other"));

    // Two adoptions give one event: "same" matches the current text and is dropped, "other"
    // differs and is published.
    EXPECT_EQ(changed.GetCount(), 1);
    EXPECT_STREQ(factory.TakeSnapshot()->Get(), "other");
}

TEST(MTRefCountCaptureObjectFactoryTest, AdoptingNullOrTheHeldObjectChangesNothing)
{
    SPropertyCounters counters;
    CMTRefCountCaptureObjectFactoryPropertyFactory factory;
    factory.SetValue(CPropertyProbe(counters, 3));
    const CMTRefCountCaptureObjectFactoryPropertyFactory::Snapshot held = factory.TakeSnapshot();
    CEventCounter changed(factory.GetValueChangedEvent());

    // Adopting null keeps the current value; it does not clear it.
    factory.AdoptValue(nullptr);
    // The factory already owns this object. Handling it like any other equal value would delete it
    // while both the factory and the reader still use it, so identity has to be recognised first.
    factory.AdoptValue(const_cast<IDynamicPropertyValue*>(&held->Get()));

    EXPECT_EQ(changed.GetCount(), 0);
    EXPECT_TRUE(factory.TakeSnapshot() == held);
    EXPECT_EQ(GetProbeContent(held->Get()), 3);
}

TEST(MTRefCountCaptureObjectFactoryTest, AHeldSnapshotOutlivesAnyNumberOfPublications)
{
    constexpr int kPublications = 50;
    SPropertyCounters counters;
    CMTRefCountCaptureObjectFactoryPropertyFactory factory;
    factory.SetValue(CPropertyProbe(counters, 0));
    CMTRefCountCaptureObjectFactoryPropertyFactory::Snapshot held = factory.TakeSnapshot();

    for (int i = 1; i <= kPublications; ++i)
        factory.SetValue(CPropertyProbe(counters, i));
    factory.PurgeReleased();

    // Every replaced snapshot but the held one is freed by the purges of the publications.
    EXPECT_EQ(GetProbeContent(held->Get()), 0);
    // One count belongs to the reader. The other is kept on the factory's side although the
    // snapshot has been replaced, which is why the reader's release cannot be the last one.
    EXPECT_EQ(held->GetRefCount(), 2);
    const int deletionsWhileHeld = counters.deletions.load();
    // One temporary for the initial 0 and one for each publication, 51 in all.
    const int temporaries = kPublications + 1;
    // Probes made less the two still alive, the held snapshot and the current one. With one clone
    // per SetValue() that is 51 + 51 - 2 = 100 deletions.
    EXPECT_EQ(deletionsWhileHeld, temporaries + counters.clones.load() - 2);

    held.Reset();
    EXPECT_EQ(counters.deletions.load(), deletionsWhileHeld) << "a reader's release never frees";
    // Only now does the held snapshot have no reader left, so this purge frees it, and just that
    // one: the current value stays.
    factory.PurgeReleased();
    EXPECT_EQ(counters.deletions.load(), deletionsWhileHeld + 1);
    EXPECT_EQ(GetProbeContent(factory.TakeSnapshot()->Get()), kPublications);
}

TEST(MTRefCountCaptureObjectFactoryTest, ASnapshotOutlivesItsFactory)
{
    SPropertyCounters counters;
    CMTRefCountCaptureObjectFactoryPropertyFactory::Snapshot held;
    {
        // The inner scope destroys the factory while the reader still holds the second value.
        CMTRefCountCaptureObjectFactoryPropertyFactory factory;
        factory.SetValue(CPropertyProbe(counters, 1));
        factory.SetValue(CPropertyProbe(counters, 2));
        held = factory.TakeSnapshot();
    }

    EXPECT_EQ(GetProbeContent(held->Get()), 2);
    // With two clones this is 3: both temporaries and the replaced value 1. Value 2 lives on
    // through the reader.
    EXPECT_EQ(counters.deletions.load(), counters.clones.load() + 1);
    // With the factory gone the reader has the last reference, so this release does free the probe
    // at once, with no purge to wait for.
    held.Reset();
    EXPECT_EQ(counters.deletions.load(), counters.clones.load() + 2);
}

TEST(MTRefCountCaptureObjectFactoryTest, CopiesBelongToTheCaller)
{
    CMTRefCountCaptureObjectFactoryTextFactory factory;
    factory.SetValue("value");

    std::unique_ptr<char[]> first(factory.CreateValue());
    const std::unique_ptr<char[]> second(factory.CreateValue());
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first.get(), second.get());
    EXPECT_NE(first.get(), factory.TakeSnapshot()->Get());
    // Freeing one copy must leave the other copy and the snapshot readable, which would fail if
    // they shared an array.
    first.reset();

    EXPECT_STREQ(second.get(), "value");
    EXPECT_STREQ(factory.TakeSnapshot()->Get(), "value");
    EXPECT_EQ(TakeText(factory.GetValueAsText()), "value");
}

TEST(MTRefCountCaptureObjectFactoryTest, TheGroupLockOrdersSwapsAndCopiesNotEventsOrReads)
{
    // Declared before the factory, which is given its address, so that the lock outlives it.
    DataModel::Testing::CLockProbe lock;
    CMTRefCountCaptureObjectFactoryTextFactory factory;
    factory.SetLock(&lock);
    // A depth of -1 cannot come from a balanced lock, so finding 0 later also proves that the
    // listener ran.
    int depthInListener = -1;
    CEventCounter changed(factory.GetValueChangedEvent(),
                          [&] { depthInListener = lock.GetDepth(); });

    factory.SetValue("a");
    // Depth 0 inside the listener means that SetValue() had released the lock before it fired the
    // event.
    EXPECT_EQ(depthInListener, 0);
    EXPECT_GT(lock.GetNumLocks(), 0);

    const struct
    {
        const char* name;
        std::function<void()> operation;
        bool isLocked;
    } kCases[] = {
        {"CreateValue", [&] { delete[] factory.CreateValue(); }, true},
        {"GetValueAsText", [&] { delete[] factory.GetValueAsText(); }, true},
        {"SetValue", [&] { factory.SetValue("b"); }, true},
        {"Lock",
         [&]
         {
             factory.Lock();
             factory.Unlock();
         },
         true},
        // The processing side's reads never meet the group lock.
        {"TakeSnapshot", [&] { static_cast<void>(factory.TakeSnapshot()); }, false},
        {"HasChanged", [&] { static_cast<void>(factory.HasChanged()); }, false},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.name);
        // The probe's lock count keeps growing across the cases, so each one is judged by the
        // increase during its own operation.
        const int locksBefore = lock.GetNumLocks();
        c.operation();
        EXPECT_EQ(lock.GetNumLocks() > locksBefore, c.isLocked);
        EXPECT_EQ(lock.GetDepth(), 0);
    }
}

TEST(MTRefCountCaptureObjectFactoryTest, CaptureTakesNoLockAndFiresOncePerChange)
{
    DataModel::Testing::CLockProbe lock;
    CMTRefCountCaptureObjectFactoryCurveFactory factory;
    factory.SetLock(&lock);
    CEventCounter begin(factory.GetBeginCaptureEvent());
    CEventCounter end(factory.GetEndCaptureEvent());

    // An end without a begin fires nothing.
    factory.EndCapture();
    factory.BeginCapture();
    // Captures do not nest: the second begin fires nothing, and the single end below is enough to
    // finish the capture.
    factory.BeginCapture();
    EXPECT_TRUE(factory.IsCaptured());
    factory.EndCapture();

    EXPECT_EQ(begin.GetCount(), 1);
    EXPECT_EQ(end.GetCount(), 1);
    EXPECT_FALSE(factory.IsCaptured());
    EXPECT_EQ(lock.GetNumLocks(), 0);
}

TEST(MTRefCountCaptureObjectFactoryTest, OnlyTextsAreTyped)
{
    CMTRefCountCaptureObjectFactoryTextFactory text;
    text.SetValueFromText("typed");
    EXPECT_STREQ(text.TakeSnapshot()->Get(), "typed");

    CMTRefCountCaptureObjectFactoryCurveFactory curve;
    curve.GetWritableInfo().SetName("Curve");
    curve.SetValueFromText("typed");
    // A curve factory ignores typed text, so it still has nothing to publish.
    EXPECT_FALSE(curve.TakeSnapshot());
    // With no curve held, the text shown is the name from the info and not what was typed.
    EXPECT_EQ(TakeText(curve.GetValueAsText()), "Curve");
}

} // namespace
} // namespace Mirren::Audio::Plugin
