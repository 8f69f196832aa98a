// Conversions between a parameter's value and the value of the controller tied to it, through
// the setting's range and response curve: the same table serves MIDI control, MIDI out and the
// host adapters.
#pragma once

namespace Mirren::DataModel::Objects
{
class IConstParamInfo;
}

namespace Mirren::Containers
{
template<class I>
class IConstVector;
template<class I>
class IVector;
} // namespace Mirren::Containers

namespace Mirren::Audio::Plugin
{

class IMIDICCSetting;

// The largest controller value.
inline constexpr int kMaxCCValue = 127;

// RT: the parameter value at normalized (0..1) of the setting's range: the curve's forward
// function of normalized placed between the positions of the setting's min and max, then mapped
// back to a value by the description's position mapper. A host's automation moves a parameter
// on this scale.
[[nodiscard]] double NormalizedToParamValue(const DataModel::Objects::IConstParamInfo& info,
                                            const IMIDICCSetting& setting,
                                            double normalized) noexcept;

// RT: the inverse, 0 to 1: the value's position relative to the positions of min and max (not
// divided when they are equal), held to 0..1, through the curve's inverse function.
[[nodiscard]] double ParamValueToNormalized(const DataModel::Objects::IConstParamInfo& info,
                                            const IMIDICCSetting& setting, double value) noexcept;

// RT: the parameter value for controller value ccValue (held to 0..127): the normalized value
// ccValue / 127.
[[nodiscard]] double CCValueToParamValue(const DataModel::Objects::IConstParamInfo& info,
                                         const IMIDICCSetting& setting, int ccValue) noexcept;

// RT: the controller value, 0 to 127, for a parameter value: its normalized value times 127,
// rounded. A value beyond max gives 127, one below min 0.
[[nodiscard]] int ParamValueToCCValue(const DataModel::Objects::IConstParamInfo& info,
                                      const IMIDICCSetting& setting, double value) noexcept;

// Takes, for each index that both vectors have, the source setting's type, channel, switches,
// number, curve, max and min through the target's setters (each target setting notifies its own
// change); neither count changes.
void CopyMIDICCSettings(const Containers::IConstVector<IMIDICCSetting>& source,
                        Containers::IVector<IMIDICCSetting>& target);

} // namespace Mirren::Audio::Plugin
