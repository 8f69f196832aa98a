// Helpers of the tests of stored function objects: the typed-value record of one object under a
// fixed entry, read back through the object factory, and carried through the binary image of a
// record or the text of an XML document.
#pragma once

#include "Mirren/Serialization/DataStream.h"
#include "Mirren/Serialization/MemDataObject.h"
#include "Mirren/Serialization/RuntimeDeSerializer.h"
#include "Mirren/Serialization/Serialize.h"
#include "Mirren/Serialization/TypeSerializer.h"
#include "Mirren/Serialization/XmlDataObject.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace Mirren::Math::Testing
{

// The entry under which the helpers store and look for the record of the object.
inline constexpr char kRecordEntry[] = "record";

// Writes object (null allowed) as the typed-value record under kRecordEntry.
[[nodiscard]] inline bool WriteRecord(Serialization::IWriteDataStream& stream,
                                      const Serialization::ITypeSerializable* object)
{
    return stream.WriteObject(kRecordEntry, Serialization::CTypeSerializer(object));
}

// Reads the record under kRecordEntry into slot, which may hold an object already. What the slot
// holds afterwards is the caller's, and so is what it held before.
template<class T>
[[nodiscard]] bool ReadRecord(Serialization::IReadDataStream& stream, T*& slot)
{
    Serialization::TRuntimeDeSerializer<T> reader(&slot);
    return stream.ReadObject(kRecordEntry, reader);
}

// A copy of record made from its binary image, as a peer receives it.
[[nodiscard]] inline std::unique_ptr<Serialization::CMemDataObject> ThroughBinaryImage(
    const Serialization::CMemDataObject& record)
{
    std::vector<uint8_t> image(record.GetBinaryImageSize());
    uint64_t written = 0;
    EXPECT_TRUE(record.WriteBinaryImage(image.data(), image.size(), written));
    EXPECT_EQ(written, image.size());
    auto received = std::make_unique<Serialization::CMemDataObject>();
    uint64_t size = image.size();
    EXPECT_TRUE(received->ReadBinaryImage(image.data(), size));
    EXPECT_EQ(size, image.size());
    return received;
}

// The object written as a record, carried through a binary image and read back into an empty
// slot: a new object of the stored class, or null when a step failed.
template<class T>
[[nodiscard]] std::unique_ptr<T> BinaryRoundTrip(const T& object)
{
    Serialization::CMemDataObject record;
    EXPECT_TRUE(WriteRecord(record, &object));
    const std::unique_ptr<Serialization::CMemDataObject> received = ThroughBinaryImage(record);
    T* slot = nullptr;
    EXPECT_TRUE(ReadRecord(*received, slot));
    return std::unique_ptr<T>(slot);
}

// The same through the printed text of an XML document.
template<class T>
[[nodiscard]] std::unique_ptr<T> XmlRoundTrip(const T& object)
{
    Serialization::CXmlDataObject written("state");
    EXPECT_TRUE(WriteRecord(written, &object));
    char* text = nullptr;
    EXPECT_TRUE(written.ToText(text));
    const std::unique_ptr<char[]> textOwner(text);
    Serialization::CXmlDataObject read("state");
    EXPECT_TRUE(read.Parse(text));
    T* slot = nullptr;
    EXPECT_TRUE(ReadRecord(read, slot));
    return std::unique_ptr<T>(slot);
}

} // namespace Mirren::Math::Testing
