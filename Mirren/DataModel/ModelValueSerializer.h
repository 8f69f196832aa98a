// Parameters and strings in a stream: a parameter is one double, a string one text, each written
// into the entry that the caller chose and read back from it.
#pragma once

#include "Mirren/Serialization/DataHolder.h"
#include "Mirren/Serialization/ValueSerialize.h"

#include <memory>
#include <type_traits>

namespace Mirren::DataModel
{

// TCapture is the read-only or writable capture interface of a parameter (value double) or a
// string (value const char*). The capture is borrowed and must outlive the serializer.
template<typename TCapture>
class ModelValueSerializer : public virtual Serialization::IValueSerialize
{
public:
    explicit ModelValueSerializer(TCapture* capture) noexcept : capture(capture) {}

    // The holder's result of writing the current value.
    [[nodiscard]] bool Serialize(Serialization::IWriteDataHolder& holder) const override
    {
        if constexpr (kIsText)
            return holder.WriteString(capture->GetValue());
        else
            return holder.WriteDouble(capture->GetValue());
    }

protected:
    using Value = std::remove_cvref_t<decltype(std::declval<const TCapture&>().GetValue())>;
    static constexpr bool kIsText = std::is_same_v<Value, const char*>;
    static_assert(kIsText || std::is_same_v<Value, double>,
                  "only parameters and strings are stored as plain values");

    [[nodiscard]] TCapture* GetCapture() const noexcept { return capture; }

private:
    TCapture* const capture;
};

// TCapture is the writable capture interface of a parameter or a string.
template<typename TCapture>
class ModelValueDeSerializer : public ModelValueSerializer<TCapture>,
                               public virtual Serialization::IValueSerializable
{
public:
    explicit ModelValueDeSerializer(TCapture* capture) noexcept
        : ModelValueSerializer<TCapture>(capture)
    {
    }

    // A value that was read is set. A missing or unreadable value keeps the current one in an
    // incremental stream (true) and sets the description's default in a complete one (false).
    [[nodiscard]] bool DeSerialize(Serialization::IReadDataHolder& holder) override
    {
        TCapture* const capture = this->GetCapture();
        if (ReadAndSet(holder, *capture))
            return true;
        if (!holder.IsIncremental())
            capture->SetValue(capture->GetInfo().GetDefault());
        return holder.IsIncremental();
    }

private:
    [[nodiscard]] static bool ReadAndSet(Serialization::IReadDataHolder& holder, TCapture& capture)
    {
        if constexpr (ModelValueSerializer<TCapture>::kIsText)
        {
            char* text = nullptr;
            if (!holder.ReadString(text))
                return false;
            const std::unique_ptr<char[]> owned(text);
            capture.SetValue(owned.get());
            return true;
        }
        else
        {
            double value = 0.0;
            if (!holder.ReadDouble(value))
                return false;
            capture.SetValue(value);
            return true;
        }
    }
};

} // namespace Mirren::DataModel
