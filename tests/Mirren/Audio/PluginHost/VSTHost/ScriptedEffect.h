// A VST2 effect of the tests: its dispatcher, getParameter and setParameter answer from a table
// of parameters and record every call; the host callback answers parameter reports as the host
// does, through the parameter collection that the effect's resvd1 names.
#pragma once

#include "Mirren/Audio/PluginHost/VSTHost/VSTHostParamsAdapter.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace Mirren::Audio::VSTHost::Testing
{

// What the vendor display extension answers: handled answers are 0xBEEF and above.
inline constexpr intptr_t kExtensionHandled = 0xBEEF;

struct SScriptedParameter
{
    SScriptedParameter(std::string name, std::string label, std::string display, float value,
                       intptr_t extensionAnswer = 0)
        : name(std::move(name)), label(std::move(label)), display(std::move(display)),
          value(value), extensionAnswer(extensionAnswer)
    {
    }

    // Written into the host's buffers as they are, without terminator: a text of 256 bytes
    // fills a whole buffer.
    std::string name;
    std::string label;
    std::string display;
    float value = 0.0f;
    // The vendor extension's answer for this parameter; below 0xBEEF it is not handled.
    intptr_t extensionAnswer = 0;
    // A text the extension writes for any value instead of the value's own.
    std::string extensionText;
    // effString2Parameter: a non-zero answer sets the value to stringValue.
    intptr_t stringAnswer = 0;
    float stringValue = 0.0f;
};

struct SRecordedCall
{
    int32_t opcode;
    int32_t index;
    intptr_t value;
    float option;
};

class CScriptedEffect
{
public:
    explicit CScriptedEffect(std::vector<SScriptedParameter> parameters);

    [[nodiscard]] AEffect* GetEffect() { return &effect; }
    [[nodiscard]] std::vector<SScriptedParameter>& GetParameters() { return parameters; }

    // Connects the collection that the host callback reports to (as the plug-in adapter does).
    void Attach(CVSTHostParamsAdapter* collection);

    // Every dispatcher call, every setParameter (index, value) and every host callback.
    std::vector<SRecordedCall> dispatched;
    std::vector<SRecordedCall> written;
    std::vector<SRecordedCall> hostCalls;

    // The host callback to hand to the adapters.
    static intptr_t HostCallback(AEffect* effect, int opcode, int index, intptr_t value,
                                 void* pointer, float option);

private:
    static intptr_t Dispatch(AEffect* effect, int opcode, int index, intptr_t value,
                             void* pointer, float option);
    static void SetParameter(AEffect* effect, int index, float value);
    static float GetParameter(AEffect* effect, int index);
    static CScriptedEffect& From(AEffect* effect);
    intptr_t Answer(int opcode, int index, intptr_t value, char* text, float option);
    intptr_t AnswerExtension(int index, intptr_t parameter, char* text, float option);

    AEffect effect{};
    std::vector<SScriptedParameter> parameters;
};

} // namespace Mirren::Audio::VSTHost::Testing
