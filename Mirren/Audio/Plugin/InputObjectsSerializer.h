// The plug-in's input curves, surfaces and custom properties as one object entry each of the
// plug-in state: "count" and one typed-value record per object ("obj0", "obj1", ...), each after
// its ".meta" record. The record names the value's class, so a value of any registered class
// comes back as that class.
#pragma once

#include "Mirren/Containers/Vector.h"
#include "Mirren/Core/CharString.h"
#include "Mirren/DataModel/CaptureValueFactory.h"
#include "Mirren/DataModel/MetadataReaders.h"
#include "Mirren/DataModel/MetadataSerialization.h"
#include "Mirren/Serialization/DataStream.h"
#include "Mirren/Serialization/RuntimeDeSerializer.h"
#include "Mirren/Serialization/Serialize.h"
#include "Mirren/Serialization/StdContainerSerializer.h"
#include "Mirren/Serialization/TypeDeSerializerTester.h"
#include "Mirren/Serialization/TypeSerializer.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace Mirren::Audio::Plugin
{

namespace Detail
{
constexpr const char* kInputObjectsCountEntry = "count";
constexpr const char* kInputObjectPrefix = "obj";
} // namespace Detail

// V is the value class (Math::IFunction, Math::IBinaryFunction,
// DataModel::Objects::IDynamicPropertyValue), IConstInfo its description. The factories and the
// policy (null: every value travels) are borrowed.
template<class V, class IConstInfo>
using TInputObjectFactories =
    Containers::IVector<DataModel::TICaptureObjectFactory<const V&, IConstInfo>>;

// What a reader tells its caller while it reads objects of the kind V: Connect before object i
// is read, Execute (the listener's operation) for every value it creates, for the copy of the
// current value a read keeps and for the default value an object falls back to, Finish after
// object i is set.
template<class V>
class TIInputObjectsReadListener
    : public virtual Serialization::TRuntimeDeSerializer<V>::IPostCreateListener
{
public:
    virtual void Connect(int index) = 0;
    virtual void Finish(int index) = 0;
    virtual ~TIInputObjectsReadListener() {}
};

// Writes a copy of each current value (a null value as "isNull" alone); true when "count" and
// every value written were.
template<class V, class IConstInfo>
class TInputObjectsSerializer final : public virtual Serialization::ISerialize
{
public:
    TInputObjectsSerializer(const TInputObjectFactories<V, IConstInfo>& objects,
                            const DataModel::IDataModelPersistencyPolicy* policy) noexcept
        : objects(objects), policy(policy)
    {
    }

    [[nodiscard]] bool Serialize(Serialization::IWriteDataStream& stream) const override
    {
        const int count = objects.GetCount();
        if (count <= 0)
            return true;
        bool isComplete = stream.WriteInt32(Detail::kInputObjectsCountEntry, count);
        Core::CCharString name;
        for (int index = 0; index < count; ++index)
        {
            const auto& object = objects.GetAt(index);
            Serialization::FormatContainerItemName(Detail::kInputObjectPrefix,
                                                   static_cast<size_t>(index), name);
            if (!DataModel::WriteMetaData(stream, name.c_str(), &object.GetInfo(), policy))
                continue;
            const std::unique_ptr<V> copy(object.CreateValue());
            const Serialization::CTypeSerializer record(
                dynamic_cast<const Serialization::ITypeSerializable*>(copy.get()));
            isComplete = stream.WriteObject(name.c_str(), record) && isComplete;
        }
        return isComplete;
    }

private:
    const TInputObjectFactories<V, IConstInfo>& objects;
    const DataModel::IDataModelPersistencyPolicy* const policy;
};

// For each object: a record of another class makes a new value of that class, one of the
// current value's class (or, in an incremental stream, one without "type") is read into a copy
// of the current value, and a description marked "is_reference" always reads into that copy
// when the classes match. A record that cannot be read (class unknown, content refused) gives
// the description's default in a complete stream and leaves the value in an incremental one; a
// stored null leaves it too. The stored count sizes nothing. The listener (null: none) is told
// of each object, and of every value the reader creates before that value reads its content and
// of the default copy an object falls back to. False when "count" is
// missing from a complete stream, every value having been read all the same.
template<class V, class IConstInfo>
class TInputObjectsDeSerializer final : public virtual Serialization::IDeSerialize
{
public:
    using IListener = TIInputObjectsReadListener<V>;

    TInputObjectsDeSerializer(TInputObjectFactories<V, IConstInfo>& objects,
                              const DataModel::IDataModelPersistencyPolicy* policy,
                              IListener* listener = nullptr) noexcept
        : objects(objects), policy(policy), listener(listener)
    {
    }

    [[nodiscard]] bool DeSerialize(Serialization::IReadDataStream& stream) override
    {
        const int count = objects.GetCount();
        if (count <= 0)
            return true;
        int32_t ignored = 0;
        const bool hasCount = stream.ReadInt32(Detail::kInputObjectsCountEntry, ignored);
        Core::CCharString name;
        for (int index = 0; index < count; ++index)
        {
            Serialization::FormatContainerItemName(Detail::kInputObjectPrefix,
                                                   static_cast<size_t>(index), name);
            ReadOne(stream, name.c_str(), index);
        }
        return hasCount || stream.IsIncremental();
    }

private:
    using Factory = DataModel::TICaptureObjectFactory<const V&, IConstInfo>;

    void ReadOne(Serialization::IReadDataStream& stream, const char* name, int index)
    {
        Factory& object = objects.GetAt(index);
        if (!DataModel::ReadMetaData(stream, name, &object.GetInfo(), policy))
            return;
        Serialization::CTypeDeSerializerTester tester;
        static_cast<void>(stream.ReadObject(name, tester));
        const bool isIncremental = stream.IsIncremental();
        const bool keepsCurrent = (tester.WasInvoked() && isIncremental && !tester.HasType()) ||
                                  DataModel::IsReferenceObject(&object.GetInfo());
        // The factories hand out copies, never their published value: reading into the copy and
        // publishing it back keeps the audio thread's snapshot untouched meanwhile.
        const std::unique_ptr<V> current(keepsCurrent ? object.CreateValue() : nullptr);
        if (listener != nullptr)
        {
            listener->Connect(index);
            // The copy read into is the value from now on: it gets the context a new one gets.
            if (current != nullptr)
                listener->Execute(current.get());
        }
        V* slot = current.get();
        Serialization::TRuntimeDeSerializer<V> reader(&slot, listener);
        const bool isRead = stream.ReadObject(name, reader);
        // The reader never deletes what the slot held; whatever else it left there is new.
        const std::unique_ptr<V> created(slot != current.get() ? slot : nullptr);
        if (!isRead && !isIncremental)
            SetDefault(object);
        else if (slot != nullptr)
            object.SetValue(*slot);
        if (listener != nullptr)
            listener->Finish(index);
    }

    void SetDefault(Factory& object)
    {
        const V& fallback = object.GetInfo().GetDefault();
        if (listener == nullptr)
        {
            object.SetValue(fallback);
            return;
        }
        // The listener may give the value its context, so it gets a copy of its own.
        const std::unique_ptr<V> copy(fallback.Clone());
        if (copy == nullptr)
            return;
        listener->Execute(copy.get());
        object.SetValue(*copy);
    }

    TInputObjectFactories<V, IConstInfo>& objects;
    const DataModel::IDataModelPersistencyPolicy* const policy;
    IListener* const listener;
};

} // namespace Mirren::Audio::Plugin
