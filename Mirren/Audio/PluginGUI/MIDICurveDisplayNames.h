// The names under which the settings pages and set-up dialogs show a controller setting's
// response curve.
#pragma once

namespace Mirren::Audio::Plugin
{

// The display name of curve (0 to 12, a DataModel::ResponseCurve) on an input setting, or on an
// output setting, where the names run the other way ("Slow 5" for the fastest curve, "Linear"
// in the middle); null outside 0 to 12.
[[nodiscard]] const char* GetMIDICurveDisplayName(int curve, bool isOutput) noexcept;

// How many curves there are to choose from.
inline constexpr int kMIDICurveCount = 13;

} // namespace Mirren::Audio::Plugin
