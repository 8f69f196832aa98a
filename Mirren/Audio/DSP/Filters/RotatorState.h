// The part of the rotator that the plug-in state keeps: where a braked rotor stands, so that a
// saved session brings it back at the same angle.
#pragma once

#include "Mirren/Serialization/Serialize.h"

namespace Mirren::Audio::DSP::Filters
{

// One double under "position": the rotor's place as a fraction of a cycle, [0, 1), or −1 for
// none. Owned by the rotator; written and read on whichever thread saves or loads the plug-in
// state, while the rotator only copies the value on its audio thread between blocks.
class CRotatorState final : public virtual Serialization::ISerializable
{
public:
    static constexpr double kNoPosition = -1.0;

    CRotatorState() = default;
    CRotatorState(const CRotatorState& other) = default;
    CRotatorState& operator=(const CRotatorState& other) = default;
    ~CRotatorState() override = default;

    [[nodiscard]] bool Serialize(Serialization::IWriteDataStream& stream) const override;
    // A stored −1 reads as no position. A missing entry keeps the position for an incremental
    // stream (true) and clears it otherwise (false). A stored state is outside input: a value
    // that is not finite or lies outside [0, 1) is taken as missing, clears the position and
    // fails, whatever the stream.
    [[nodiscard]] bool DeSerialize(Serialization::IReadDataStream& stream) override;

    [[nodiscard]] double GetPosition() const noexcept { return position; }
    // RT.
    void SetPosition(double newPosition) noexcept { position = newPosition; }

private:
    double position = kNoPosition;
};

} // namespace Mirren::Audio::DSP::Filters
