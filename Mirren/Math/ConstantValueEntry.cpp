// Reading and writing the value entry of the constant classes.
#include "Mirren/Math/ConstantValueEntry.h"

#include "Mirren/Serialization/DataStream.h"

namespace Mirren::Math
{

bool WriteConstantValue(Serialization::IWriteDataStream& stream, double value)
{
    return stream.WriteDouble(kConstantValueEntry, value);
}

bool ReadConstantValue(Serialization::IReadDataStream& stream, double& value)
{
    if (stream.ReadDouble(kConstantValueEntry, value))
        return true;
    if (stream.IsIncremental())
        return true;
    value = 0.0;
    return false;
}

} // namespace Mirren::Math
