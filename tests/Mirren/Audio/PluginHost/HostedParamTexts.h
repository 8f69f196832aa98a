// Texts of hosted parameters as the tests compare them: taken over from the adapters that hand
// them out, through the model parameter interfaces both formats implement.
#pragma once

#include "Mirren/DataModel/CaptureObject.h"
#include "Mirren/DataModel/ParamInfo.h"
#include "Mirren/DataModel/ParamValueToText.h"

#include <memory>
#include <string>

namespace Mirren::Audio::PluginHost::Testing
{

// A text handed out with new char[], released here; "(null)" shows a missing one.
inline std::string TakeText(const char* text)
{
    std::unique_ptr<const char[]> owned(text);
    return owned ? std::string(owned.get()) : std::string("(null)");
}

// The description's text for value.
inline std::string ValueToText(
    const DataModel::TICaptureObject<double, DataModel::Objects::IConstParamInfo>& param,
    double value)
{
    char* text = nullptr;
    param.GetInfo().GetValueToText()->ValueToText(value, &text);
    return TakeText(text);
}

} // namespace Mirren::Audio::PluginHost::Testing
