// Dynamic objects: answering for interface ids, the typed query, and the object assembled from
// parts with the ownership of its holders.
#include "Mirren/Runtime/DynamicObject.h"

#include "Mirren/Core/Ownership.h"

#include "DynamicObjectTestSupport.h"

#include <gtest/gtest.h>

namespace Mirren::Runtime
{
namespace
{

using Testing::CCountedObject;
using Testing::CGaugeObject;
using Testing::IGauge;
using Testing::ILabel;

// Checks how dynamic objects hand out interface pointers by id: first from one object with several
// bases, then through the typed query, and last from a composite that maps ids to parts kept in
// ownership holders. Counters outside the objects record deletions, so the ownership tests can
// tell a part deleted with its holder from one that was only borrowed. An id that nothing answers
// for, such as this one, must yield null.
constexpr const char* kUnknownId = "{C11A7804-A860-43B6-9187-C433609EEC2A}";

TEST(DynamicObjectTest, AnswersEachInterfaceAsItsOwnPointer)
{
    int deletions = 0;
    CGaugeObject gauge(deletions, 3);
    IDynamicObject& object = gauge;
    EXPECT_EQ(object.GetInterface(IGauge::kInterfaceId), static_cast<IGauge*>(&gauge));
    EXPECT_EQ(object.GetInterface(ILabel::kInterfaceId), static_cast<ILabel*>(&gauge));
    EXPECT_EQ(object.GetInterface(IDynamicObject::kInterfaceId), &object);
    const IDynamicObject& constObject = gauge;
    // The const overload casts const away and calls the virtual non-const one, so the gauge's own
    // list of interfaces answers here as well.
    EXPECT_EQ(constObject.GetInterface(ILabel::kInterfaceId), static_cast<const ILabel*>(&gauge));
    EXPECT_EQ(object.GetInterface(kUnknownId), nullptr);
    EXPECT_EQ(object.GetInterface(nullptr), nullptr);
    // Ids compare byte for byte: the case of a hexadecimal letter counts.
    EXPECT_EQ(object.GetInterface("{1435c2d4-1D5B-4878-8764-E9D146486BED}"), nullptr);
}

TEST(DynamicObjectTest, QueryInterfaceCastsBackToTheInterface)
{
    int deletions = 0;
    CGaugeObject gauge(deletions, 3);
    IDynamicObject* const object = &gauge;
    ILabel* const label = QueryInterface<ILabel>(object);
    ASSERT_NE(label, nullptr);
    EXPECT_STREQ(label->GetText(), "gauge");
    const IDynamicObject* const constObject = &gauge;
    const IGauge* const constGauge = QueryInterface<IGauge>(constObject);
    ASSERT_NE(constGauge, nullptr);
    EXPECT_EQ(constGauge->GetLevel(), 3);

    // This object answers for IDynamicObject alone, so asking it for a gauge gives null; so does
    // asking a null object.
    CCountedObject plain(deletions);
    EXPECT_EQ(QueryInterface<IGauge>(static_cast<IDynamicObject*>(&plain)), nullptr);
    EXPECT_EQ(QueryInterface<IGauge>(static_cast<IDynamicObject*>(nullptr)), nullptr);
}

TEST(DynamicObjectTest, PartsAnswerForTheirIds)
{
    int deletions = 0;
    CGaugeObject gauge(deletions, 5);
    CDynamicObject composite;
    // The false flag makes the holders borrow: both refer to the same stack object, which is
    // declared before the composite and so outlives it.
    ASSERT_TRUE(
        composite.AddSubObject(new Core::TOwnership<IGauge>(&gauge, false), IGauge::kInterfaceId));
    ASSERT_TRUE(
        composite.AddSubObject(new Core::TOwnership<ILabel>(&gauge, false), ILabel::kInterfaceId));

    IGauge* const foundGauge = QueryInterface<IGauge>(static_cast<IDynamicObject*>(&composite));
    // The composite returns the pointer of the part registered under the id, not its own address.
    ASSERT_EQ(foundGauge, static_cast<IGauge*>(&gauge));
    EXPECT_EQ(foundGauge->GetLevel(), 5);
    const CDynamicObject& constComposite = composite;
    EXPECT_EQ(constComposite.GetInterface(ILabel::kInterfaceId),
              static_cast<const ILabel*>(&gauge));
    EXPECT_EQ(composite.GetInterface(kUnknownId), nullptr);
    EXPECT_EQ(composite.GetInterface(nullptr), nullptr);
    EXPECT_EQ(constComposite.GetInterface(nullptr), nullptr);
}

// AddSubObject takes the holder over even when it refuses it. The holder then goes at once, and an
// owned part goes with it, so a caller must not use such a part after a refusal.
TEST(DynamicObjectTest, RefusedHolderIsDestroyedAtOnce)
{
    const struct
    {
        const char* name;
        const char* id;
        bool owned;
        int deletions;
    } kCases[] = {
        {"duplicate id, owned part", IGauge::kInterfaceId, true, 1},
        {"duplicate id, borrowed part", IGauge::kInterfaceId, false, 0},
        {"empty id, owned part", "", true, 1},
        {"null id, owned part", nullptr, true, 1},
        {"null id, borrowed part", nullptr, false, 0},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.name);
        int firstDeletions = 0;
        int refusedDeletions = 0;
        {
            CDynamicObject composite;
            ASSERT_TRUE(composite.AddSubObject(
                new Core::TOwnership<IDynamicObject>(new CCountedObject(firstDeletions), true),
                IGauge::kInterfaceId));
            CCountedObject* const refused = new CCountedObject(refusedDeletions);
            EXPECT_FALSE(composite.AddSubObject(
                new Core::TOwnership<IDynamicObject>(refused, c.owned), c.id));
            // Checked while the composite still exists, so the count shows deletion at the refusal
            // and not at destruction. The part already registered under the id must be unharmed.
            EXPECT_EQ(refusedDeletions, c.deletions);
            EXPECT_EQ(firstDeletions, 0);
            EXPECT_NE(composite.GetInterface(IGauge::kInterfaceId), refused);
            // A borrowed part outlives its refused holder and is the test's to delete; an owned
            // one is already gone, and a second delete would be undefined behaviour.
            if (!c.owned)
                delete refused;
        }
        EXPECT_EQ(firstDeletions, 1);
    }
    CDynamicObject composite;
    EXPECT_FALSE(composite.AddSubObject(nullptr, IGauge::kInterfaceId));
    EXPECT_EQ(composite.GetInterface(IGauge::kInterfaceId), nullptr);
}

TEST(DynamicObjectTest, DestructionDeletesOwnedPartsOnly)
{
    int ownedDeletions = 0;
    int borrowedDeletions = 0;
    // Declared outside the block so that it outlives the composite. Its own destructor raises the
    // counter only at the end of the test, after the check for 0.
    CCountedObject borrowed(borrowedDeletions);
    {
        // More parts than the initial buckets, so the map grows.
        CDynamicObject composite(1);
        const char* const kIds[] = {"a", "b", "c", "d", "e", "f"};
        for (const char* id : kIds)
        {
            ASSERT_TRUE(composite.AddSubObject(
                new Core::TOwnership<IDynamicObject>(new CCountedObject(ownedDeletions), true),
                id));
        }
        ASSERT_TRUE(composite.AddSubObject(new Core::TOwnership<IDynamicObject>(&borrowed, false),
                                           "borrowed"));
        for (const char* id : kIds)
        {
            SCOPED_TRACE(id);
            EXPECT_NE(composite.GetInterface(id), nullptr);
        }
    }
    EXPECT_EQ(ownedDeletions, 6);
    EXPECT_EQ(borrowedDeletions, 0);
}

} // namespace
} // namespace Mirren::Runtime
