// Test doubles for metadata and the object-dictionary serialization: a factory that hands out
// entries of a metadata set as new forwarding objects (standing in for the thread proxies), an
// objects group over a plain dictionary, and helpers to make model values as dynamic objects.
#pragma once

#include "Mirren/DataModel/CaptureDynamicObjectBuilder.h"
#include "Mirren/DataModel/CaptureObject.h"
#include "Mirren/DataModel/MTSharedMetadata.h"
#include "Mirren/DataModel/ObjectInfo.h"
#include "Mirren/DataModel/ObjectsGroup.h"
#include "Mirren/DataModel/ParamInfo.h"
#include "Mirren/DataModel/StringInfo.h"
#include "Mirren/Core/EventProvider.h"
#include "Mirren/Core/StringFunctions.h"
#include "Mirren/Runtime/DynamicObject.h"
#include "Mirren/Runtime/DynamicObjectsDictionary.h"
#include "Mirren/Serialization/ValueSerialize.h"

#include <memory>

namespace Mirren::DataModel::Testing
{

// The read-only face of a source value; every call goes to the source.
template<typename T, typename Info>
class TConstEntryForwarder final : public virtual TIConstCaptureObject<T, Info>
{
public:
    explicit TConstEntryForwarder(TIConstCaptureObject<T, Info>& source) : source(source) {}

    [[nodiscard]] const Info& GetInfo() const override { return source.GetInfo(); }
    [[nodiscard]] const Info& GetConstInfo() const override { return source.GetConstInfo(); }
    [[nodiscard]] const char* GetValueAsText() const override { return source.GetValueAsText(); }
    [[nodiscard]] T GetValue() const override { return source.GetValue(); }
    [[nodiscard]] Core::IEventProvider& GetValueChangedEvent() override
    {
        return source.GetValueChangedEvent();
    }
    [[nodiscard]] Core::IEventProvider& GetBeginCaptureEvent() override
    {
        return source.GetBeginCaptureEvent();
    }
    [[nodiscard]] Core::IEventProvider& GetEndCaptureEvent() override
    {
        return source.GetEndCaptureEvent();
    }
    [[nodiscard]] bool IsCaptured() const override { return source.IsCaptured(); }

private:
    TIConstCaptureObject<T, Info>& source;
};

// The writable face of a source value.
template<typename T, typename Info>
class TEntryForwarder final : public virtual TICaptureObject<T, Info>
{
public:
    explicit TEntryForwarder(TICaptureObject<T, Info>& source) : source(source) {}

    [[nodiscard]] const Info& GetInfo() const override { return source.GetInfo(); }
    [[nodiscard]] const Info& GetConstInfo() const override { return source.GetConstInfo(); }
    [[nodiscard]] const char* GetValueAsText() const override { return source.GetValueAsText(); }
    [[nodiscard]] T GetValue() const override { return source.GetValue(); }
    void SetValue(T value) override { source.SetValue(value); }
    void SetValueFromText(const char* text) override { source.SetValueFromText(text); }
    [[nodiscard]] Core::IEventProvider& GetValueChangedEvent() override
    {
        return source.GetValueChangedEvent();
    }
    [[nodiscard]] Core::IEventProvider& GetBeginCaptureEvent() override
    {
        return source.GetBeginCaptureEvent();
    }
    [[nodiscard]] Core::IEventProvider& GetEndCaptureEvent() override
    {
        return source.GetEndCaptureEvent();
    }
    [[nodiscard]] bool IsCaptured() const override { return source.IsCaptured(); }
    void BeginCapture() override { source.BeginCapture(); }
    void EndCapture() override { source.EndCapture(); }

private:
    TICaptureObject<T, Info>& source;
};

class CInfoForwarder final : public virtual IConstObjectInfo
{
public:
    explicit CInfoForwarder(const IConstObjectInfo& source) : source(source) {}

    [[nodiscard]] const char* GetName() const override { return source.GetName(); }
    [[nodiscard]] const char* GetComment() const override { return source.GetComment(); }
    [[nodiscard]] const Runtime::IClonableNamedObjectsFactory* GetMetadata() const override
    {
        return source.GetMetadata();
    }
    [[nodiscard]] Core::IEventProvider& GetChangedEvent() const override
    {
        return source.GetChangedEvent();
    }

private:
    const IConstObjectInfo& source;
};

class CSerializableForwarder final : public virtual Serialization::IValueSerializable
{
public:
    explicit CSerializableForwarder(Serialization::IValueSerializable& source) : source(source) {}

    [[nodiscard]] bool Serialize(Serialization::IWriteDataHolder& holder) const override
    {
        return source.Serialize(holder);
    }
    [[nodiscard]] bool DeSerialize(Serialization::IReadDataHolder& holder) override
    {
        return source.DeSerialize(holder);
    }

private:
    Serialization::IValueSerializable& source;
};

using ParamFace = TICaptureObject<double, Objects::IConstParamInfo>;
using ConstParamFace = TIConstCaptureObject<double, Objects::IConstParamInfo>;
using StringFace = TICaptureObject<const char*, Objects::IConstStringInfo>;
using ConstStringFace = TIConstCaptureObject<const char*, Objects::IConstStringInfo>;

// Hands out the faces that metadata readers and serializers ask for, as new objects that
// forward to the named entry, the way the thread proxies of a metadata set do. Remembers the
// last extra argument it was given.
class CEntryForwarderFactory final : public Runtime::INamedObjectsFactory
{
public:
    static inline void* lastExtra = nullptr;

    explicit CEntryForwarderFactory(const Runtime::IConstDynamicObjectsDictionary& entries)
        : entries(entries)
    {
    }

