// The convolver's description tables.
#include "Mirren/Audio/DSP/Filters/ConvolverInfos.h"

#include "Mirren/Audio/IO/AudioFilePropertyLoaders.h"
#include "Mirren/DataModel/CurveInfo.h"
#include "Mirren/DataModel/CustomPropertyInfo.h"
#include "Mirren/DataModel/EnumToText.h"
#include "Mirren/DataModel/LinearPositionMapper.h"
#include "Mirren/DataModel/MTSharedMetadata.h"
#include "Mirren/DataModel/ParamInfo.h"
#include "Mirren/DataModel/ParamValueToText.h"

namespace Mirren::Audio::DSP::Filters
{

namespace
{

using DataModel::Objects::CEnumToText;
using DataModel::Objects::CLinearPositionMapper;
using DataModel::Objects::CParamInfo;
using DataModel::Objects::CParamValueToText;
using DataModel::Objects::kParamTypeBoolean;
using DataModel::Objects::kParamTypeInteger;
using DataModel::Objects::kParamTypeReal;

namespace ConvolverInfosLocal
{

// Each parameter gets a formatter object of its own.
[[nodiscard]] CParamValueToText* Text(const char* format)
{
    return new CParamValueToText(format, false, "{value}");
}

// The maximum is fixed at 100. The minimum is 0 for amounts and -100 for the fade rates, which
// have a neutral middle at 0.
[[nodiscard]] CParamInfo Percent(const char* name, double min, double defaultValue,
                                 const char* format)
{
    return CParamInfo(kParamTypeReal, min, 100.0, defaultValue, name, "%", "", Text(format));
}

// The order of the Add calls sets each parameter's index, so one inserted in the middle moves all
// that follow.
[[nodiscard]] CParamInfos MakeParams()
{
    CParamInfos infos;
    infos.Add(Percent("IR Mix", 0.0, 100.0, "%.0f"));
    // In octaves, so the limits of -2 and 2 stand for factors of 1/4 and 4 in frequency.
    infos.Add(CParamInfo(kParamTypeReal, -2.0, 2.0, 0.0, "IR Shift", "Oct", "", Text("%+.2f")));
    // The value is an index into the list of names: the default 1 shows "Energy", 0 "None" and 2
    // "Amplitude".
    infos.Add(CParamInfo(kParamTypeInteger, 0.0, 2.0, 1.0, "IR Normalize", "", "",
                         new CEnumToText("None;Energy;Amplitude", 0, false)));
    // The only one whose unit sits in the comment.
    infos.Add(CParamInfo(kParamTypeReal, -20.0, 20.0, 0.0, "IR Gain", "", "dB", Text("%+.1f")));
    infos.Add(CParamInfo(kParamTypeBoolean, 0.0, 1.0, 0.0, "IR Reverse", "", "",
                         new CEnumToText("No;Yes", 0, false)));
    // This and the next two show one decimal, so 12.34 reads "12.3"; the rates are shown as whole
    // numbers.
    infos.Add(Percent("IR Start", 0.0, 0.0, "%.1f"));
    infos.Add(Percent("IR Length", 0.0, 100.0, "%.1f"));
    infos.Add(Percent("IR Fade In", 0.0, 0.0, "%.1f"));
    infos.Add(Percent("IR Fade In Rate", -100.0, 0.0, "%.0f"));
    // The control runs backwards: its lowest position is the longest fade.
    infos.Add(CParamInfo(kParamTypeReal, 0.0, 100.0, 0.0, "IR Fade Out", "%", "", Text("%.0f"),
                         new CLinearPositionMapper(kParamTypeReal, 100.0, 0.0)));
    infos.Add(Percent("IR Fade Out Rate", -100.0, 0.0, "%.0f"));
    return infos;
}

// A bare range without a unit or a text converter, used only to describe the axes of the curves.
[[nodiscard]] CParamInfo Axis(const char* name, double min, double max, double defaultValue)
{
    return CParamInfo(kParamTypeReal, min, max, defaultValue, name, "", "");
}

} // namespace ConvolverInfosLocal
} // namespace

const CParamInfos& GetConvolverParamsInfo()
{
    static const CParamInfos infos = ConvolverInfosLocal::MakeParams();
    return infos;
}

// One value, the prepared length that the convolver's UpdateOutputValues writes at index 0. It
// shares its name with the input percentage "IR Length" but is in seconds: 1.5 reads "1.500".
const CParamInfos& GetConvolverOutputParamsInfo()
{
    static const CParamInfos infos = []
    {
        CParamInfos result;
        result.Add(CParamInfo(kParamTypeReal, 0.0, 9999999.0, 0.0, "IR Length", "s", "",
                              ConvolverInfosLocal::Text("%.3f")));
        return result;
    }();
    return infos;
}

// The order must match the convolver's curves array, waveform first and spectrum second, and the
// number of entries its kCurvesCount of 2. The value axes default to 0 and 1, the constants shown
// before any response is prepared.
const CCurveInfos& GetConvolverCurvesInfo()
{
    static const CCurveInfos infos = []
    {
        CCurveInfos result;
        result.Add(DataModel::Objects::CCurveInfo(
            "Waveform", "", ConvolverInfosLocal::Axis("time", 0.0, 1.0, 0.0),
            ConvolverInfosLocal::Axis("value", -1.0, 1.0, 0.0), nullptr));
        result.Add(DataModel::Objects::CCurveInfo(
            "Spectrum", "", ConvolverInfosLocal::Axis("frequency", 20.0, 22000.0, 0.0),
            ConvolverInfosLocal::Axis("value", 0.0, 1.0, 1.0), nullptr));
        return result;
    }();
    return infos;
}

// A single entry, so the impulse response is custom property 0.
const CCustomPropertyInfos& GetConvolverPropertiesInfo()
{
    static const CCustomPropertyInfos infos = []
    {
        DataModel::Objects::CMTSharedMetadata metadata;
        metadata.SetIsReference();
        // Impulse responses are converted by the preparation, which also applies the shift.
        RegisterAudioFileLoaders(metadata, false);
        metadata.SetLockedDefault(false);
        CCustomPropertyInfos result;
        // The metadata is filled in completely before the property is built from it, as it is a
        // local that ends with this lambda.
        result.Add(DataModel::Objects::CCustomPropertyInfo(nullptr, nullptr, &metadata));
        return result;
    }();
    return infos;
}

} // namespace Mirren::Audio::DSP::Filters
