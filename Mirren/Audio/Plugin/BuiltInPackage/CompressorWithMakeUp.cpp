// The compressor chain: its two stages and what each publishes.
#include "Mirren/Audio/Plugin/BuiltInPackage/CompressorWithMakeUp.h"

#include "Mirren/Audio/DSP/FilterProductInfo.h"
#include "Mirren/Audio/DSP/ProcessInfoBuilders.h"
#include "Mirren/Audio/DSP/Filters/EffectProductInfo.h"
#include "Mirren/Audio/DSP/Filters/Gain.h"
#include "Mirren/Audio/DSP/Filters/SimpleCompressor.h"

namespace
{

namespace Filters = Mirren::Audio::DSP::Filters;

// Builds the chain entirely during construction, with the compressor ahead of the gain stage.
// AddLastFilterMappings publishes the stage added just before it, so each call has to follow its
// own AddFilter.
constexpr int32_t kLevelStages = 2;
constexpr double kMakeupMinimumDb = 0.0;
constexpr double kMakeupMaximumDb = 40.0;

} // namespace

CCompressorWithMakeUp::CCompressorWithMakeUp(int32_t channelsCount) : CFilterChain(kLevelStages)
{
    Filters::CSimpleCompressor::Create compressor;
    compressor.channelsCount = channelsCount;
    static_cast<void>(AddFilter(new Filters::CSimpleCompressor(compressor)));
    static_cast<void>(AddLastFilterMappings(nullptr, nullptr));

    Filters::CGain::Create makeup;
    // Both stages get the same channel limit as the configurations declared at the end.
    makeup.channelsCount = channelsCount;
    makeup.minimumDb = kMakeupMinimumDb;
    makeup.maximumDb = kMakeupMaximumDb;
    makeup.textFormat = "%+.1f";
    static_cast<void>(AddFilter(new Filters::CGain(makeup)));
    // The prefix turns the stage's "Gain" into "Makeup Gain", while the compressor's names stay
    // bare.
    static_cast<void>(AddLastFilterMappings("Makeup ", nullptr));

    // Static because SetProductInfo gets its address, which must outlive this constructor; all
    // instances share it.
    static const Mirren::Audio::DSP::CFilterProductInfo info(
        Filters::kEffectVendor, "Compressor", "1.0", Filters::kEffectCopyright, "",
        Filters::kEffectCategory, "");
    SetProductInfo(&info);
    SetProcessInfo(Mirren::Audio::DSP::CreateWithConfigurations(channelsCount));
}
