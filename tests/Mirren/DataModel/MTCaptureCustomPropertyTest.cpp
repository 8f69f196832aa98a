// Shared custom properties: the empty value first, values compared with their IsEqual and held as
// clones, and no text form.
#include "Mirren/DataModel/MTCaptureCustomProperty.h"

#include "Mirren/DataModel/EmptyDynamicPropertyValue.h"

#include "CaptureProbes.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace Mirren::DataModel::Objects
{
namespace
{

using Testing::CEventCounter;
using Testing::CPropertyProbe;
using Testing::GetProbeContent;
using Testing::SPropertyCounters;

// Checks how a shared custom property decides whether a new value is a change and who owns what it
// stores. Probes count their clones and deletions, and event counters tell a set from a real
// change. The counters struct must outlive both the probes and the property, since the held clone
// reports its deletion there.
TEST(MTCaptureCustomPropertyTest, StartsWithTheEmptyValue)
{
    CMTCaptureCustomProperty value(nullptr);
    CEventCounter set(value.GetSetEvent());
    CEventCounter changed(value.GetValueChangedEvent());

    // A set without a change event shows that the property already held an equal value.
    value.SetValue(CEmptyDynamicPropertyValue());

    EXPECT_STREQ(value.GetValue().GetTypeId(), CEmptyDynamicPropertyValue::kClassId);
    EXPECT_EQ(set.GetCount(), 1);
    EXPECT_EQ(changed.GetCount(), 0);
}

TEST(MTCaptureCustomPropertyTest, AnEqualValueIsNotCopied)
{
    SPropertyCounters counters;
    {
        CMTCaptureCustomProperty value(nullptr);
        value.SetValue(CPropertyProbe(counters, 4));
        // Read after the first set, which has to clone because the probe differs from the empty
        // value.
        const int clonesBefore = counters.clones;
        CEventCounter changed(value.GetValueChangedEvent());

        value.SetValue(CPropertyProbe(counters, 4));

        EXPECT_EQ(counters.clones, clonesBefore);
        EXPECT_EQ(changed.GetCount(), 0);
    }
    // Every probe, the held clone included, is gone with the value.
    EXPECT_EQ(counters.deletions, counters.clones + 2);
}

TEST(MTCaptureCustomPropertyTest, ADifferentValueIsHeldAsAClone)
{
    SPropertyCounters counters;
    CMTCaptureCustomProperty value(nullptr);
    const CPropertyProbe given(counters, 7);
    // The listener reads the property during the event, so the new value must be stored before the
    // event fires.
    CEventCounter changed(value.GetValueChangedEvent(),
                          [&] { EXPECT_EQ(GetProbeContent(value.GetValue()), 7); });

    value.SetValue(given);

    EXPECT_EQ(changed.GetCount(), 1);
    EXPECT_NE(&value.GetValue(), &given);
    EXPECT_EQ(counters.clones, 1);
}

TEST(MTCaptureCustomPropertyTest, TextIsTheDescriptionsNameAndTypingDoesNothing)
{
    SPropertyCounters counters;
    CMTCaptureCustomProperty value(nullptr);
    value.GetWritableInfo().SetName("Impulse");
    value.SetValue(CPropertyProbe(counters, 2));
    CEventCounter set(value.GetSetEvent());

    value.SetValueFromText("5");

    // The caller owns the returned array and must free it with the array form of delete.
    const std::unique_ptr<const char[]> text(value.GetValueAsText());
    EXPECT_STREQ(text.get(), "Impulse");
    EXPECT_EQ(GetProbeContent(value.GetValue()), 2);
    EXPECT_EQ(set.GetCount(), 0);
}

} // namespace
} // namespace Mirren::DataModel::Objects
