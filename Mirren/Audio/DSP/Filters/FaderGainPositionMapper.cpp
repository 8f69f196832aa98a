// The fader law, both ways.
#include "Mirren/Audio/DSP/Filters/FaderGainPositionMapper.h"

#include "Mirren/Audio/DSP/Algorithm/DenormalFlush.h"
#include "Mirren/Math/FunctionsLibrary.h"

#include <cmath>

namespace Mirren::Audio::DSP::Filters
{

double CFaderGainPositionMapper::ValueToPosition(double value) const
{
    // One dB below the knee's gain stands for "no decibel reading", which sends silence and
    // NaN to the linear foot.
    double gainDb = minimumDb - 1.0;
    if (value > 0.0)
    {
        const double valueDb = 20.0 * std::log10(value);
        if (valueDb > gainDb)
            gainDb = valueDb;
    }
    if (gainDb >= minimumDb)
        return Algorithm::FlushDenormal((gainDb - minimumDb) / rangeDb * (1.0 - kneePosition) +
                                        kneePosition);
    return value / Math::FunctionsLibrary::FromdB(minimumDb) * kneePosition;
}

double CFaderGainPositionMapper::PositionToValue(double position) const
{
    if (!(position >= kneePosition))
        return Math::FunctionsLibrary::FromdB(minimumDb) * (position / kneePosition);
    const double gainDb = minimumDb + (position - kneePosition) / (1.0 - kneePosition) * rangeDb;
    return Algorithm::FlushDenormal(Math::FunctionsLibrary::FromdB(gainDb));
}

} // namespace Mirren::Audio::DSP::Filters
