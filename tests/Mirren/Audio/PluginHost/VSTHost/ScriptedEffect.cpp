// The scripted VST2 effect and the host callback of the tests.
#include "tests/Mirren/Audio/PluginHost/VSTHost/ScriptedEffect.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace Mirren::Audio::VSTHost::Testing
{

namespace
{

// The size of every text buffer a VST2 host hands to a plug-in.
constexpr size_t kBufferSize = 256;

// Copies at most 256 bytes and adds no terminator. A shorter text leaves the rest of the buffer as
// it was ("dB" changes two bytes), so its end shows only where the caller had put a zero
// beforehand.
void WriteText(char* buffer, const std::string& text)
{
    std::memcpy(buffer, text.data(), std::min(text.size(), kBufferSize));
}

} // namespace

// The effect points back to this object through user, so the object must stay at one address while
// the effect is in use. numParams is counted once here, from the member, because newParameters has
// been moved from; entries added later through GetParameters() do not raise it.
CScriptedEffect::CScriptedEffect(std::vector<SScriptedParameter> newParameters)
    : parameters(std::move(newParameters))
{
    effect.magic = 0x56737450;
    effect.dispatcher = &Dispatch;
    effect.setParameter = &SetParameter;
    effect.getParameter = &GetParameter;
    effect.numParams = static_cast<int32_t>(parameters.size());
    effect.user = this;
}

void CScriptedEffect::Attach(CVSTHostParamsAdapter* collection)
{
    effect.resvd1 = reinterpret_cast<intptr_t>(collection);
}

CScriptedEffect& CScriptedEffect::From(AEffect* effect)
{
    return *static_cast<CScriptedEffect*>(effect->user);
}

intptr_t CScriptedEffect::Dispatch(AEffect* effect, int opcode, int index, intptr_t value,
                                   void* pointer, float option)
{
    CScriptedEffect& self = From(effect);
    // Recorded before it is answered, so a call with a bad index or an unhandled opcode shows up
    // in the list too.
    self.dispatched.push_back({opcode, index, value, option});
    return self.Answer(opcode, index, value, static_cast<char*>(pointer), option);
}

intptr_t CScriptedEffect::Answer(int opcode, int index, intptr_t value, char* text, float option)
{
    // This comes before the range check because an extension call carries an opcode in index and
    // the parameter number in value. Checked as a parameter number, that opcode could be refused.
    if (opcode == effVendorSpecific)
        return AnswerExtension(index, value, text, option);
    if (index < 0 || index >= static_cast<int>(parameters.size()))
        return 0;
    SScriptedParameter& parameter = parameters[index];
    switch (opcode)
    {
    case effGetParamName:
        WriteText(text, parameter.name);
        return 0;
    case effGetParamLabel:
        WriteText(text, parameter.label);
        return 0;
    case effGetParamDisplay:
        WriteText(text, parameter.display);
        return 0;
    case effString2Parameter:
        // The host's text is not parsed: the script alone decides the new value, and an answer of
        // 0 leaves the old one in place.
        if (parameter.stringAnswer != 0)
            parameter.value = parameter.stringValue;
        return parameter.stringAnswer;
    default:
        return 0;
    }
}

// The extension's texts: "<value x 10> dB" one way, "<number / 10>" the other.
intptr_t CScriptedEffect::AnswerExtension(int index, intptr_t parameter, char* text, float option)
{
    if (parameter < 0 || parameter >= static_cast<intptr_t>(parameters.size()))
        return 0;
    const SScriptedParameter& scripted = parameters[parameter];
    // An unhandled answer goes back unchanged and the buffer stays untouched, so the host can tell
    // it from a handled one by the return value alone.
    if (scripted.extensionAnswer < kExtensionHandled)
        return scripted.extensionAnswer;
    if (index == effGetParamDisplay)
    {
        if (!scripted.extensionText.empty())
            WriteText(text, scripted.extensionText);
        else
            std::snprintf(text, kBufferSize, "%.2f dB", option * 10.0f);
    }
    else if (index == effString2Parameter)
    {
        // The buffer is both input and output. atof has read it before snprintf overwrites it, and
        // stops at the unit: "5.00 dB" gives 5, written back as "0.500".
        std::snprintf(text, kBufferSize, "%.3f", std::atof(text) / 10.0);
    }
    return scripted.extensionAnswer;
}

void CScriptedEffect::SetParameter(AEffect* effect, int index, float value)
{
    CScriptedEffect& self = From(effect);
    // The written value goes into option; opcode and value are filled with 0. The record is made
    // first, so a bad index is listed before at() throws.
    self.written.push_back({0, index, 0, value});
    self.parameters.at(index).value = value;
}

float CScriptedEffect::GetParameter(AEffect* effect, int index)
{
    return From(effect).parameters.at(index).value;
}

intptr_t CScriptedEffect::HostCallback(AEffect* effect, int opcode, int index, intptr_t value,
                                       void*, float option)
{
    CScriptedEffect& self = From(effect);
    self.hostCalls.push_back({opcode, index, value, option});
    auto* collection = reinterpret_cast<CVSTHostParamsAdapter*>(effect->resvd1);
    // The call is already recorded here, so reports sent before Attach, or for an index outside
    // the collection, still appear in hostCalls but reach no adapter.
    if (collection == nullptr || index < 0 || index >= collection->GetCount())
        return 0;
    CVSTHostParamAdapter& adapter = collection->GetParamAdapter(index);
    if (opcode == audioMasterAutomate)
        adapter.NotifyValueChanged();
    else if (opcode == audioMasterBeginEdit)
        adapter.NotifyBeginEdit();
    else if (opcode == audioMasterEndEdit)
        adapter.NotifyEndEdit();
    return 0;
}

} // namespace Mirren::Audio::VSTHost::Testing
