// The parametric equaliser: low-cut, low shelf, peaking bands, high shelf, high-cut, output
// gain, an impulse-response stage and a spectrum analyzer in one chain, with each stage's
// response curve and the overall response.
#pragma once

#include "Mirren/Audio/DSP/FilterChain.h"
#include "Mirren/Audio/DSP/Filters/ButterworthHighPassFilter.h"
#include "Mirren/Audio/DSP/Filters/ButterworthLowPassFilter.h"
#include "Mirren/Audio/DSP/Filters/Convolver.h"
#include "Mirren/Audio/DSP/Filters/Gain.h"
#include "Mirren/Audio/DSP/Filters/HighShelfFilter.h"
#include "Mirren/Audio/DSP/Filters/LowShelfFilter.h"
#include "Mirren/Audio/DSP/Filters/PeakFilter.h"
#include "Mirren/Audio/DSP/Filters/SpectrumAnalyzer.h"
#include "Mirren/Math/BinaryFunctionsLibrary.h"
#include "Mirren/Math/FunctionsComposition.h"
#include "Mirren/Math/FunctionsOperation.h"

#include <cstdint>
#include <vector>

namespace Mirren::Audio::DSP::Filters
{

// The stages are members, chained without ownership. A filtering stage runs only while its
// gain or slope is not 0 (the analyzer while "Analysis" is on); the output gain and the
// impulse-response stage always run. Output curve 0 is the overall response in dB: the product
// of every stage's linear response, a switched-off stage's being 1. Calls follow IFilter.
class CSimpleEQ : public CFilterChain
{
public:
    using ResponseProduct = Math::TFunctionsOperation<&Math::FunctionsLibrary::Product>;

    struct Create
    {
        int32_t channelsCount = 1;
        int32_t bandsCount = 3;
    };

    explicit CSimpleEQ(const Create& create);
    // Copies of the stages with their settings, chained and mapped again.
    CSimpleEQ(const CSimpleEQ& other);
    CSimpleEQ& operator=(const CSimpleEQ&) = delete;
    ~CSimpleEQ() override;

    [[nodiscard]] IFilter* Clone() const override { return new CSimpleEQ(*this); }
    // The stages' curves, then the overall response, flagged once per change of any stage's.
    void UpdateOutputObjects() override;

    // The default frequency of band (1 … count), at equal ratios between 100 and 2000 Hz,
    // rounded to two significant digits.
    [[nodiscard]] static double GetDefaultBandFrequency(int32_t band, int32_t count) noexcept;
    // The product behind curve 0 (in linear gain), as of the last UpdateOutputObjects.
    [[nodiscard]] const ResponseProduct& GetResponseProduct() const noexcept { return response; }

private:
    // A curve of a stage that enters the overall response.
    struct COperand
    {
        IFilter* stage = nullptr;
        int curve = 0;
    };

    void Define(int32_t channels);
    void MapFilteringStage(int32_t switchParam);
    // Whether any operand's flag is raised; clears them all.
    [[nodiscard]] bool TakeOperandFlags();

    Create create;
    CGain outputGain;
    CButterworthHighPassFilter lowCut;
    CLowShelfFilter lowShelf;
    std::vector<CPeakFilter> bands;
    CHighShelfFilter highShelf;
    CButterworthLowPassFilter highCut;
    CConvolver impulseResponse;
    CSpectrumAnalyzer analyzer;
    // In the product's order; the stages are this object's own.
    std::vector<COperand> operands;
    ResponseProduct response{0, false};
    Math::CFunctionsComposition responseDb{0, false};
    int32_t ownCurve = -1;
};

} // namespace Mirren::Audio::DSP::Filters
