// Helpers shared by the serialization tests: record images as byte vectors, an order-free text
// form of a record to compare records with, small serializable objects, and an incremental view
// over a record.
#pragma once

#include "Mirren/Serialization/DataStream.h"
#include "Mirren/Serialization/MemDataObject.h"
#include "Mirren/Serialization/Serialize.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace Mirren::Serialization::Testing
{

using Bytes = std::vector<uint8_t>;

inline Bytes GetImage(const CMemDataObject& record)
{
    Bytes image(record.GetBinaryImageSize());
    uint64_t written = 0;
    EXPECT_TRUE(record.WriteBinaryImage(image.data(), image.size(), written));
    EXPECT_EQ(written, image.size());
    return image;
}

// A text naming every entry with its type and content, names in byte order at every depth, so
// that records holding the same entries give the same text whatever their map order.
inline std::string DescribeRecord(const CMemDataObject& record)
{
    std::vector<std::pair<std::string, std::string>> entries;
    record.ForEachEntry(
        [&entries](const char* name, const CDataBuffer& value)
        {
            std::string text = GetDataBufferTypeName(value.GetType());
            if (value.GetObject() != nullptr)
            {
                text += "{" + DescribeRecord(*value.GetObject()) + "}";
            }
            else
            {
                // The single-entry image of a value is its exact content.
                CMemDataObject single;
                text += "/" + std::to_string(value.GetSize());
                if (value.WriteTo(single, "x"))
                {
                    for (const uint8_t byte : GetImage(single))
                    {
                        char hex[3];
                        std::snprintf(hex, sizeof(hex), "%02X", byte);
                        text += hex;
                    }
                }
            }
            entries.emplace_back(name, std::move(text));
        });
    std::sort(entries.begin(), entries.end());
    std::string description;
    for (const auto& [name, text] : entries)
        description += name + "=" + text + ";";
    return description;
}

// Two Int32 entries "x" and "y"; reading needs both.
struct CPoint : public virtual ISerializable
{
    int32_t x = 0;
    int32_t y = 0;

    CPoint() = default;
    CPoint(int32_t x, int32_t y) : x(x), y(y) {}

    [[nodiscard]] bool Serialize(IWriteDataStream& stream) const override
    {
        return stream.WriteInt32("x", x) && stream.WriteInt32("y", y);
    }
    [[nodiscard]] bool DeSerialize(IReadDataStream& stream) override
    {
        const bool hasX = stream.ReadInt32("x", x);
        const bool hasY = stream.ReadInt32("y", y);
        return hasX && hasY;
    }
};

// Writes "written" = 1 and then reports failure, as an object does whose later entries could
// not be written.
struct CFailingWriter : public virtual ISerialize
{
    [[nodiscard]] bool Serialize(IWriteDataStream& stream) const override
    {
        static_cast<void>(stream.WriteInt32("written", 1));
        return false;
    }
};

// Writes whatever its function writes: hand-built nested objects of an expected stream.
struct CWriteFunction : public virtual ISerialize
{
    std::function<bool(IWriteDataStream&)> write;

    explicit CWriteFunction(std::function<bool(IWriteDataStream&)> write) : write(std::move(write))
    {
    }
    [[nodiscard]] bool Serialize(IWriteDataStream& stream) const override { return write(stream); }
};

// Reads from a stream through a view that calls itself incremental, at every depth: nested
// objects are handed to the reader through the same kind of view.
class CIncrementalView : public virtual IReadDataStream
{
public:
    explicit CIncrementalView(IReadDataStream& stream) : stream(stream) {}

    [[nodiscard]] bool IsIncremental() const override { return true; }
    [[nodiscard]] bool ReadObject(const char* name, IDeSerialize& object) override
    {
        CNestedReader nested(object);
        return stream.ReadObject(name, nested);
    }
    [[nodiscard]] bool ReadBytes(const char* name, void*& data, uint64_t& size) override
    {
        return stream.ReadBytes(name, data, size);
    }
    [[nodiscard]] bool ReadBytes(const char* name, void*& data, int32_t& size) override
    {
        return stream.ReadBytes(name, data, size);
    }
    [[nodiscard]] bool ReadString(const char* name, char*& text) override
    {
        return stream.ReadString(name, text);
    }
    [[nodiscard]] bool ReadDouble(const char* name, double& value) override
    {
        return stream.ReadDouble(name, value);
    }
    [[nodiscard]] bool ReadFloat(const char* name, float& value) override
    {
        return stream.ReadFloat(name, value);
    }
    [[nodiscard]] bool ReadInt64(const char* name, int64_t& value) override
    {
        return stream.ReadInt64(name, value);
    }
    [[nodiscard]] bool ReadInt32(const char* name, int32_t& value) override
    {
        return stream.ReadInt32(name, value);
    }
    [[nodiscard]] bool ReadBool(const char* name, bool& value) override
    {
        return stream.ReadBool(name, value);
    }
    [[nodiscard]] bool ReadBytesInto(const char* name, void* buffer, uint64_t& size) override
    {
        return stream.ReadBytesInto(name, buffer, size);
    }
    [[nodiscard]] const Containers::IConstNamedAttributes* GetAttributes() const override
    {
        return stream.GetAttributes();
    }

private:
    class CNestedReader : public virtual IDeSerialize
    {
    public:
        explicit CNestedReader(IDeSerialize& object) : object(object) {}
        [[nodiscard]] bool DeSerialize(IReadDataStream& nestedStream) override
        {
            CIncrementalView view(nestedStream);
            return object.DeSerialize(view);
        }

    private:
        IDeSerialize& object;
    };

    IReadDataStream& stream;
};

} // namespace Mirren::Serialization::Testing
