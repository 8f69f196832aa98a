// The texts and category that every built-in effect puts in its product description.
#pragma once

namespace Mirren::Audio::DSP::Filters
{

inline constexpr const char* kEffectVendor = "Halvern Audio";
inline constexpr const char* kEffectCopyright = "(c) 2026 Halvern Audio";
// The category code of audio effects (announced to a host as "Fx").
inline constexpr int kEffectCategory = 13;
// The category code of effects that generate or pass MIDI (announced as "Fx|Generator").
inline constexpr int kMIDIEffectCategory = 2;

} // namespace Mirren::Audio::DSP::Filters
