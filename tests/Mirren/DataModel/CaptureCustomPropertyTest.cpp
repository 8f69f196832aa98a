// Custom properties: values compared with their IsEqual, and the load handler that sees every
// stored clone.
#include "Mirren/DataModel/CaptureCustomProperty.h"

#include "Mirren/DataModel/EmptyDynamicPropertyValue.h"

#include "CaptureProbes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Mirren::DataModel::Objects
{
namespace
{

using Testing::CEventCounter;
using Testing::CPropertyProbe;
using Testing::GetProbeContent;
using Testing::SPropertyCounters;
using Testing::TakeText;

// What the handlers of one factory saw, read after they are gone.
struct SHandlerRecord
{
    std::vector<const IConstCustomPropertyInfo*> infos;
    // Kept for their addresses and not read through: the first clone may be gone once the property
    // holds the next one.
    std::vector<const IDynamicPropertyValue*> values;
    int deletions = 0;
};

class CLoadHandlerProbe final : public ICustomPropertyLoadHandler
{
public:
    explicit CLoadHandlerProbe(SHandlerRecord& record) : record(record) {}
    ~CLoadHandlerProbe() override { ++record.deletions; }

    void SetPropertyInfo(const IConstCustomPropertyInfo& info) override
    {
        record.infos.push_back(&info);
    }
    void Execute(IDynamicPropertyValue* value) override { record.values.push_back(value); }

private:
    // Refers to the record in the factory, since the property deletes the handler and its findings
    // have to outlast it.
    SHandlerRecord& record;
};

// Makes no handler for the first numNullAnswers requests, then a handler for each request.
class CLoadHandlerFactoryProbe final : public ICustomPropertyLoadHandlerFactory
{
public:
    explicit CLoadHandlerFactoryProbe(int numNullAnswers = 0) : numNullAnswers(numNullAnswers) {}

    [[nodiscard]] ICustomPropertyLoadHandler*
    CreateLoadHandler(const IDynamicPropertyValue& value) override
    {
        requestContents.push_back(GetProbeContent(value));
        // The size already includes this request. With numNullAnswers = 1 the first request gives
        // 1 <= 1 and no handler, the second 2 <= 1, which is false, and a handler.
        if (static_cast<int>(requestContents.size()) <= numNullAnswers)
            return nullptr;
        return new CLoadHandlerProbe(record);
    }

    SHandlerRecord record;
    std::vector<int> requestContents;

private:
    int numNullAnswers;
};

TEST(CaptureCustomPropertyTest, StartsWithTheEmptyValue)
{
    const CCaptureCustomProperty property;
    const CEmptyDynamicPropertyValue empty;

    EXPECT_TRUE(empty.IsEqual(property.GetValue()));
    EXPECT_NE(&property.GetValue(), &property.GetInfo().GetDefault());
    EXPECT_STREQ(property.GetInfo().GetName(), "");
}

TEST(CaptureCustomPropertyTest, WithoutHandlerAnEqualValueIsNeitherClonedNorAnnounced)
{
    SPropertyCounters counters;
    CCaptureCustomProperty property;
    const CPropertyProbe first(counters, 1);
    // A second object with the same content, so the property can find it equal through IsEqual but
    // not by address.
    const CPropertyProbe equal(counters, 1);
    property.SetValue(first);
    EXPECT_EQ(counters.clones, 1);
    EXPECT_NE(&property.GetValue(), &first);
    CEventCounter changed(property.GetValueChangedEvent());
    // The set event fires for a SetValue even when the content stays the same, the changed event
    // does not; storing an equal value tells the two apart.
    CEventCounter set(property.GetSetEvent());

    property.SetValue(equal);

    EXPECT_EQ(counters.clones, 1);
    EXPECT_EQ(changed.GetCount(), 0);
    EXPECT_EQ(set.GetCount(), 1);
}

TEST(CaptureCustomPropertyTest, HandlerIsMadeOnceAndSeesEachStoredClone)
{
    SPropertyCounters counters;
    CLoadHandlerFactoryProbe factory;
    {
        // The inner block ends the property's life before the factory's, so the deletion of the
        // handler can be read from the record afterwards.
        CCaptureCustomProperty property(&factory);
        EXPECT_TRUE(factory.requestContents.empty()) << "no handler before the first store";

        // The probe is a temporary, gone at the end of the statement, so the property has to keep
        // a clone.
        property.SetValue(CPropertyProbe(counters, 1));
        const IDynamicPropertyValue* const firstHeld = &property.GetValue();
        property.SetValue(CPropertyProbe(counters, 2));

        EXPECT_EQ(factory.requestContents, std::vector<int>{1});
        ASSERT_EQ(factory.record.infos.size(), 1u);
        EXPECT_EQ(factory.record.infos[0], &property.GetInfo());
        ASSERT_EQ(factory.record.values.size(), 2u);
        EXPECT_EQ(factory.record.values[0], firstHeld);
        EXPECT_EQ(factory.record.values[1], &property.GetValue());
        EXPECT_EQ(GetProbeContent(property.GetValue()), 2);
        // One clone for each of the two stores: the handler is given the very object the property
        // goes on to hold, not a further copy.
        EXPECT_EQ(counters.clones, 2);
        EXPECT_EQ(factory.record.deletions, 0);
    }
    EXPECT_EQ(factory.record.deletions, 1) << "the property deletes its handler";
}

TEST(CaptureCustomPropertyTest, WithHandlerAnEqualValueIsHandedOnButNotAnnounced)
{
    SPropertyCounters counters;
    CLoadHandlerFactoryProbe factory;
    CCaptureCustomProperty property(&factory);
    property.SetValue(CPropertyProbe(counters, 1));
    CEventCounter changed(property.GetValueChangedEvent());
    CEventCounter set(property.GetSetEvent());

    // Without a handler this equal value would not be cloned. With one, it is cloned and handed
    // on, and the clone replaces the held object, although the changed event stays silent.
    property.SetValue(CPropertyProbe(counters, 1));

    EXPECT_EQ(changed.GetCount(), 0);
    EXPECT_EQ(set.GetCount(), 1);
    ASSERT_EQ(factory.record.values.size(), 2u);
    EXPECT_EQ(factory.record.values[1], &property.GetValue())
        << "the property holds the clone its handler was given";
}

TEST(CaptureCustomPropertyTest, FactoryIsAskedAgainUntilItMakesAHandler)
{
    SPropertyCounters counters;
    CLoadHandlerFactoryProbe factory(1);
    CCaptureCustomProperty property(&factory);
    CEventCounter changed(property.GetValueChangedEvent());

    property.SetValue(CPropertyProbe(counters, 1));
    EXPECT_EQ(GetProbeContent(property.GetValue()), 1) << "stored plainly without a handler";
    EXPECT_TRUE(factory.record.values.empty());

    property.SetValue(CPropertyProbe(counters, 2));
    property.SetValue(CPropertyProbe(counters, 3));

    // The first store asks with content 1 and gets nothing, the second asks with 2 and gets a
    // handler, and the third reuses it. So the handler sees two values, for 2 and 3, while all
    // three stores are announced.
    EXPECT_EQ(factory.requestContents, (std::vector<int>{1, 2}));
    ASSERT_EQ(factory.record.values.size(), 2u);
    EXPECT_EQ(factory.record.values[1], &property.GetValue());
    EXPECT_EQ(changed.GetCount(), 3);
}

TEST(CaptureCustomPropertyTest, ApplyValueBypassesTheHandler)
{
    SPropertyCounters counters;
    CLoadHandlerFactoryProbe factory;
    CCaptureCustomProperty property(&factory);

    // Stores directly: the factory is not even asked, so no handler is made by this call.
    property.ApplyValue(CPropertyProbe(counters, 5));

    EXPECT_EQ(GetProbeContent(property.GetValue()), 5);
    EXPECT_TRUE(factory.requestContents.empty());
}

TEST(CaptureCustomPropertyTest, TextIsTheDescriptionsName)
{
    CCaptureCustomProperty property;
    property.GetWritableInfo().SetName("Plug-in state");
    const IDynamicPropertyValue* const held = &property.GetValue();

    // Text is not read into a custom property: the call leaves the held object in place, and the
    // text handed out is the name from the description.
    property.SetValueFromText("anything");

    EXPECT_EQ(TakeText(property.GetValueAsText()), "Plug-in state");
    EXPECT_EQ(&property.GetValue(), held);
}

} // namespace
} // namespace Mirren::DataModel::Objects
