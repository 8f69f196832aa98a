// A hosted VST2 parameter: the framework's reads, writes, gestures and texts turned into the
// effect's calls, and the effect's reports turned into the framework's events.
#include "Mirren/Audio/PluginHost/VSTHost/VSTHostParamAdapter.h"

#include "Mirren/Audio/PluginHost/VSTHost/PluginText.h"
#include "Mirren/Core/ParamValue.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace Mirren::Audio::VSTHost
{

namespace
{

// The buffers a plug-in writes its texts into.
constexpr size_t kTextBufferSize = 256;
// The value text's buffer: one byte more, forced to 0.
constexpr size_t kValueTextBufferSize = 257;
// Any answer from this value up means that the plug-in handled the vendor display extension.
constexpr intptr_t kExtensionHandled = 0xBEEF;
// Values run from 0 to 1 and their fallback texts from 0 to 100: 0.25 is written as 25, and a
// typed 25 is divided back to 0.25.
constexpr double kPercent = 100.0;

// A text the caller owns (new char[]), never null.
char* CopyText(const Core::CCharString& text)
{
    return text.Duplicate();
}

} // namespace

CVSTHostParamAdapter::CVSTParamInfoAdapter::CVSTParamInfoAdapter(
    const CVSTHostParamAdapter* owner)
    : owner(owner), positionMapper(DataModel::Objects::kParamTypeReal, 0.0, 1.0)
{
}

CVSTHostParamAdapter::CVSTParamInfoAdapter::~CVSTParamInfoAdapter() = default;

DataModel::Objects::ParamType CVSTHostParamAdapter::CVSTParamInfoAdapter::GetType() const
{
    return DataModel::Objects::kParamTypeReal;
}

// The unit has to match the texts that ValueToText makes. The plug-in's label, say "dB", is read
// first but survives only when the extension yields a text; otherwise values are shown as
// percentages and "%" replaces it.
void CVSTHostParamAdapter::CVSTParamInfoAdapter::Refresh()
{
    if (owner->effect == nullptr)
        return;
    char buffer[kTextBufferSize] = {};
    owner->Dispatch(effGetParamName, owner->index, 0, buffer, 0.0f);
    TerminatePluginBuffer(buffer, sizeof(buffer));
    name = ReadPluginText(buffer);

    // Cleared again so that a plug-in that ignores the label request leaves an empty unit instead
    // of the name from the previous call.
    std::memset(buffer, 0, sizeof(buffer));
    owner->Dispatch(effGetParamLabel, owner->index, 0, buffer, 0.0f);
    TerminatePluginBuffer(buffer, sizeof(buffer));
    unit = ReadPluginText(buffer);

    if (hasExtension)
    {
        std::memset(buffer, 0, sizeof(buffer));
        // A trial request for the text of value 0, made only to see whether the plug-in really
        // answers the extension for this parameter.
        const intptr_t answer =
            owner->Dispatch(effVendorSpecific, effGetParamDisplay, owner->index, buffer, 0.0f);
        TerminatePluginBuffer(buffer, sizeof(buffer));
        // Both conditions count: an answer of 0xBEEF with an empty buffer still ends in "%". Once
        // a text has come back, TextToValue no longer falls back to reading percentages.
        if (answer >= kExtensionHandled && buffer[0] != 0)
        {
            // The plug-in shows its own texts: its label stays the unit.
            isPercentText = false;
            return;
        }
    }
    unit = "%";
}

void CVSTHostParamAdapter::CVSTParamInfoAdapter::FormatPercentage(double value, char** text) const
{
    Core::FormatValueByType(value * kPercent, text, DataModel::Objects::kParamTypeInteger);
}

void CVSTHostParamAdapter::CVSTParamInfoAdapter::ValueToText(double value, char** text) const
{
    if (text == nullptr)
        return;
    // The caller still receives an allocated empty string, so it can release the result the same
    // way in every case.
    if (owner->effect == nullptr)
    {
        *text = CopyText(Core::CCharString());
        return;
    }
    if (hasExtension)
    {
        char buffer[kTextBufferSize] = {};
        // The extension nests its request: the real opcode travels in the index slot, the
        // parameter number in the value slot and the value in the float. That gives the text of
        // any value without setting the parameter, whereas effGetParamDisplay in GetValueAsText
        // describes only the current one.
        const intptr_t answer = owner->Dispatch(effVendorSpecific, effGetParamDisplay,
                                                owner->index, buffer, static_cast<float>(value));
        TerminatePluginBuffer(buffer, sizeof(buffer));
        if (answer >= kExtensionHandled && buffer[0] != 0)
        {
            *text = CopyText(ReadPluginText(buffer));
            return;
        }
    }
    FormatPercentage(value, text);
}

bool CVSTHostParamAdapter::CVSTParamInfoAdapter::TextToValue(const char* text,
                                                             double* value) const
{
    if (text == nullptr || value == nullptr)
        return false;
    if (owner->effect != nullptr && hasExtension)
    {
        char buffer[kTextBufferSize] = {};
        // The plug-in writes its answer over the text, so it works on a copy. At most 255 bytes
        // are taken, and the zeroed buffer keeps the copy terminated.
        std::strncpy(buffer, text, kTextBufferSize - 1);
        const intptr_t answer = owner->Dispatch(effVendorSpecific, effString2Parameter,
                                                owner->index, buffer, 0.0f);
        TerminatePluginBuffer(buffer, sizeof(buffer));
        if (answer >= kExtensionHandled && buffer[0] != 0)
        {
            // The plug-in wrote the value back as a number; one it cannot read counts as 0.
            double parsed = 0.0;
            if (!Core::ParseValueByType(buffer, &parsed, DataModel::Objects::kParamTypeReal))
                parsed = 0.0;
            *value = parsed;
            return true;
        }
    }
    if (!isPercentText)
        return false;
    double percentage = 0.0;
    // On failure the caller's value stays untouched. "50" gives 0.5; no limit is applied here,
    // unlike in SetValueFromText.
    if (!Core::ParseValueByType(text, &percentage, DataModel::Objects::kParamTypeReal))
        return false;
    *value = percentage / kPercent;
    return true;
}

DataModel::Objects::IParamValueToText* CVSTHostParamAdapter::CVSTParamInfoAdapter::Clone() const
{
    // The clone refers to the same parameter adapter, which must outlive it.
    return new CVSTParamInfoAdapter(owner);
}

// The description gets a pointer to an object still under construction, which works because its
// constructor only stores it. Nothing is asked of the plug-in before Setup.
CVSTHostParamAdapter::CVSTHostParamAdapter() : info(this)
{
}

CVSTHostParamAdapter::~CVSTHostParamAdapter() = default;

intptr_t CVSTHostParamAdapter::Dispatch(int32_t opcode, int32_t dispatchIndex, intptr_t value,
                                        void* pointer, float option) const
{
    // Answering 0 lets callers dispatch without a check of their own: their zeroed buffers stay
    // empty, and 0 counts as not handled wherever an answer is tested.
    if (effect == nullptr || effect->dispatcher == nullptr)
        return 0;
    return effect->dispatcher(effect, opcode, dispatchIndex, value, pointer, option);
}

void CVSTHostParamAdapter::CallHost(int32_t opcode, float option) const
{
    // The call carries the effect and the index, from which HostCallback finds its way back to
    // this object's Notify functions. While no adapter is attached to the effect, it finds none
    // and listeners hear nothing.
    if (hostCallback != nullptr)
        hostCallback(effect, opcode, index, 0, nullptr, option);
}

void CVSTHostParamAdapter::Setup(AEffect* newEffect, audioMasterCallback newHostCallback,
                                 int32_t newIndex)
{
    effect = newEffect;
    hostCallback = newHostCallback;
    index = newIndex;
    // Needs the effect and index set above, since it dispatches through this object.
    info.Refresh();
    char buffer[kTextBufferSize] = {};
    // Read a second time because the description may have replaced its unit with "%", while
    // GetValueAsText needs the plug-in's own label.
    Dispatch(effGetParamLabel, index, 0, buffer, 0.0f);
    TerminatePluginBuffer(buffer, sizeof(buffer));
    displayLabel = buffer;
}

void CVSTHostParamAdapter::SetDisplayExtension(bool hasDisplayExtension)
{
    if (info.HasDisplayExtension() == hasDisplayExtension)
        return;
    // Set before the refresh, which reads the flag to choose the unit.
    info.SetDisplayExtension(hasDisplayExtension);
    info.Refresh();
}

void CVSTHostParamAdapter::NotifyBeginEdit()
{
    // Set before listeners run, so that one asking IsCaptured sees the gesture. A gesture of the
    // plug-in's own counts too: BeginCapture during it sends nothing.
    isInGesture = true;
    beginCapture.Notify();
}

void CVSTHostParamAdapter::NotifyEndEdit()
{
    isInGesture = false;
    endCapture.Notify();
}

void CVSTHostParamAdapter::NotifyValueChanged()
{
    valueChanged.Notify();
}

void CVSTHostParamAdapter::SetParameterSilently(double value) noexcept
{
    if (effect != nullptr && effect->setParameter != nullptr)
        effect->setParameter(effect, index, static_cast<float>(value));
}

double CVSTHostParamAdapter::GetValue() const
{
    if (effect == nullptr || effect->getParameter == nullptr)
        return 0.0;
    // The plug-in stores a float, so a written 0.1 comes back as about 0.100000001; do not compare
    // it exactly with the double that was written.
    return effect->getParameter(effect, index);
}

const char* CVSTHostParamAdapter::GetValueAsText() const
{
    char buffer[kValueTextBufferSize] = {};
    Dispatch(effGetParamDisplay, index, 0, buffer, 0.0f);
    TerminatePluginBuffer(buffer, sizeof(buffer));
    // A plug-in that shows nothing still gets a text: a value of 0.25 is formatted from 25.
    if (buffer[0] == 0)
    {
        char* percentage = nullptr;
        Core::FormatValueByType(GetValue() * kPercent, &percentage,
                                DataModel::Objects::kParamTypeInteger);
        return percentage;
    }
    Core::CCharString text(buffer);
    if (!displayLabel.IsEmpty())
    {
        text.Append(" ");
        text.Append(displayLabel);
    }
    // Display and label are joined first and cleaned together: "-6.0" and "dB" give "-6.0 dB". The
    // result is a new allocation, not a pointer into this object.
    return CopyText(ReadPluginText(text.c_str()));
}

void CVSTHostParamAdapter::SetValue(double value)
{
    if (effect == nullptr || effect->setParameter == nullptr || effect->getParameter == nullptr)
        return;
    const float written = static_cast<float>(value);
    // Compared as floats, because the double 0.1 would never equal the stored float and each
    // repeat would be sent again. It also ends the loop when a listener writes back the value it
    // has just read.
    if (effect->getParameter(effect, index) == written)
        return;
    effect->setParameter(effect, index, written);
    // The host callback answers with NotifyValueChanged, as for the plug-in's own edits.
    CallHost(audioMasterAutomate, written);
}

void CVSTHostParamAdapter::BeginCapture()
{
    // The exchange tests and sets in one step, so of two threads beginning at once only one
    // announces the gesture.
    if (isInGesture.exchange(true))
        return;
    CallHost(audioMasterBeginEdit, 0.0f);
}

void CVSTHostParamAdapter::EndCapture()
{
    if (!isInGesture.exchange(false))
        return;
    CallHost(audioMasterEndEdit, 0.0f);
}

void CVSTHostParamAdapter::SetValueFromText(const char* text)
{
    if (text == nullptr || effect == nullptr)
        return;
    // The plug-in sets itself when it reads the text. It receives a copy, since the interface
    // lets it write where it reads.
    std::string copy(text);
    // This is the plain opcode rather than the vendor extension, so any answer but 0 means that
    // the plug-in took the text.
    if (Dispatch(effString2Parameter, index, 0, copy.data(), 0.0f) != 0)
        return;
    double percentage = 0.0;
    if (!Core::ParseValueByType(text, &percentage, DataModel::Objects::kParamTypeReal))
        return;
    // "150" becomes 1.5 and is limited to 1, "-5" becomes 0. Going through SetValue also reports
    // the change to listeners.
    SetValue(std::clamp(percentage / kPercent, info.GetMin(), info.GetMax()));
}

} // namespace Mirren::Audio::VSTHost
