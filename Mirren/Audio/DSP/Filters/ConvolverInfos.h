// The convolver's descriptions: the eleven shaping parameters of its impulse response, the
// response property with its file loaders, the length output and the two display curves.
#pragma once

#include "Mirren/Audio/DSP/FilterInfos.h"

namespace Mirren::Audio::DSP::Filters
{

// Parameter indices, in table order.
enum EConvolverParam : int
{
    kConvolverMix = 0,
    kConvolverShift,
    kConvolverNormalize,
    kConvolverGain,
    kConvolverReverse,
    kConvolverStart,
    kConvolverLength,
    kConvolverFadeIn,
    kConvolverFadeInRate,
    kConvolverFadeOut,
    kConvolverFadeOutRate,
    kConvolverParamsCount
};

// Built once per process; copied into every convolver.
[[nodiscard]] const CParamInfos& GetConvolverParamsInfo();
// "IR Length" in seconds.
[[nodiscard]] const CParamInfos& GetConvolverOutputParamsInfo();
// "Waveform" and "Spectrum".
[[nodiscard]] const CCurveInfos& GetConvolverCurvesInfo();
// The impulse response: an audio clip loaded at the file's own rate.
[[nodiscard]] const CCustomPropertyInfos& GetConvolverPropertiesInfo();

} // namespace Mirren::Audio::DSP::Filters
