// Reading the entries of the response curves with their defaults.
#include "Mirren/Audio/DSP/Functions/ResponseEntries.h"

#include "Mirren/Serialization/DataStream.h"

namespace Mirren::Audio::DSP::Functions
{

bool ReadDoubleEntry(Serialization::IReadDataStream& stream, const char* name, double& value,
                     double defaultValue)
{
    // The result tells whether the entry was found, not whether value is usable: an incremental
    // stream also gives false here, so a caller that accepts partial data has to ask IsIncremental
    // itself.
    if (stream.ReadDouble(name, value))
        return true;
    if (!stream.IsIncremental())
        value = defaultValue;
    return false;
}

bool ReadBoolEntry(Serialization::IReadDataStream& stream, const char* name, bool& value,
                   bool defaultValue)
{
    if (stream.ReadBool(name, value))
        return true;
    // Without this a complete stream would leave the previous flag in place.
    if (!stream.IsIncremental())
        value = defaultValue;
    return false;
}

} // namespace Mirren::Audio::DSP::Functions
