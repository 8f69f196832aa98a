// Curves, surfaces and custom properties in a stream: the value is one typed-value record (its
// class id and its content), written into the entry that the caller chose and read back by
// re-creating the stored class or reusing the current value.
#pragma once

#include "Mirren/DataModel/DynamicPropertyValue.h"
#include "Mirren/DataModel/MetadataReaders.h"
#include "Mirren/DataModel/PostCreateCallBack.h"
#include "Mirren/Serialization/DataHolder.h"
#include "Mirren/Serialization/RuntimeDeSerializer.h"
#include "Mirren/Serialization/TypeDeSerializerTester.h"
#include "Mirren/Serialization/TypeSerializer.h"
#include "Mirren/Serialization/ValueSerialize.h"

#include <memory>
#include <type_traits>

namespace Mirren::DataModel
{

// TCapture is the read-only or writable capture interface of a curve, a surface or a custom
// property. The capture is borrowed and must outlive the serializer.
template<typename TCapture>
class ModelTypedValueSerializer : public virtual Serialization::IValueSerialize
{
public:
    explicit ModelTypedValueSerializer(TCapture* capture) noexcept : capture(capture) {}

    // The holder's result of writing the current value's typed-value record.
    [[nodiscard]] bool Serialize(Serialization::IWriteDataHolder& holder) const override
    {
        const Serialization::CTypeSerializer record(AsTypeSerializable(capture->GetValue()));
        return holder.WriteObject(record);
    }

protected:
    // IFunction, IBinaryFunction or IDynamicPropertyValue.
    using Value = std::remove_cvref_t<decltype(std::declval<const TCapture&>().GetValue())>;

    [[nodiscard]] TCapture* GetCapture() const noexcept { return capture; }

private:
    [[nodiscard]] static const Serialization::ITypeSerializable*
    AsTypeSerializable(const Value& value)
    {
        if constexpr (std::is_convertible_v<const Value*, const Serialization::ITypeSerializable*>)
            return &value;
        else
            return dynamic_cast<const Serialization::ITypeSerializable*>(&value);
    }

    TCapture* const capture;
};

// TCapture is the writable capture interface of a curve, a surface or a custom property.
//
// Reading first probes the stored record, then chooses what the record is read into: a copy of
// the current value when the record is an incremental one that names no class, or when the
// description marks the value as a reference; else nothing, so that the reader creates an
// object of the stored class. A value read is set on the capture; a missing, null or unreadable
// record keeps the value in an incremental stream and sets the description's default in a
// complete one.
template<typename TCapture>
class ModelTypedValueDeSerializer : public ModelTypedValueSerializer<TCapture>,
                                    public virtual Serialization::IValueSerializable
{
    using Value = typename ModelTypedValueSerializer<TCapture>::Value;
    static constexpr bool kIsCustomProperty = std::is_same_v<Value, Objects::IDynamicPropertyValue>;

public:
    explicit ModelTypedValueDeSerializer(TCapture* capture) noexcept
        : ModelTypedValueSerializer<TCapture>(capture)
    {
    }

    // A custom property's reader with a post-create callback (owned, may be null), which is
    // connected to the description and then told about every value the reader creates.
    ModelTypedValueDeSerializer(TCapture* capture,
                                Objects::IPostCreateCallBack* postCreate) requires kIsCustomProperty
        : ModelTypedValueSerializer<TCapture>(capture),
          postCreate(postCreate)
    {
    }

    ModelTypedValueDeSerializer(const ModelTypedValueDeSerializer&) = delete;
    ModelTypedValueDeSerializer& operator=(const ModelTypedValueDeSerializer&) = delete;
    ~ModelTypedValueDeSerializer() override = default;

    // True when the record was read (a null record included), else the holder's IsIncremental.
    [[nodiscard]] bool DeSerialize(Serialization::IReadDataHolder& holder) override
    {
        TCapture* const capture = this->GetCapture();
        Serialization::CTypeDeSerializerTester tester;
        static_cast<void>(holder.ReadObject(tester));

        std::unique_ptr<Value> copy;
        const bool isIncrementalWithoutType =
            tester.WasInvoked() && tester.IsIncremental() && !tester.HasType();
        if (isIncrementalWithoutType || IsReferenceObject(&capture->GetInfo()))
            copy.reset(capture->GetValue().Clone());

        if constexpr (kIsCustomProperty)
        {
            if (postCreate != nullptr)
                postCreate->Connect(&capture->GetInfo());
        }

        Value* slot = copy.get();
        Serialization::TRuntimeDeSerializer<Value> reader(&slot, GetPostCreateListener());
        const bool isRead = holder.ReadObject(reader);
        // The reader leaves the copy in the slot or puts a new object there that is ours.
        std::unique_ptr<Value> created(slot != copy.get() ? slot : nullptr);

        if (isRead && slot != nullptr)
        {
            OnValueCreated(slot);
            capture->SetValue(*slot);
        }
        else if (!holder.IsIncremental())
        {
            capture->SetValue(capture->GetInfo().GetDefault());
        }
        return isRead || holder.IsIncremental();
    }

protected:
    // Called with every value read, before it is set on the capture.
    virtual void OnValueCreated(Value* value) { static_cast<void>(value); }

private:
    [[nodiscard]] Core::TIArgCommand<Value*>* GetPostCreateListener() const noexcept
    {
        if constexpr (kIsCustomProperty)
            return postCreate.get();
        else
            return nullptr;
    }

    std::unique_ptr<Objects::IPostCreateCallBack> postCreate;
};

} // namespace Mirren::DataModel
