// The rotator's saved rotor position.
#include "Mirren/Audio/DSP/Filters/RotatorState.h"

#include "Mirren/Serialization/DataStream.h"

#include <cmath>

namespace Mirren::Audio::DSP::Filters
{
namespace
{
namespace RotatorStateLocal
{

// Writing and reading share this key. Renaming it would make positions saved earlier read as
// missing.
constexpr char kPositionEntry[] = "position";

} // namespace RotatorStateLocal
} // namespace

bool CRotatorState::Serialize(Serialization::IWriteDataStream& stream) const
{
    // The value for no position is written too, so a rotor saved while turning loads as "none" and
    // not as a missing entry.
    return stream.WriteDouble(RotatorStateLocal::kPositionEntry, position);
}

bool CRotatorState::DeSerialize(Serialization::IReadDataStream& stream)
{
    double value = kNoPosition;
    if (!stream.ReadDouble(RotatorStateLocal::kPositionEntry, value))
    {
        if (stream.IsIncremental())
            return true;
        position = kNoPosition;
        return false;
    }
    // The −1 marker needs its own test because the range check would reject it. 0.25 is a quarter
    // of a cycle; 1.0 fails, since a full cycle is the same place as 0.
    if (value == kNoPosition || (std::isfinite(value) && value >= 0.0 && value < 1.0))
    {
        position = value;
        return true;
    }
    position = kNoPosition;
    return false;
}

} // namespace Mirren::Audio::DSP::Filters
