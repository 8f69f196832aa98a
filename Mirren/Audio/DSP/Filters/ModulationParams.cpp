// The shared descriptions and oscillator steps of the modulation effects.
#include "Mirren/Audio/DSP/Filters/ModulationParams.h"

#include "Mirren/Audio/DSP/Algorithm/LFO.h"
#include "Mirren/Audio/DSP/Algorithm/LFOTempoSync.h"
#include "Mirren/DataModel/EnumToText.h"
#include "Mirren/DataModel/FunctionPositionMapper.h"
#include "Mirren/DataModel/LinearPositionMapper.h"
#include "Mirren/DataModel/MTSharedMetadata.h"
#include "Mirren/DataModel/ParamValueToText.h"
#include "Mirren/Math/FunctionsLibrary.h"
#include "Mirren/Math/LibraryFunction.h"

#include <algorithm>
#include <cmath>

namespace Mirren::Audio::DSP::Filters
{

using DataModel::Objects::CEnumToText;
using DataModel::Objects::CParamInfo;
using DataModel::Objects::CParamValueToText;
using DataModel::Objects::kParamTypeBoolean;
using DataModel::Objects::kParamTypeInteger;
using DataModel::Objects::kParamTypeReal;

// Builds the parameter descriptions of the modulation effects and does the arithmetic that drives
// their oscillators. LFORateHz picks a rate in Hz, and SetLFOMotion turns such a rate into table
// points per sample, with one guard for the offset and one for the increment. LockToTransport
// reads the lead oscillator once per block; when it returns true, increments set from the earlier
// tempo are stale. The running state stays in the oscillator and the tempo lock that the caller
// passes in.
CParamInfo MakeRealInfo(const char* name, double minimum, double maximum, double defaultValue,
                        const char* unit, const char* format, const char* comment)
{
    return CParamInfo(kParamTypeReal, minimum, maximum, defaultValue, name, unit, comment,
                      new CParamValueToText(format, false, "{value}"));
}

CParamInfo MakeLFORateInfo(const char* name, double maximumHz, double defaultHz,
                           const char* comment)
{
    using Math::FunctionsLibrary::NormExp2;
    using Math::FunctionsLibrary::NormLog2;
    return CParamInfo(kParamTypeReal, 0.0, maximumHz, defaultHz, name, "Hz", comment,
                      new CParamValueToText("%.2f", false, "{value}"),
                      new DataModel::Objects::CFunctionPositionMapper(
                          kParamTypeReal, 0.0, maximumHz,
                          Math::TFunction<&NormExp2>::GetInstance()->Clone(),
                          Math::TFunction<&NormLog2>::GetInstance()->Clone()));
}

CParamInfo MakeLFOSyncRateInfo(const char* name, double defaultIndex)
{
    constexpr double kLastIndex = Algorithm::kLFOSyncRatesCount - 1;
    // The mapper's ends are swapped, 23 before 0, so position 0 gives the last division and the
    // far end gives index 0.
    return CParamInfo(
        kParamTypeInteger, 0.0, kLastIndex, defaultIndex, name, "", "",
        new CEnumToText(Algorithm::kLFOSyncRateNames, 0, false),
        new DataModel::Objects::CLinearPositionMapper(kParamTypeInteger, kLastIndex, 0.0));
}

CParamInfo MakeSwitchInfo(const char* name)
{
    return CParamInfo(kParamTypeBoolean, 0.0, 1.0, 0.0, name, "", "",
                      new CEnumToText("Off;On", 0, false));
}

CParamInfo MakeListInfo(const char* name, const char* items, int32_t lastIndex)
{
    return CParamInfo(kParamTypeInteger, 0.0, lastIndex, 0.0, name, "", "",
                      new CEnumToText(items, 0, false));
}

CParamInfo MakeLockedGainInfo(const char* name, double minimumDb, double maximumDb)
{
    DataModel::Objects::CMTSharedMetadata metadata;
    metadata.SetLocked();
    // The null fills the place of the position mapper, which must be passed to reach the metadata
    // argument after it.
    return CParamInfo(kParamTypeReal, minimumDb, maximumDb, 0.0, name, "dB", "",
                      new CParamValueToText("%+.1f", false, "{value}"), nullptr, &metadata);
}

const CParamInfos& GetLFOOutputInfos()
{
    // Built on the first call and shared from then on, so the reference stays valid and later
    // calls build nothing.
    static const CParamInfos infos = []
    {
        CParamInfos result;
        result.Add(CParamInfo(kParamTypeReal, 0.0, 100.0, 0.0, "LFO", "%"));
        return result;
    }();
    return infos;
}

double LimitToCycle(double points, double size) noexcept
{
    // Tested before the clamp, which would let NaN through and turn infinity into a full cycle per
    // sample.
    if (!std::isfinite(points))
        return 0.0;
    return std::clamp(points, -size, size);
}

double WrapToCycle(double points, double size) noexcept
{
    if (!std::isfinite(points))
        return 0.0;
    // Exactly one cycle comes back as it is; fmod would make it 0.
    if (std::fabs(points) <= size)
        return points;
    // fmod keeps the sign: with size 1024, 1280 becomes 256 and -1280 becomes -256. A size of 0
    // would give NaN, hence the test.
    return size > 0.0 ? std::fmod(points, size) : 0.0;
}

double LimitDelay(double samples, double maximum) noexcept
{
    // Written as a negated comparison so that NaN, which fails every comparison, also ends up at
    // 0.
    if (!(samples > 0.0))
        return 0.0;
    return samples > maximum ? maximum : samples;
}

double LFORateHz(double rateHz, double sync, double syncIndex,
                 const Algorithm::CLFOTempoSync& tempoSync) noexcept
{
    // While sync ramps between 0 and 1 the rate does not blend; it switches as the value crosses
    // 0.5. One cycle per quarter note at 2 beats per second gives 2 Hz.
    if (sync > 0.5)
        return Algorithm::LFOSyncCyclesPerQuarterNote(syncIndex) * tempoSync.beatsPerSecond;
    return rateHz;
}

void SetLFOMotion(Algorithm::CLFO& oscillator, double offsetCycles, double rateHz,
                  double sampleRate) noexcept
{
    if (sampleRate == 0.0)
        return;
    const double size = oscillator.GetSize();
    oscillator.offset = WrapToCycle(size * offsetCycles, size);
    // Points per cycle times cycles per second over samples per second: size 1024 at 2 Hz and
    // 48000 samples per second moves about 0.043 points a sample.
    oscillator.increment = LimitToCycle(size * rateHz / sampleRate, size);
}

bool LockToTransport(Algorithm::CLFOTempoSync& tempoSync, const Algorithm::CLFO& lead,
                     double sampleRate, const ITransportInfo* transport, double syncIndex) noexcept
{
    // syncIndex can be fractional during a ramp, so it is made a whole index before it selects a
    // table entry.
    const int32_t division = Algorithm::LFOSyncRateIndex(syncIndex);
    return tempoSync.UpdateFromTransport(sampleRate, lead.GetSamplesIntoCycle(0.0), transport,
                                         Algorithm::kLFOSyncRates[static_cast<size_t>(division)]);
}

double ReadLFOMeter(const Algorithm::CLFO& oscillator, double smoothedOffset, double sync,
                    double phaseTerm) noexcept
{
    // Multiplying by sync drops the lock's offset for a free oscillator and fades it in during a
    // ramp.
    double samples = oscillator.GetSamplesIntoCycle(0.0) + sync * smoothedOffset;
    // Size over increment is the cycle's length in samples: 1024 points at 0.5 a sample last 2048
    // samples, so a phaseTerm of 0.25 adds 512. A standing oscillator has no such length, and its
    // term is left out.
    if (oscillator.increment != 0.0)
        samples += phaseTerm * oscillator.GetSize() / oscillator.increment;
    return oscillator.ValueAt(samples * oscillator.increment);
}

} // namespace Mirren::Audio::DSP::Filters
