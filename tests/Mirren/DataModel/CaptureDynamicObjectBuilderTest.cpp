// The dynamic objects that stand for model values, groups, collections and actions: the exact set
// of interface ids each kind answers, which object stands behind each id, ownership, and the
// registration of one interface.
#include "Mirren/DataModel/CaptureDynamicObjectBuilder.h"

#include "Mirren/Core/ArgEventProvider.h"
#include "Mirren/Core/EventProvider.h"
#include "Mirren/Core/RefreshTime.h"
#include "Mirren/DataModel/Action.h"
#include "Mirren/DataModel/CaptureCurve.h"
#include "Mirren/DataModel/CaptureCustomProperty.h"
#include "Mirren/DataModel/CaptureParam.h"
#include "Mirren/DataModel/CaptureString.h"
#include "Mirren/DataModel/CaptureSurface.h"
#include "Mirren/DataModel/Collection.h"
#include "Mirren/DataModel/FileLoader.h"
#include "Mirren/DataModel/FileSaver.h"
#include "Mirren/DataModel/ObjectsGroup.h"
#include "Mirren/Runtime/DynamicObject.h"
#include "Mirren/Runtime/DynamicObjectsDictionary.h"
#include "Mirren/Serialization/DataStreamAttribute.h"
#include "Mirren/Serialization/MemDataObject.h"
#include "Mirren/Serialization/ValueSerialize.h"

