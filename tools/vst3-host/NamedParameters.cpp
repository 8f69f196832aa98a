// Parameters by title.
#include "tools/vst3-host/NamedParameters.h"

#include "Mirren/Audio/VST3Boundary/ParameterChanges.h"

#include "Mirren/System/UTF8.h"

#include <charconv>
#include <cstring>

namespace Corvex::VST3Host
{

// Resolves parameters by asking the edit controller, with no table of its own. SetNamedParameter
// chains FindParameter and ToNormalized, and touches the controller and the queued changes only
// after both succeed. Where several parameters share a title, the one with the lowest index is
// found.
std::optional<Steinberg::Vst::ParamID> FindParameter(Steinberg::Vst::IEditController& controller,
                                                     const std::string& title)
{
    const Steinberg::int32 count = controller.getParameterCount();
    for (Steinberg::int32 index = 0; index < count; ++index)
    {
        Steinberg::Vst::ParameterInfo info{};
        if (controller.getParameterInfo(index, info) != Steinberg::kResultOk)
            continue;
        if (Mirren::System::UTF16ToUTF8(reinterpret_cast<const char16_t*>(info.title)) == title)
            return info.id;
    }
    return std::nullopt;
}

std::optional<double> ToNormalized(Steinberg::Vst::IEditController& controller,
                                   Steinberg::Vst::ParamID id, const std::string& text)
{
    double plain = 0.0;
    const auto parsed = std::from_chars(text.data(), text.data() + text.size(), plain);
    // The number must use up the whole text: "3" is converted as a plain value, while "3 dB" stops
    // at the space and goes to the plug-in as text.
    if (!text.empty() && parsed.ec == std::errc() && parsed.ptr == text.data() + text.size())
        return controller.plainParamToNormalized(id, plain);
    const std::u16string wide = Mirren::System::UTF8ToUTF16(text.c_str());
    Steinberg::Vst::String128 buffer = {};
    // String128 holds 128 units and one is kept for the terminating zero, so 127 is the longest
    // text accepted. The buffer starts zeroed, which supplies that terminator.
    if (wide.size() >= std::size(buffer))
        return std::nullopt;
    std::memcpy(buffer, wide.data(), wide.size() * sizeof(char16_t));
    Steinberg::Vst::ParamValue normalized = 0.0;
    if (controller.getParamValueByString(id, buffer, normalized) != Steinberg::kResultOk)
        return std::nullopt;
    return normalized;
}

std::optional<std::pair<std::string, std::string>> SplitAssignment(const std::string& assignment)
{
    // Splitting at the last sign lets a title contain '=': "A=B=3" gives "A=B" and "3". "A="
    // passes with an empty value.
    const size_t equals = assignment.rfind('=');
    if (equals == std::string::npos || equals == 0)
        return std::nullopt;
    return std::make_pair(assignment.substr(0, equals), assignment.substr(equals + 1));
}

bool SetNamedParameter(Steinberg::Vst::IEditController& controller, const std::string& name,
                       const std::string& text, CParameterChanges& changes,
                       std::ostream& errors)
{
    const std::optional<Steinberg::Vst::ParamID> id = FindParameter(controller, name);
    if (!id)
    {
        errors << "the plug-in has no parameter \"" << name << "\"\n";
        return false;
    }
    const std::optional<double> normalized = ToNormalized(controller, *id, text);
    if (!normalized)
    {
        errors << "\"" << text << "\" is no value of the parameter \"" << name << "\"\n";
        return false;
    }
    // The controller and the processor hold separate values: this call updates the first, and the
    // queued change carries the same value to the second.
    controller.setParamNormalized(*id, *normalized);
    changes.Add(*id, 0, *normalized);
    return true;
}

} // namespace Corvex::VST3Host
