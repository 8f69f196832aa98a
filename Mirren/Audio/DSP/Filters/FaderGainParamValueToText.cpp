// Decibel texts of the fader gain.
#include "Mirren/Audio/DSP/Filters/FaderGainParamValueToText.h"

#include "Mirren/Audio/DSP/Algorithm/DenormalFlush.h"
#include "Mirren/Math/FunctionsLibrary.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Mirren::Audio::DSP::Filters
{

namespace
{
namespace FaderGainParamValueToTextLocal
{

// TextToValue compares against this same constant, so the silence text that ValueToText writes
// reads back as exactly 0.
constexpr const char* kSilenceText = "-oo";
// The quietest gain shown as a number.
constexpr double kLowestShownDb = -120.0;

} // namespace FaderGainParamValueToTextLocal
} // namespace

CFaderGainParamValueToText::CFaderGainParamValueToText()
    : CParamValueToText("%+.1f", false, "{value}")
{
}

void CFaderGainParamValueToText::ValueToText(double value, char** text) const
{
    if (text == nullptr)
        return;
    // NaN fails this comparison just as zero and negative values do, so all of them take the
    // silence text below.
    if (value > 0.0)
    {
        // A gain of 0.5 gives about -6.02 dB and reads "-6.0". Anything quieter than -121 dB is
        // held at -121, which is still under the limit tested next and so ends as silence.
        const double gainDb = std::max(20.0 * std::log10(value),
                                       FaderGainParamValueToTextLocal::kLowestShownDb - 1.0);
        if (gainDb >= FaderGainParamValueToTextLocal::kLowestShownDb)
        {
            CParamValueToText::ValueToText(gainDb, text);
            return;
        }
    }
    // The text goes into a new[] array that passes to the caller; the extra byte carries the
    // terminating null.
    const size_t length = std::strlen(FaderGainParamValueToTextLocal::kSilenceText);
    *text = new char[length + 1];
    std::memcpy(*text, FaderGainParamValueToTextLocal::kSilenceText, length + 1);
}

bool CFaderGainParamValueToText::TextToValue(const char* text, double* value) const
{
    if (text == nullptr || value == nullptr)
        return false;
    if (std::strcmp(text, FaderGainParamValueToTextLocal::kSilenceText) == 0)
    {
        *value = 0.0;
        return true;
    }
    // Parsing into a local keeps *value untouched when the base class rejects the text.
    double gainDb = 0.0;
    if (!CParamValueToText::TextToValue(text, &gainDb))
        return false;
    *value = Algorithm::FlushDenormal(Math::FunctionsLibrary::FromdB(gainDb));
    return true;
}

} // namespace Mirren::Audio::DSP::Filters
