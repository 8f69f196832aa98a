// What the model state tests share: a property value class registered by id that counts its
// objects, a post-create callback factory that records what its callbacks see, and a small model
// of real data-model objects in a dictionary.
#pragma once

#include "Mirren/AppEngine/ModelState.h"
#include "Mirren/Containers/NamedAttributes.h"
#include "Mirren/Core/ArgEventProvider.h"
#include "Mirren/Core/EventProvider.h"
#include "Mirren/Core/StringFunctions.h"
#include "Mirren/DataModel/CaptureCurve.h"
#include "Mirren/DataModel/CaptureCustomProperty.h"
#include "Mirren/DataModel/CaptureDynamicObjectBuilder.h"
#include "Mirren/DataModel/CaptureParam.h"
#include "Mirren/DataModel/CaptureString.h"
#include "Mirren/DataModel/CaptureSurface.h"
#include "Mirren/DataModel/Collection.h"
#include "Mirren/DataModel/MTSharedMetadata.h"
#include "Mirren/DataModel/ObjectsGroup.h"
#include "Mirren/DataModel/PostCreateCallBack.h"
#include "Mirren/Math/ConstantBinaryFunction.h"
#include "Mirren/Math/ConstantFunction.h"
#include "Mirren/Runtime/DynamicObjectsDictionary.h"
#include "Mirren/Runtime/ObjectFactory.h"
#include "Mirren/Serialization/XmlDataObject.h"

