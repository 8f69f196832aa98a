// Lists as entries of a stream: an Int32 "<prefix>Count" and one entry per element named
// "<prefix>0", "<prefix>1", ... (decimal, no padding), the convention of the framework's list
// serializers.
#pragma once

#include "Mirren/Core/CharString.h"
#include "Mirren/Core/Command.h"
#include "Mirren/Serialization/DataStream.h"
#include "Mirren/Serialization/Serialize.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace Mirren::Serialization
{

// The most elements a list read from a stream may announce. Streams can come from files and
// peers; a larger count is refused rather than allowed to size the list.
inline constexpr int32_t kMaxContainerItems = 1 << 20;

// "<prefix>Count" into name; a null prefix reads as "".
void FormatContainerCountName(const char* prefix, Core::CCharString& name);
// "<prefix><index>" into name, the index in decimal without padding.
void FormatContainerItemName(const char* prefix, size_t index, Core::CCharString& name);

// How one element is written and read. Read must leave the element unchanged when it fails.
// Specialise it for further element types.
template<class T>
struct TStdContainerItem;

// Names: a String per element. An empty string stands for "no name" (entry names are never
// empty), so a list prepared with empty elements shows which names a stream supplied.
template<>
struct TStdContainerItem<Core::CCharString>
{
    [[nodiscard]] static bool Write(IWriteDataStream& stream, const char* name,
                                    const Core::CCharString& item)
    {
        return stream.WriteString(name, item.c_str());
    }
    [[nodiscard]] static bool Read(IReadDataStream& stream, const char* name,
                                   Core::CCharString& item)
    {
        char* text = nullptr;
        if (!stream.ReadString(name, text))
            return false;
        item.Adopt(text);
        return true;
    }
};

template<>
struct TStdContainerItem<int32_t>
{
    [[nodiscard]] static bool Write(IWriteDataStream& stream, const char* name, int32_t item)
    {
        return stream.WriteInt32(name, item);
    }
    [[nodiscard]] static bool Read(IReadDataStream& stream, const char* name, int32_t& item)
    {
        return stream.ReadInt32(name, item);
    }
};

// Writes a list. True only when the count and every element were written; a list of more
// than INT32_MAX elements cannot be counted and writes nothing.
template<class T>
class TStdContainerSerializer : public virtual ISerialize
{
public:
    // items and prefix are borrowed and must outlive the serializer.
    TStdContainerSerializer(const std::vector<T>& items, const char* prefix) noexcept
        : items(items), prefix(prefix)
    {
    }

    [[nodiscard]] bool Serialize(IWriteDataStream& stream) const override
    {
        if (items.size() > static_cast<size_t>(INT32_MAX))
            return false;
        Core::CCharString name;
        FormatContainerCountName(prefix, name);
        bool isComplete = stream.WriteInt32(name.c_str(), static_cast<int32_t>(items.size()));
        for (size_t index = 0; index < items.size(); ++index)
        {
            FormatContainerItemName(prefix, index, name);
            isComplete =
                TStdContainerItem<T>::Write(stream, name.c_str(), items[index]) && isComplete;
        }
        return isComplete;
    }

private:
    const std::vector<T>& items;
    const char* prefix;
};

// Reads a list into an existing one. Elements up to the count are read in place (a failed
// read leaves the element as it was); further elements are created (prepared by the
// initializer when there is one, value-initialised otherwise) and appended; surplus elements
// are removed from the end. A complete stream must supply the count (else false, list
// unchanged) and appends only while every read so far succeeded; an incremental stream takes
// a missing count as the list's length, appends regardless and always reports success. A
// negative count or one above kMaxContainerItems fails with the list unchanged.
template<class T>
class TStdContainerDeSerializer : public virtual IDeSerialize
{
public:
    // items, prefix and initializer are borrowed and must outlive the deserializer.
    TStdContainerDeSerializer(std::vector<T>& items, const char* prefix,
                              Core::TIArgCommand<T&>* initializer = nullptr) noexcept
        : items(items), prefix(prefix), initializer(initializer)
    {
    }

    [[nodiscard]] bool DeSerialize(IReadDataStream& stream) override
    {
        const bool isIncremental = stream.IsIncremental();
        Core::CCharString name;
        FormatContainerCountName(prefix, name);
        int32_t count = 0;
        if (!stream.ReadInt32(name.c_str(), count))
        {
            if (!isIncremental)
                return false;
            count = static_cast<int32_t>(std::min(items.size(), size_t{kMaxContainerItems}));
        }
        if (count < 0 || count > kMaxContainerItems)
            return false;
        const auto wanted = static_cast<size_t>(count);
        bool isComplete = ReadInPlace(stream, std::min(wanted, items.size()), name);
        while (items.size() < wanted && (isIncremental || isComplete))
        {
            T item{};
            if (initializer != nullptr)
                initializer->Execute(item);
            FormatContainerItemName(prefix, items.size(), name);
            const bool isRead = TStdContainerItem<T>::Read(stream, name.c_str(), item);
            isComplete = isComplete && isRead;
            if (!isRead && !isIncremental)
                break;
            items.push_back(std::move(item));
        }
        if (items.size() > wanted)
            items.erase(items.begin() + static_cast<std::ptrdiff_t>(wanted), items.end());
        return isComplete || isIncremental;
    }

private:
    [[nodiscard]] bool ReadInPlace(IReadDataStream& stream, size_t count, Core::CCharString& name)
    {
        bool isComplete = true;
        for (size_t index = 0; index < count; ++index)
        {
            FormatContainerItemName(prefix, index, name);
            isComplete =
                TStdContainerItem<T>::Read(stream, name.c_str(), items[index]) && isComplete;
        }
        return isComplete;
    }

    std::vector<T>& items;
    const char* prefix;
    Core::TIArgCommand<T&>* initializer;
};

} // namespace Mirren::Serialization