#include "ValueSerializerProbes.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace Mirren::DataModel
{
namespace
{

using Builder = CCaptureDynamicObjectBuilder;
using Objects::CCaptureCurve;
using Objects::CCaptureCustomProperty;
using Objects::CCaptureParam;
using Objects::CCaptureString;
using Objects::CCaptureSurface;
using Runtime::IDynamicObject;
using Runtime::TTypeIds;
using Serialization::IValueDeSerialize;
using Serialization::IValueSerializable;
using Serialization::IValueSerialize;

template<typename I>
const char* IdOf()
{
    return TTypeIds<I>::GetInterfaceId();
}

// Every id the builder may register.
const std::vector<const char*>& GetAllIds()
{
    // ExpectAnswersExactly asks for the ids in this list and no others. An interface the builder
    // newly registers has to be added here, or an object that answers it by mistake, or fails to
    // answer it, goes unnoticed.
    static const std::vector<const char*> kIds = {
        IdOf<Builder::Param>(),
        IdOf<Builder::String>(),
        IdOf<Builder::Curve>(),
        IdOf<Builder::Surface>(),
        IdOf<Builder::CustomProperty>(),
        IdOf<Builder::ConstParam>(),
        IdOf<Builder::ConstString>(),
        IdOf<Builder::ConstCurve>(),
        IdOf<Builder::ConstSurface>(),
        IdOf<Builder::ConstCustomProperty>(),
        IdOf<Core::ICapture>(),
        IdOf<Core::IConstCapture>(),
        IdOf<Core::IValueChangedEventProvider>(),
        IdOf<IConstObjectInfo>(),
        IdOf<IObjectsGroup>(),
        IdOf<IConstObjectsGroup>(),
        IdOf<ICollection>(),
        IdOf<IConstCollection>(),
        IdOf<Objects::IConstAction>(),
        IdOf<IFileLoader>(),
        IdOf<IFileSaver>(),
        IdOf<IValueSerialize>(),
        IdOf<IValueDeSerialize>(),
        IdOf<IValueSerializable>(),
        IdOf<Core::IRefreshTime>(),
    };
    return kIds;
}

// Present exactly for the expected ids.
void ExpectAnswersExactly(const IDynamicObject& object, const std::vector<const char*>& expected)
{
    // Copied into strings so that ids are matched by their text and not by the address of the
    // character array.
    const std::set<std::string> expectedIds(expected.begin(), expected.end());
    for (const char* id : GetAllIds())
    {
        SCOPED_TRACE(id);
        // Fails in both directions: for an expected id that gives no object and for an answered id
        // that was not expected. The trace names the id.
        EXPECT_EQ(object.GetInterface(id) != nullptr, expectedIds.count(id) != 0);
    }
}

// The ids of a value's read-only set, with its own read-only face.
std::vector<const char*> ReadOnlyIds(const char* constFaceId)
{
    // Five ids: the value's own read-only face and four that the kinds share. Listening to changes
    // and gestures and writing the value out do not alter the value, so they belong here.
    return {constFaceId, IdOf<Core::IValueChangedEventProvider>(), IdOf<Core::IConstCapture>(),
            IdOf<IConstObjectInfo>(), IdOf<IValueSerialize>()};
}

std::vector<const char*> WritableIds(const char* constFaceId, const char* faceId)
{
    // A writable object answers its whole read-only set as well, so code that only reads works
    // with either; 5 + 4 = 9 ids.
    std::vector<const char*> ids = ReadOnlyIds(constFaceId);
    ids.insert(ids.end(), {faceId, IdOf<Core::ICapture>(), IdOf<IValueSerializable>(),
                           IdOf<IValueDeSerialize>()});
    return ids;
}

struct SKindCase
{
    const char* name;
    std::function<IDynamicObject*(const Builder&)> build;
    std::vector<const char*> expectedIds;
};

TEST(CaptureDynamicObjectBuilderTest, EachKindAnswersItsFixedSetOfIds)
{
    // A custom property goes beyond the common sets: the writable one also answers IFileLoader, 9
    // + 1 = 10 ids, and the read-only one also answers IFileSaver, 5 + 1 = 6 ids.
    std::vector<const char*> writableProperty =
        WritableIds(IdOf<Builder::ConstCustomProperty>(), IdOf<Builder::CustomProperty>());
    writableProperty.push_back(IdOf<IFileLoader>());
    std::vector<const char*> constProperty = ReadOnlyIds(IdOf<Builder::ConstCustomProperty>());
    constProperty.push_back(IdOf<IFileSaver>());

    const SKindCase kCases[] = {
        {"parameter",
         [](const Builder& b) {
             // The cast picks the overload, and with it the set of ids, because the parameter has
             // both a writable and a read-only face. The true hands the new parameter to the
             // dynamic object, which deletes it.
             return b.CreateCaptureDynamicObject(static_cast<Builder::Param*>(new CCaptureParam),
                                                 true, 0);
         },
         WritableIds(IdOf<Builder::ConstParam>(), IdOf<Builder::Param>())},
        {"string",
         [](const Builder& b)
         {
             return b.CreateCaptureDynamicObject(static_cast<Builder::String*>(new CCaptureString),
                                                 true, 0);
         },
         WritableIds(IdOf<Builder::ConstString>(), IdOf<Builder::String>())},
        {"curve",
         [](const Builder& b) {
             return b.CreateCaptureDynamicObject(static_cast<Builder::Curve*>(new CCaptureCurve),
                                                 true, 0);
         },
         WritableIds(IdOf<Builder::ConstCurve>(), IdOf<Builder::Curve>())},
        {"surface",
         [](const Builder& b)
         {
             return b.CreateCaptureDynamicObject(
                 static_cast<Builder::Surface*>(new CCaptureSurface), true, 0);
         },
         WritableIds(IdOf<Builder::ConstSurface>(), IdOf<Builder::Surface>())},
        {"custom property",
         [](const Builder& b)
         {
             return b.CreateCaptureDynamicObject(
                 static_cast<Builder::CustomProperty*>(new CCaptureCustomProperty), true, 0);
         },
         writableProperty},
        {"read-only parameter",
         [](const Builder& b)
         {
             // The same class as in the first case; the read-only face given to the builder is
             // what narrows the answers from nine ids to five.
             return b.CreateCaptureDynamicObject(
                 static_cast<Builder::ConstParam*>(new CCaptureParam), true, 0);
         },
         ReadOnlyIds(IdOf<Builder::ConstParam>())},
        {"read-only string",
         [](const Builder& b)
         {
             return b.CreateCaptureDynamicObject(
                 static_cast<Builder::ConstString*>(new CCaptureString), true, 0);
         },
         ReadOnlyIds(IdOf<Builder::ConstString>())},
        {"read-only curve",
         [](const Builder& b)
         {
             return b.CreateCaptureDynamicObject(
                 static_cast<Builder::ConstCurve*>(new CCaptureCurve), true, 0);
         },
         ReadOnlyIds(IdOf<Builder::ConstCurve>())},
        {"read-only surface",
         [](const Builder& b)
         {
             return b.CreateCaptureDynamicObject(
                 static_cast<Builder::ConstSurface*>(new CCaptureSurface), true, 0);
         },
         ReadOnlyIds(IdOf<Builder::ConstSurface>())},
        {"read-only custom property",
         [](const Builder& b)
         {
             return b.CreateCaptureDynamicObject(
                 static_cast<Builder::ConstCustomProperty*>(new CCaptureCustomProperty), true, 0);
         },
         constProperty},
    };
    Testing::CCallbackFactoryProbe callbacks;
    const Builder builder(nullptr, &callbacks, nullptr);
    for (const SKindCase& c : kCases)
    {
        SCOPED_TRACE(c.name);
        // Destroyed at the end of each round together with its value, so the counts after the loop
        // cover finished objects.
        const std::unique_ptr<IDynamicObject> object(c.build(builder));
        ASSERT_NE(object, nullptr);
        ExpectAnswersExactly(*object, c.expectedIds);
    }
    // Counted over all ten kinds: two callbacks are requested in total, so most objects are built
    // without asking for one.
    EXPECT_EQ(callbacks.createCount, 2) << "one callback each for the loader and the reader";
    EXPECT_EQ(callbacks.log->destroyed, 2) << "both were owned and destroyed";
}

// A parameter that reports its destruction.
class CTrackedParam final : public CCaptureParam
{
public:
    explicit CTrackedParam(bool& isDeleted) : isDeleted(isDeleted) {}
    ~CTrackedParam() override { isDeleted = true; }

private:
    bool& isDeleted;
};

TEST(CaptureDynamicObjectBuilderTest, EachIdHandsOutTheRightFaceAndTheReaderWorksThroughIt)
{
    const Builder builder(nullptr, nullptr, nullptr);
    CCaptureParam param;
    param.GetWritableInfo().SetMax(10.0);
    param.SetValue(2.0);
    // Borrowed, as param is on the stack; the object is declared after it and so goes away first.
    const std::unique_ptr<IDynamicObject> object(
        builder.CreateCaptureDynamicObject(static_cast<Builder::Param*>(&param), false, 0));
    ASSERT_NE(object, nullptr);

    // Each expectation casts to the very face that was asked for, because the bases of an object
    // with several interfaces can lie at different addresses. A pointer registered under the wrong
    // face would be misused by its receiver.
    EXPECT_EQ(object->GetInterface(IdOf<Builder::Param>()), static_cast<Builder::Param*>(&param));
    EXPECT_EQ(object->GetInterface(IdOf<Builder::ConstParam>()),
              static_cast<Builder::ConstParam*>(&param));
    EXPECT_EQ(object->GetInterface(IdOf<Core::ICapture>()), static_cast<Core::ICapture*>(&param));
    EXPECT_EQ(object->GetInterface(IdOf<Core::IConstCapture>()),
              static_cast<Core::IConstCapture*>(&param));
    EXPECT_EQ(object->GetInterface(IdOf<Core::IValueChangedEventProvider>()),
              static_cast<Core::IValueChangedEventProvider*>(&param));
    // The description is a separate object reached through GetInfo, and it is handed out itself,
    // not the parameter.
    EXPECT_EQ(object->GetInterface(IdOf<IConstObjectInfo>()),
              static_cast<const IConstObjectInfo*>(&param.GetInfo()));

    auto* const serializable = Runtime::QueryInterface<IValueSerializable>(object.get());
    auto* const reader = Runtime::QueryInterface<IValueDeSerialize>(object.get());
    auto* const writer = Runtime::QueryInterface<IValueSerialize>(object.get());
    ASSERT_NE(serializable, nullptr);
    ASSERT_NE(writer, nullptr);
    // Reader and combined serializer are one object seen through two faces, so what is read
    // through either goes into the same parameter.
    EXPECT_EQ(reader, static_cast<IValueDeSerialize*>(serializable));
    EXPECT_NE(writer, static_cast<IValueSerialize*>(serializable))
        << "IValueSerialize is the read-only serializer";

    Serialization::CMemDataObject record;
    Serialization::CWriteDataStreamAttribute out(&record, "gain");
    ASSERT_TRUE(writer->Serialize(out));
    // Moves the value away from the stored 2, so that finding 2 after the read proves that the
    // reader wrote to the parameter. The maximum of 10 set above leaves room for both 2 and 7.
    param.SetValue(7.0);
    Serialization::CReadDataStreamAttribute in(&record, "gain");
    EXPECT_TRUE(reader->DeSerialize(in));
    EXPECT_EQ(param.GetValue(), 2.0);
}

TEST(CaptureDynamicObjectBuilderTest, TheObjectIsDeletedWithTheDynamicObjectOnlyWhenOwned)
{
    const Builder builder(nullptr, nullptr, nullptr);
    // Four rounds: borrowed and owned, each through the writable and the read-only face, since
    // deleting through either face has to reach the destructor of the tracked parameter.
    for (const bool takeOwnership : {false, true})
    {
        SCOPED_TRACE(takeOwnership ? "owned" : "borrowed");
        for (const bool isReadOnly : {false, true})
        {
            SCOPED_TRACE(isReadOnly ? "read-only" : "writable");
            bool isDeleted = false;
            auto param = std::make_unique<CTrackedParam>(isDeleted);
            // A plain pointer, because the test deletes the object by hand and looks at the flag
            // directly afterwards.
            IDynamicObject* const object =
                isReadOnly ? builder.CreateCaptureDynamicObject(
                                 static_cast<Builder::ConstParam*>(param.get()), takeOwnership, 0)
                           : builder.CreateCaptureDynamicObject(
                                 static_cast<Builder::Param*>(param.get()), takeOwnership, 0);
            // The dynamic object owns the parameter now, so the unique_ptr has to let go before
            // the delete, or the parameter would be deleted twice. In a borrowed round it keeps
            // the parameter and frees it at the end of the round, after the flag is checked.
            if (takeOwnership)
                static_cast<void>(param.release());
            delete object;
            EXPECT_EQ(isDeleted, takeOwnership);
        }
    }
}

TEST(CaptureDynamicObjectBuilderTest, NullValueGivesNoObject)
{
    const Builder builder(nullptr, nullptr, nullptr);
    // A bare nullptr would fit several overloads, so the cast names one. Ownership is asked for
    // with nothing to own, and the call still gives no object.
    EXPECT_EQ(builder.CreateCaptureDynamicObject(static_cast<Builder::Param*>(nullptr), true, 0),
              nullptr);
    EXPECT_EQ(builder.CreateExtensibleCaptureDynamicObject(
                  static_cast<Builder::ConstCustomProperty*>(nullptr), true, 0),
              nullptr);
}

TEST(CaptureDynamicObjectBuilderTest, ExtensibleObjectTakesFurtherInterfaces)
{
    struct CRefreshTime final : Core::IRefreshTime
    {
        void SetRefreshTime(int periodMs) override { period = periodMs; }
        [[nodiscard]] int GetRefreshTime() const override { return period; }
        int period = 0;
    };
    const Builder builder(nullptr, nullptr, nullptr);
    // This variant returns the concrete CDynamicObject, whose AddInterface lets the caller
    // register more faces after the builder is done.
    const std::unique_ptr<Runtime::CDynamicObject> object(
        builder.CreateExtensibleCaptureDynamicObject(
            static_cast<Builder::String*>(new CCaptureString), true, 1));
    ASSERT_NE(object, nullptr);
    auto* const refresh = new CRefreshTime;
    EXPECT_TRUE(object->AddInterface<Core::IRefreshTime>(refresh, true));
    EXPECT_EQ(Runtime::QueryInterface<Core::IRefreshTime>(object.get()), refresh);
}

// Counts the deletions of a collection or group.
class CCollectionProbe final : public ICollection
{
public:
    explicit CCollectionProbe(int& deletions) : deletions(deletions) {}
    ~CCollectionProbe() override { ++deletions; }

    // The answers are the least the interface asks for; the tests using this probe look at
    // addresses and deletions and not at items.
    [[nodiscard]] int GetCount() const override { return 0; }
    void SetCount(int) override {}
    void Disconnect() override {}
    [[nodiscard]] Core::TIArgEventProvider<int>& GetCountChangedEvent() override
    {
        // The events are returned by reference, so they need real members, while the item and the
        // count value can be null pointers.
        return countChanged;
    }
    [[nodiscard]] Core::IEventProvider& GetItemsChangedEvent() override { return itemsChanged; }
    [[nodiscard]] ICollectionItem* GetItem(int) const override { return nullptr; }
    bool Precompile() override { return true; }
    [[nodiscard]] TICaptureObject<double, Objects::IConstParamInfo>* GetCountValue() const override
    {
        return nullptr;
    }

private:
    int& deletions;
    Core::TArgEventProvider<int> countChanged;
    Core::CEventProvider itemsChanged;
};

TEST(CaptureDynamicObjectBuilderTest, CollectionAnswersBothFacesAndActionItsOwn)
{
    const Builder builder(nullptr, nullptr, nullptr);
    int deletions = 0;
    {
        auto* const collection = new CCollectionProbe(deletions);
        const std::unique_ptr<IDynamicObject> object(
            builder.CreateCaptureDynamicObject(static_cast<ICollection*>(collection), true, 0));
        // No capture, change event, description or serializer is registered for a collection: the
        // two faces are the complete set.
        ExpectAnswersExactly(*object, {IdOf<ICollection>(), IdOf<IConstCollection>()});
        EXPECT_EQ(object->GetInterface(IdOf<IConstCollection>()),
                  static_cast<IConstCollection*>(collection));
    }
    EXPECT_EQ(deletions, 1) << "owned once, through its writable face";
    {
        // Lives on the stack and is passed with false, so the deletion that takes the count from 1
        // to 2 is its own at the end of the block, not one by the dynamic object.
        CCollectionProbe collection(deletions);
        const std::unique_ptr<IDynamicObject> object(builder.CreateCaptureDynamicObject(
            static_cast<IConstCollection*>(&collection), false, 0));
        ExpectAnswersExactly(*object, {IdOf<IConstCollection>()});
    }
    EXPECT_EQ(deletions, 2);

    Objects::CAction action(nullptr, false);
    const std::unique_ptr<IDynamicObject> object(
        builder.CreateCaptureDynamicObject(static_cast<Objects::IConstAction*>(&action), false, 0));
    // An action is registered under its read-only face alone, with no description or capture
    // beside it, so one id is the whole answer.
    ExpectAnswersExactly(*object, {IdOf<Objects::IConstAction>()});
}

// A group with its own description, change event and gesture state.
class CGroupProbe final : public IObjectsGroup
{
public:
    [[nodiscard]] Core::IEventProvider& GetValueChangedEvent() override { return changed; }
    [[nodiscard]] Core::IEventProvider& GetBeginCaptureEvent() override
    {
        // Gesture events and state come from one CCapture member, so BeginCapture, EndCapture,
        // IsCaptured and both events agree with each other.
        return capture.GetBeginCaptureEvent();
    }
    [[nodiscard]] Core::IEventProvider& GetEndCaptureEvent() override
    {
        return capture.GetEndCaptureEvent();
    }
    [[nodiscard]] bool IsCaptured() const override { return capture.IsCaptured(); }
    void BeginCapture() override { capture.BeginCapture(); }
    void EndCapture() override { capture.EndCapture(); }
    [[nodiscard]] const IConstObjectInfo& GetInfo() const override { return info; }
    [[nodiscard]] const Runtime::IConstDynamicObjectsDictionary& GetObjects() const override
    {
        // The read-only and the writable access give the same dictionary, so what is added through
        // one is seen through the other.
        return dictionary;
    }
    [[nodiscard]] Runtime::IDynamicObjectsDictionary& GetObjectsDictionary() override
    {
        return dictionary;
    }

private:
    CObjectInfo info{"group"};
    Core::CEventProvider changed;
    Core::CCapture capture;
    Runtime::CDynamicObjectsDictionary dictionary;
};

TEST(CaptureDynamicObjectBuilderTest, GroupAnswersItsFacesAndItsDescription)
{
    const Builder builder(nullptr, nullptr, nullptr);
    CGroupProbe group;
    const std::unique_ptr<IDynamicObject> writable(
        builder.CreateCaptureDynamicObject(static_cast<IObjectsGroup*>(&group), false, 0));
    // The group's content is stored as one value: written from either face, read into the
    // writable one.
    ExpectAnswersExactly(*writable,
                         {IdOf<IObjectsGroup>(), IdOf<IConstObjectsGroup>(), IdOf<Core::ICapture>(),
                          IdOf<Core::IConstCapture>(), IdOf<Core::IValueChangedEventProvider>(),
                          IdOf<IConstObjectInfo>(), IdOf<Serialization::IValueSerialize>(),
                          IdOf<Serialization::IValueSerializable>(),
                          IdOf<Serialization::IValueDeSerialize>()});
    // The group takes part in gestures itself, while its description is the separate object that
    // GetInfo returns.
    EXPECT_EQ(writable->GetInterface(IdOf<Core::ICapture>()), static_cast<Core::ICapture*>(&group));
    EXPECT_EQ(writable->GetInterface(IdOf<IConstObjectInfo>()), &group.GetInfo());

    // Made while the writable object still exists: both borrow the same group, which belongs to
    // the test. The read-only set drops the writable group face, ICapture and the two ids that
    // allow reading in, 9 - 4 = 5.
    const std::unique_ptr<IDynamicObject> readOnly(
        builder.CreateCaptureDynamicObject(static_cast<IConstObjectsGroup*>(&group), false, 0));
    ExpectAnswersExactly(*readOnly,
                         {IdOf<IConstObjectsGroup>(), IdOf<Core::IConstCapture>(),
                          IdOf<Core::IValueChangedEventProvider>(), IdOf<IConstObjectInfo>(),
                          IdOf<Serialization::IValueSerialize>()});
}

TEST(CaptureDynamicObjectBuilderTest, AddInterfaceRefusesATakenIdAndDestroysWhatItWasGiven)
{
    Runtime::CDynamicObject object;
    int deletions = 0;
    auto* const first = new CCollectionProbe(deletions);
    EXPECT_TRUE(object.AddInterface<ICollection>(first, true));
    // No pointer to the second probe is left with the caller, so the refusing call has to delete
    // it; nobody else could. The registered first probe stays.
    EXPECT_FALSE(object.AddInterface<ICollection>(new CCollectionProbe(deletions), true));
    EXPECT_EQ(deletions, 1) << "the refused object was owned and is gone";
    CCollectionProbe borrowed(deletions);
    EXPECT_FALSE(object.AddInterface<ICollection>(&borrowed, false));
    EXPECT_EQ(deletions, 1) << "a refused borrowed object is left alone";
    // The refusals leave the earlier registration untouched: the id still leads to the first
    // probe.
    EXPECT_EQ(object.GetInterface(IdOf<ICollection>()), static_cast<ICollection*>(first));
    // A different id, still free on this object, so this one is accepted; the null pointer is no
    // reason to refuse. Builder calls with a null value behave differently and give no object at
    // all.
    EXPECT_TRUE(
        object.AddInterface<IConstCollection>(static_cast<IConstCollection*>(nullptr), false))
        << "a null object is registered like any other";
}

} // namespace
} // namespace Mirren::DataModel
