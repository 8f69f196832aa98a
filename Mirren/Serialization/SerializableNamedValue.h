// A value under a name, stored as the entries "name" and "value": the items of the lists that
// model states are made of (parameter values, collection counts, texts, nested states).
#pragma once

#include "Mirren/Core/CharString.h"
#include "Mirren/Serialization/DataStream.h"
#include "Mirren/Serialization/Serialize.h"
#include "Mirren/Serialization/StdContainerSerializer.h"

#include <cstdint>

namespace Mirren::Serialization
{

// Entry names of a named-value record; they are part of every stored state.
inline constexpr char kNamedValueNameEntry[] = "name";
inline constexpr char kNamedValueValueEntry[] = "value";

// How the value of a named entry is held and stored. By default the value is an object that
// writes and reads itself (ISerializable) as the object entry "value".
template<typename T>
struct TNamedValueStorage
{
    using Stored = T;
    // Whether an entry of this kind counts as read from an incremental stream whatever it found.
    static constexpr bool kIncrementalAlwaysSucceeds = false;

    [[nodiscard]] static bool Write(IWriteDataStream& stream, const Stored& value)
    {
        return stream.WriteObject(kNamedValueValueEntry, value);
    }
    [[nodiscard]] static bool Read(IReadDataStream& stream, Stored& value)
    {
        return stream.ReadObject(kNamedValueValueEntry, value);
    }
};

template<>
struct TNamedValueStorage<int32_t>
{
    using Stored = int32_t;
    static constexpr bool kIncrementalAlwaysSucceeds = false;

    [[nodiscard]] static bool Write(IWriteDataStream& stream, const Stored& value)
    {
        return stream.WriteInt32(kNamedValueValueEntry, value);
    }
    [[nodiscard]] static bool Read(IReadDataStream& stream, Stored& value)
    {
        return stream.ReadInt32(kNamedValueValueEntry, value);
    }
};

template<>
struct TNamedValueStorage<double>
{
    using Stored = double;
    static constexpr bool kIncrementalAlwaysSucceeds = false;

    [[nodiscard]] static bool Write(IWriteDataStream& stream, const Stored& value)
    {
        return stream.WriteDouble(kNamedValueValueEntry, value);
    }
    [[nodiscard]] static bool Read(IReadDataStream& stream, Stored& value)
    {
        return stream.ReadDouble(kNamedValueValueEntry, value);
    }
};

// A text is held as a framework string; a text entry read from an incremental stream always
// counts as read (a missing text keeps the one held).
template<>
struct TNamedValueStorage<char*>
{
    using Stored = Core::CCharString;
    static constexpr bool kIncrementalAlwaysSucceeds = true;

    [[nodiscard]] static bool Write(IWriteDataStream& stream, const Stored& value)
    {
        return stream.WriteString(kNamedValueValueEntry, value.c_str());
    }
    [[nodiscard]] static bool Read(IReadDataStream& stream, Stored& value)
    {
        char* text = nullptr;
        if (!stream.ReadString(kNamedValueValueEntry, text))
            return false;
        value.Adopt(text);
        return true;
    }
};

// Reads the "name" entry into name; name is kept when the entry is missing.
[[nodiscard]] inline bool ReadEntryName(IReadDataStream& stream, Core::CCharString& name)
{
    char* text = nullptr;
    if (!stream.ReadString(kNamedValueNameEntry, text))
        return false;
    name.Adopt(text);
    return true;
}

// A name and a value held by value (int32_t, double, char* held as a framework string, or a
// serializable object such as a nested model state). A copy copies both, the value deeply.
// One thread at a time.
template<typename T>
class TSerializableNamedValue : public virtual ISerializable
{
public:
    using Storage = TNamedValueStorage<T>;
    using Stored = typename Storage::Stored;

    TSerializableNamedValue() = default;
    TSerializableNamedValue(const char* name, const Stored& value) : name(name), value(value) {}
    TSerializableNamedValue(const TSerializableNamedValue&) = default;
    TSerializableNamedValue(TSerializableNamedValue&&) noexcept = default;
    TSerializableNamedValue& operator=(const TSerializableNamedValue&) = default;
    TSerializableNamedValue& operator=(TSerializableNamedValue&&) noexcept = default;
    ~TSerializableNamedValue() override = default;

    // Never null: "" when no name is set.
    [[nodiscard]] const char* GetName() const { return name.c_str(); }
    void SetName(const char* newName) { name = newName; }
    [[nodiscard]] const Stored& GetValue() const { return value; }
    [[nodiscard]] Stored& GetValue() { return value; }
    void SetValue(const Stored& newValue) { value = newValue; }

    // "name" then "value"; true when both were written.
    [[nodiscard]] bool Serialize(IWriteDataStream& stream) const override
    {
        const bool isNameWritten = stream.WriteString(kNamedValueNameEntry, name.c_str());
        const bool isValueWritten = Storage::Write(stream, value);
        return isNameWritten && isValueWritten;
    }

    // Each entry found replaces what is held; a missing one keeps it. True when both were read
    // (a text entry of an incremental stream is always read).
    [[nodiscard]] bool DeSerialize(IReadDataStream& stream) override
    {
        const bool isNameRead = ReadEntryName(stream, name);
        const bool isValueRead = Storage::Read(stream, value);
        if (Storage::kIncrementalAlwaysSucceeds && stream.IsIncremental())
            return true;
        return isNameRead && isValueRead;
    }

private:
    Core::CCharString name;
    Stored value{};
};

// Lists of named values are written and read with the list serializers, one object entry each.
// An entry that fails to read keeps what it read before the failure (its name, say): a list
// read in place takes whatever its record holds.
template<typename T>
struct TStdContainerItem<TSerializableNamedValue<T>>
{
    [[nodiscard]] static bool Write(IWriteDataStream& stream, const char* name,
                                    const TSerializableNamedValue<T>& item)
    {
        return stream.WriteObject(name, item);
    }
    [[nodiscard]] static bool Read(IReadDataStream& stream, const char* name,
                                   TSerializableNamedValue<T>& item)
    {
        return stream.ReadObject(name, item);
    }
};

} // namespace Mirren::Serialization
