// A stored value's record sent through the binary image of a memory record, as instances send
// records to each other.
#pragma once

#include "Mirren/Serialization/MemDataObject.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace Mirren::Testing
{

// object's record written to a binary image and read back from it into readBack; the image goes
// to imageOut when given. False when a step fails or the image is not read whole.
template<class Object>
bool BinaryRecordRoundTrip(const Object& object, Serialization::CMemDataObject& readBack,
                           std::vector<uint8_t>* imageOut = nullptr)
{
    Serialization::CMemDataObject record;
    if (!object.Serialize(record))
        return false;
    std::vector<uint8_t> image(record.GetBinaryImageSize());
    uint64_t written = 0;
    if (!record.WriteBinaryImage(image.data(), image.size(), written) || written != image.size())
        return false;
    uint64_t size = image.size();
    if (!readBack.ReadBinaryImage(image.data(), size) || size != image.size())
        return false;
    if (imageOut != nullptr)
        *imageOut = std::move(image);
    return true;
}

} // namespace Mirren::Testing