#include "tests/Mirren/Serialization/SerializationTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Mirren::AppEngine::Testing
{

using DataModel::Objects::IConstCustomPropertyInfo;
using DataModel::Objects::IDynamicPropertyValue;

// A property value holding one Int32 "n". Counts the objects alive and those the object factory
// made.
class CNumberValue final : public virtual IDynamicPropertyValue
{
public:
    static constexpr const char* kClassId = "{A1C7E3F0-5B2D-4E8A-9C61-7D0F2B4E6A13}";

    static inline int alive = 0;
    static inline int created = 0;

    CNumberValue() : CNumberValue(0) { ++created; }
    explicit CNumberValue(int32_t n) : n(n) { ++alive; }
    CNumberValue(const CNumberValue& other) : CNumberValue(other.n) {}
    CNumberValue& operator=(const CNumberValue&) = delete;
    ~CNumberValue() override { --alive; }

    [[nodiscard]] const void* GetInterface(const char*) const override { return nullptr; }
    [[nodiscard]] void* GetInterface(const char*) override { return nullptr; }
    [[nodiscard]] const char* GetTypeId() const override { return kClassId; }
    [[nodiscard]] bool Serialize(Serialization::IWriteDataStream& stream) const override
    {
        return stream.WriteInt32("n", n);
    }
    [[nodiscard]] bool DeSerialize(Serialization::IReadDataStream& stream) override
    {
        return stream.ReadInt32("n", n);
    }
    [[nodiscard]] IDynamicPropertyValue* Clone() const override { return new CNumberValue(*this); }
    [[nodiscard]] bool IsEqual(const IDynamicPropertyValue& other) const override
    {
        const auto* const number = dynamic_cast<const CNumberValue*>(&other);
        return number != nullptr && number->n == n;
    }

    int32_t n;
};

// The number of a property value; -1 for another class.
[[nodiscard]] inline int32_t NumberOf(const IDynamicPropertyValue* value)
{
    const auto* const number = dynamic_cast<const CNumberValue*>(value);
    return number == nullptr ? -1 : number->n;
}

// Registers CNumberValue for the life of the scope and resets its counters.
class CNumberValueRegistration
{
public:
    CNumberValueRegistration()
    {
        CNumberValue::created = 0;
        CNumberValue::alive = 0;
        EXPECT_TRUE(Runtime::RegisterObjectFactory(CNumberValue::kClassId,
                                                   IDynamicPropertyValue::kInterfaceId, &factory));
    }
    CNumberValueRegistration(const CNumberValueRegistration&) = delete;
    CNumberValueRegistration& operator=(const CNumberValueRegistration&) = delete;
    ~CNumberValueRegistration()
    {
        Runtime::UnregisterObjectFactory(CNumberValue::kClassId,
                                         IDynamicPropertyValue::kInterfaceId);
    }

private:
    Runtime::TObjectFactory<CNumberValue, IDynamicPropertyValue> factory;
};

// What the callbacks of one factory were told, in order: "connect <property name>" and
// "run <number>" (the value's number, -1 for another class, "run null" for none).
struct CCallbackLog
{
    int created = 0;
    std::vector<std::string> events;
};

class CCallbackProbe final : public DataModel::Objects::IPostCreateCallBack
{
public:
    explicit CCallbackProbe(CCallbackLog& log) : log(log) {}

    void Connect(const IConstCustomPropertyInfo* info) override
    {
        log.events.push_back("connect " + std::string(info != nullptr ? info->GetName() : "null"));
    }
    void Execute(IDynamicPropertyValue* value) override
    {
        log.events.push_back(value == nullptr ? "run null"
                                              : "run " + std::to_string(NumberOf(value)));
    }

private:
    CCallbackLog& log;
};

class CCallbackFactoryProbe final : public DataModel::Objects::IPostCreateCallBackFactory
{
public:
    [[nodiscard]] DataModel::Objects::IPostCreateCallBack* Create() override
    {
        ++log.created;
        return new CCallbackProbe(log);
    }

    CCallbackLog log;
};

// A collection of its own that keeps its count between 0 and maxCount, counts the counts it is
// asked for, and tells onCountChanged (when set) each new count, as items are built.
class CClampingCollection final : public DataModel::ICollection
{
public:
    explicit CClampingCollection(int maxCount) : maxCount(maxCount) {}

    [[nodiscard]] int GetCount() const override { return count; }
    void SetCount(int requested) override
    {
        ++setCalls;
        const int clamped = std::clamp(requested, 0, maxCount);
        if (clamped == count)
            return;
        countChanged.Notify(clamped);
        count = clamped;
        if (onCountChanged)
            onCountChanged(count);
        itemsChanged.Notify();
    }
    void Disconnect() override {}
    [[nodiscard]] Core::TIArgEventProvider<int>& GetCountChangedEvent() override
    {
        return countChanged;
    }
    [[nodiscard]] Core::IEventProvider& GetItemsChangedEvent() override { return itemsChanged; }
    [[nodiscard]] DataModel::ICollectionItem* GetItem(int) const override { return nullptr; }
    bool Precompile() override { return true; }
    [[nodiscard]] DataModel::TICaptureObject<double, DataModel::Objects::IConstParamInfo>* GetCountValue() const override
    {
        return nullptr;
    }

    int count = 0;
    int setCalls = 0;
    std::function<void(int)> onCountChanged;

private:
    const int maxCount;
    Core::TArgEventProvider<int> countChanged;
    Core::CEventProvider itemsChanged;
};

using Builder = DataModel::CCaptureDynamicObjectBuilder;

// The names of a list of entries, "a,b,...".
template<typename Entries>
[[nodiscard]] std::string NamesOf(const Entries& entries)
{
    std::string text;
    for (const auto& entry : entries)
        text += std::string(text.empty() ? "" : ",") + entry.GetName();
    return text;
}

// Real model objects entered through the dynamic-object builder into a dictionary that owns
// them: the model's own, or the members of a group.
class CModel
{
public:
    CModel() : objects(ownObjects) {}
    explicit CModel(Runtime::IDynamicObjectsDictionary& target) : objects(target) {}
    CModel(const CModel&) = delete;
    CModel& operator=(const CModel&) = delete;
    ~CModel();

    // A parameter from 0 to 10 at defaultValue, with a copy of metadata when given.
    DataModel::Objects::CCaptureParam*
    AddParam(const char* name, double defaultValue,
             const DataModel::Objects::CMTSharedMetadata* metadata = nullptr)
    {
        auto* const param = new DataModel::Objects::CCaptureParam();
        param->GetWritableInfo().SetMax(10.0);
        param->GetWritableInfo().SetDefault(defaultValue);
        param->GetWritableInfo().SetMetadata(metadata);
        param->SetValue(defaultValue);
        Add(name, builder.CreateCaptureDynamicObject(static_cast<Builder::Param*>(param), true, 0));
        return param;
    }

    DataModel::Objects::CCaptureString* AddString(const char* name, const char* defaultText)
    {
        auto* const text = new DataModel::Objects::CCaptureString();
        text->GetWritableInfo().SetDefault(defaultText);
        text->SetValue(defaultText);
        Add(name, builder.CreateCaptureDynamicObject(static_cast<Builder::String*>(text), true, 0));
        return text;
    }

    DataModel::Objects::CCaptureCurve* AddCurve(const char* name, double defaultLevel)
    {
        auto* const curve = new DataModel::Objects::CCaptureCurve();
        curve->GetWritableInfo().SetDefault(Math::CConstantFunction(defaultLevel));
        curve->SetValue(curve->GetInfo().GetDefault());
        Add(name, builder.CreateCaptureDynamicObject(static_cast<Builder::Curve*>(curve), true, 0));
        return curve;
    }

    DataModel::Objects::CCaptureSurface* AddSurface(const char* name, double defaultLevel)
    {
        auto* const surface = new DataModel::Objects::CCaptureSurface();
        surface->GetWritableInfo().SetDefault(Math::CConstantBinaryFunction(defaultLevel));
        surface->SetValue(surface->GetInfo().GetDefault());
        Add(name,
            builder.CreateCaptureDynamicObject(static_cast<Builder::Surface*>(surface), true, 0));
        return surface;
    }

    // A property whose description is named like it and whose default is defaultNumber.
    DataModel::Objects::CCaptureCustomProperty* AddProperty(const char* name, int32_t defaultNumber)
    {
        auto* const property = new DataModel::Objects::CCaptureCustomProperty();
        property->GetWritableInfo().SetName(name);
        property->GetWritableInfo().SetDefault(CNumberValue(defaultNumber));
        property->SetValue(property->GetInfo().GetDefault());
        Add(name, builder.CreateCaptureDynamicObject(
                      static_cast<Builder::CustomProperty*>(property), true, 0));
        return property;
    }

    // A group of this model; its members are what the returned model adds.
    CModel& AddGroup(const char* name);

    CClampingCollection* AddCollection(const char* name, int maxCount)
    {
        auto* const collection = new CClampingCollection(maxCount);
        Add(name, builder.CreateCaptureDynamicObject(
                      static_cast<DataModel::ICollection*>(collection), true, 0));
        return collection;
    }

    [[nodiscard]] Runtime::IDynamicObjectsDictionary& GetObjects() { return objects; }

private:
    struct CGroup;

    void Add(const char* name, Runtime::IDynamicObject* object)
    {
        EXPECT_TRUE(objects.AddObject(name, object, true)) << name;
    }

    const Builder builder{nullptr, nullptr, nullptr};
    std::vector<std::unique_ptr<CGroup>> groups;
    Runtime::CDynamicObjectsDictionary ownObjects;
    Runtime::IDynamicObjectsDictionary& objects;
};

// The members are owned by the group's dictionary and leave it before the group goes.
struct CModel::CGroup
{
    CGroup() : members(group.GetObjectsDictionary()) {}
    ~CGroup() { group.GetObjectsDictionary().Clear(); }

    DataModel::CObjectsGroup group;
    CModel members;
};

inline CModel::~CModel() = default;

inline CModel& CModel::AddGroup(const char* name)
{
    auto& group = groups.emplace_back(std::make_unique<CGroup>());
    Add(name, builder.CreateCaptureDynamicObject(
                  static_cast<DataModel::IObjectsGroup*>(&group->group), false, 0));
    return group->members;
}

} // namespace Mirren::AppEngine::Testing
