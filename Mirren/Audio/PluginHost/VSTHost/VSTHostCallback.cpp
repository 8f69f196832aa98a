// The host's answers to hosted VST2 effects, opcode by opcode.
#include "Mirren/Audio/PluginHost/VSTHost/VSTHostCallback.h"

#include "Mirren/Audio/PluginHost/VSTHost/VSTAudioProcessor.h"
#include "Mirren/Audio/PluginHost/VSTHost/VSTEditorAdapter.h"
#include "Mirren/Audio/PluginHost/VSTHost/VSTEntry.h"
#include "Mirren/Audio/PluginHost/VSTHost/VSTPluginAdapter.h"

#include <cstring>

namespace Mirren::Audio::VSTHost
{

namespace
{

constexpr VstIntPtr kHostVersion = 2400;
constexpr VstIntPtr kHostVendorVersion = 1000;
// Effects may ask for the rate and block size before any adapter is attached to them, for instance
// during their entry call; this value and the next are the answers until then.
constexpr VstIntPtr kUnattachedSampleRate = 44100;
constexpr VstIntPtr kUnattachedBlockSize = 512;
constexpr const char* kVendorName = "Halvern Audio";
constexpr const char* kProductName = "Halvern's VST Host";
// The interface's buffers for the host's names hold 64 bytes.
constexpr size_t kNameBufferBytes = 64;

// AnswerCanDo says 1 to exactly these names, so an entry added here tells every hosted effect that
// the host supports it.
constexpr const char* kCapabilities[] = {
    "sizeWindow",       "sendVstEvents", "sendVstMidiEvent", "receiveVstMidiEvent",
    "receiveVstEvents", "shellCategory", "sendVstTimeInfo"};

// The adapter that owns the effect once it has attached itself, else null.
CVSTPluginAdapter* FindAdapter(AEffect* effect) noexcept
{
    // The host keeps the adapter's address in resvd1. An effect calling before it is stored there
    // has 0, and is answered like a call that names no effect.
    if (effect == nullptr || effect->resvd1 == 0)
        return nullptr;
    auto* const adapter = reinterpret_cast<CVSTPluginAdapter*>(effect->resvd1);
    // A stored address is not enough: until the adapter reports itself attached, the effect gets
    // the same fixed answers as one without an owner.
    return adapter->IsAttached() ? adapter : nullptr;
}

// The parameter adapter of index, or null for an index outside the parameters.
CVSTHostParamAdapter* FindParameter(CVSTPluginAdapter* adapter, int index) noexcept
{
    if (adapter == nullptr)
        return nullptr;
    CVSTHostParamsAdapter& parameters = adapter->GetProcessor().GetParamsAdapter();
    // The index comes straight from the plug-in and is checked before it reaches the collection:
    // with 8 parameters, 0 to 7 pass, while -1 and 8 give null and the report is dropped.
    if (index < 0 || index >= parameters.GetCount())
        return nullptr;
    return &parameters.GetParamAdapter(index);
}

void CopyName(void* pointer, const char* name) noexcept
{
    if (pointer == nullptr)
        return;
    auto* const buffer = static_cast<char*>(pointer);
    // strncpy fills the rest of the 63 bytes with zeros but does not end a name that takes all of
    // them, hence the explicit last byte. All 64 bytes are written even for a short name, so the
    // effect's buffer must be that large.
    std::strncpy(buffer, name, kNameBufferBytes - 1);
    buffer[kNameBufferBytes - 1] = 0;
}

// The editor of an attached adapter, else null.
CVSTEditorAdapter* FindEditor(CVSTPluginAdapter* adapter) noexcept
{
    return adapter == nullptr ? nullptr : adapter->GetEditorAdapter();
}

// An effect that asks whether the host sizes its window will announce its sizes itself.
VstIntPtr AnswerCanDo(CVSTPluginAdapter* adapter, const void* pointer) noexcept
{
    if (pointer == nullptr)
        return 0;
    const auto* const text = static_cast<const char*>(pointer);
    for (const char* capability : kCapabilities)
    {
        if (std::strcmp(text, capability) != 0)
            continue;
        // Only "sizeWindow" has a side effect. Asked before there is an editor, it is still
        // answered 1 but polling stays on, until a later size request turns it off.
        CVSTEditorAdapter* const editor = FindEditor(adapter);
        if (editor != nullptr && std::strcmp(text, "sizeWindow") == 0)
            editor->StopRectanglePolling();
        return 1;
    }
    return 0;
}

VstIntPtr Answer(AEffect* effect, int opcode, int index, VstIntPtr value, void* pointer)
{
    // Looked up once for the whole switch, and null for an unattached effect: a case must either
    // go through FindParameter or FindEditor, which accept null, or test it.
    CVSTPluginAdapter* const adapter = FindAdapter(effect);
    switch (opcode)
    {
    case audioMasterAutomate:
        // The new value that comes with the report is not used; listeners read the current one
        // from the plug-in through GetValue.
        if (CVSTHostParamAdapter* parameter = FindParameter(adapter, index))
            parameter->NotifyValueChanged();
        return 0;
    case audioMasterVersion:
        return kHostVersion;
    case audioMasterCurrentId:
        // Answered without the adapter, because a shell module asks during CallVSTEntry, before
        // its effect has even been returned.
        return GetCurrentShellPluginID();
    case audioMasterGetTime:
        return adapter == nullptr
                   ? 0
                   : reinterpret_cast<VstIntPtr>(adapter->GetProcessor().RequestTimeInfo());
    case audioMasterProcessEvents:
        return adapter == nullptr ? 0
                                  : adapter->GetProcessor().ReceivePluginEvents(
                                        static_cast<const VstEvents*>(pointer));
    // Without an editor adapter there is no window to size; the effect hears success anyway.
    case audioMasterSizeWindow:
        if (CVSTEditorAdapter* editor = FindEditor(adapter))
        {
            // Stopped first, so that no later Idle reads the effect's rectangle and replaces the
            // size announced here. The width comes in index and the height in value: 640 and 480
            // make a 640 by 480 editor.
            editor->StopRectanglePolling();
            editor->Resize(Core::C2DSize(index, static_cast<int32_t>(value)));
        }
        return 1;
    case audioMasterGetSampleRate:
        // The conversion to an integer drops any fraction: 44100.5 is reported as 44100.
        return adapter == nullptr ? kUnattachedSampleRate
                                  : static_cast<VstIntPtr>(static_cast<float>(
                                        adapter->GetProcessor().GetSampleRate()));
    case audioMasterGetBlockSize:
        return adapter == nullptr ? kUnattachedBlockSize : adapter->GetProcessor().GetBlockSize();
    case audioMasterGetCurrentProcessLevel:
        return adapter == nullptr ? 0 : adapter->GetProcessor().GetProcessLevel();
    case audioMasterGetVendorString:
        CopyName(pointer, kVendorName);
        return 0;
    case audioMasterGetProductString:
        CopyName(pointer, kProductName);
        return 0;
    case audioMasterGetVendorVersion:
        return kHostVendorVersion;
    case audioMasterCanDo:
        return AnswerCanDo(adapter, pointer);
    case kHostGetLanguage:
        return kHostLanguageEnglish;
    case audioMasterBeginEdit:
        // Gestures begun by the plug-in and those begun by the framework's BeginCapture both
        // arrive here, so listeners are notified in one place. This must stay the Notify function,
        // as BeginCapture itself calls the host callback.
        if (CVSTHostParamAdapter* parameter = FindParameter(adapter, index))
            parameter->NotifyBeginEdit();
        return 0;
    case audioMasterEndEdit:
        if (CVSTHostParamAdapter* parameter = FindParameter(adapter, index))
            parameter->NotifyEndEdit();
        return 0;
    default:
        return 0;
    }
}

} // namespace

VstIntPtr HostCallback(AEffect* effect, int opcode, int index, VstIntPtr value, void* pointer,
                       float option)
{
    static_cast<void>(option);
    // Tested before the effect is looked at, so an opcode outside the range never touches its
    // memory.
    if (opcode < 0 || opcode > kHostLastOpcode)
        return 0;
    // No exception may cross into the plug-in: a listener's failure answers 0.
    try
    {
        return Answer(effect, opcode, index, value, pointer);
    }
    catch (...)
    {
        return 0;
    }
}

} // namespace Mirren::Audio::VSTHost
