// The travel of a parameter: its value seen as a normalized position between 0 and 1, as a knob,
// a fader, a normalized link or the host shows it, and the way back.
#pragma once

namespace Mirren::DataModel::Objects
{

// A parameter description owns one mapper; each runs on the thread of the description that owns
// it and keeps no lock. Positions outside 0..1 and values outside the range are mapped as they
// come, never clamped.
class IParamPositionMapper
{
public:
    [[nodiscard]] virtual double ValueToPosition(double value) const = 0;
    [[nodiscard]] virtual double PositionToValue(double position) const = 0;
    // A new mapper of the same class and settings, independent of this one; the caller owns it.
    [[nodiscard]] virtual IParamPositionMapper* Clone() const = 0;
    virtual ~IParamPositionMapper() {}
};

} // namespace Mirren::DataModel::Objects