    [[nodiscard]] void* CreateObject(const char* name, const char* interfaceId,
                                     void* extra) const override
    {
        lastExtra = extra;
        Runtime::IDynamicObject* const entry = entries.GetObject(name);
        if (entry == nullptr || interfaceId == nullptr)
            return nullptr;
        if (Core::StringEquals(interfaceId, IdOf<ParamFace>()))
            return Forward<ParamFace, TEntryForwarder<double, Objects::IConstParamInfo>>(entry);
        if (Core::StringEquals(interfaceId, IdOf<ConstParamFace>()))
            return Forward<ConstParamFace, TConstEntryForwarder<double, Objects::IConstParamInfo>>(
                entry);
        if (Core::StringEquals(interfaceId, IdOf<ConstStringFace>()))
            return Forward<ConstStringFace,
                           TConstEntryForwarder<const char*, Objects::IConstStringInfo>>(entry);
        if (Core::StringEquals(interfaceId, IdOf<IConstObjectInfo>()))
        {
            const auto* const info = Runtime::QueryInterface<IConstObjectInfo>(
                static_cast<const Runtime::IDynamicObject*>(entry));
            return info == nullptr ? nullptr
                                   : static_cast<IConstObjectInfo*>(new CInfoForwarder(*info));
        }
        auto* const serializable =
            Runtime::QueryInterface<Serialization::IValueSerializable>(entry);
        if (serializable == nullptr)
            return nullptr;
        if (Core::StringEquals(interfaceId, IdOf<Serialization::IValueSerializable>()))
            return static_cast<Serialization::IValueSerializable*>(
                new CSerializableForwarder(*serializable));
        if (Core::StringEquals(interfaceId, IdOf<Serialization::IValueDeSerialize>()))
            return static_cast<Serialization::IValueDeSerialize*>(
                new CSerializableForwarder(*serializable));
        return nullptr;
    }

    [[nodiscard]] bool CanCreate(const char* name, const char* interfaceId) const override
    {
        void* const object = CreateObject(name, interfaceId, nullptr);
        if (object == nullptr)
            return false;
        // Every face made above is deleted through the interface it was handed out as.
        DeleteAs(object, interfaceId);
        return true;
    }

    [[nodiscard]] Containers::IConstValueIterator<const char*>* CreateNamesIterator() const override
    {
        return entries.CreateNamesIterator();
    }

    template<class T>
    [[nodiscard]] static const char* IdOf()
    {
        return Runtime::TTypeIds<T>::GetInterfaceId();
    }

private:
    template<class Face, class Forwarder>
    [[nodiscard]] static void* Forward(Runtime::IDynamicObject* entry)
    {
        Face* const face = Runtime::QueryInterface<Face>(entry);
        return face == nullptr ? nullptr : static_cast<Face*>(new Forwarder(*face));
    }

    static void DeleteAs(void* object, const char* interfaceId)
    {
        if (Core::StringEquals(interfaceId, IdOf<ParamFace>()))
            delete static_cast<ParamFace*>(object);
        else if (Core::StringEquals(interfaceId, IdOf<ConstParamFace>()))
            delete static_cast<ConstParamFace*>(object);
        else if (Core::StringEquals(interfaceId, IdOf<ConstStringFace>()))
            delete static_cast<ConstStringFace*>(object);
        else if (Core::StringEquals(interfaceId, IdOf<IConstObjectInfo>()))
            delete static_cast<IConstObjectInfo*>(object);
        else if (Core::StringEquals(interfaceId, IdOf<Serialization::IValueSerializable>()))
            delete static_cast<Serialization::IValueSerializable*>(object);
        else
            delete static_cast<Serialization::IValueDeSerialize*>(object);
    }

    const Runtime::IConstDynamicObjectsDictionary& entries;
};

[[nodiscard]] inline std::unique_ptr<Runtime::INamedObjectsFactory>
MakeForwarderFactory(const Runtime::IConstDynamicObjectsDictionary& entries,
                     System::IThreadInvoker&)
{
    return std::make_unique<CEntryForwarderFactory>(entries);
}

// Metadata whose entries are reached through the forwarding factory.
[[nodiscard]] inline std::unique_ptr<Objects::CMTSharedMetadata> MakeMetadata()
{
    return std::make_unique<Objects::CMTSharedMetadata>(&MakeForwarderFactory);
}

// A real parameter description from 0 to 1 with the given default.
[[nodiscard]] inline Objects::CParamInfo MakeParamInfo(double defaultValue,
                                                       const char* name = nullptr)
{
    return Objects::CParamInfo(Objects::kParamTypeReal, 0.0, 1.0, defaultValue, name);
}

// An objects group over a dictionary that owns its members; the bare interfaces, nothing more.
class CGroupDouble final : public IObjectsGroup
{
public:
    [[nodiscard]] Core::IEventProvider& GetValueChangedEvent() override { return changed; }
    [[nodiscard]] Core::IEventProvider& GetBeginCaptureEvent() override { return begin; }
    [[nodiscard]] Core::IEventProvider& GetEndCaptureEvent() override { return end; }
    [[nodiscard]] bool IsCaptured() const override { return false; }
    void BeginCapture() override {}
    void EndCapture() override {}
    [[nodiscard]] const IConstObjectInfo& GetInfo() const override { return info; }
    [[nodiscard]] Runtime::IDynamicObjectsDictionary& GetObjectsDictionary() override
    {
        return members;
    }

    // The group owns object.
    void Add(const char* name, Runtime::IDynamicObject* object)
    {
        static_cast<void>(members.AddObject(name, object, true));
    }

    CObjectInfo info;

private:
    Runtime::CDynamicObjectsDictionary members;
    Core::CEventProvider changed;
    Core::CEventProvider begin;
    Core::CEventProvider end;
};

} // namespace Mirren::DataModel::Testing
