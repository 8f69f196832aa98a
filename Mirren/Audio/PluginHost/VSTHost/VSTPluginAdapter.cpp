// A hosted VST2 effect from its module to a framework plug-in and back: the loader's checks of
// what the effect reports, the opening and description of the effect, and its closing.
#include "Mirren/Audio/PluginHost/VSTHost/VSTPluginAdapter.h"

#include "Mirren/Audio/PluginHost/VSTHost/PluginText.h"
#include "Mirren/Audio/PluginHost/VSTHost/VSTAudioProcessor.h"
#include "Mirren/Audio/PluginHost/VSTHost/VSTEditorAdapter.h"
#include "Mirren/Audio/PluginHost/VSTHost/VSTEntry.h"
#include "Mirren/Audio/PluginHost/VSTHost/VSTHostCallback.h"
#include "Mirren/Audio/PluginHost/VSTHost/VSTStateKeys.h"

#include <cstring>
#include <string>

namespace Mirren::Audio::VSTHost
{

namespace
{

// Turns a VST2 module into a running effect wrapped in an adapter that owns both. LoadVSTPlugin
// goes step by step from module to entry to effect; a failing step releases what was acquired
// before it and reports one cause. An effect reaches the constructor once FindEffectFault has
// passed it, so the counts used there are in range. The constructor publishes the adapter in the
// effect's resvd1, opens the effect and then reads its description; the destructor ends with the
// module, because the effect's code lives in it.
constexpr int kKindUnspecified = 13;
constexpr int kKindInstrument = 1;
// The buffer the effect writes its names into.
constexpr size_t kTextBufferBytes = 256;

// A text that starts with the path and a colon is stored unchanged, so "/a/b.so: cannot open"
// stays as it is, while "the entry returned no effect" becomes "/a/b.so: the entry returned no
// effect". A null path counts as empty.
void SetReason(Core::CCharString* reason, const char* path, const std::string& cause)
{
    if (reason == nullptr)
        return;
    const std::string module = path == nullptr ? std::string() : std::string(path);
    // The loader's own text usually names the module already.
    if (!module.empty() && cause.rfind(module + ":", 0) == 0)
        *reason = cause.c_str();
    else
        *reason = (module + ": " + cause).c_str();
}

// Why no host can run the effect, or "" when it can. The counts come from the module and are
// checked before anything is sized by them.
std::string FindEffectFault(const AEffect& effect)
{
    if (effect.dispatcher == nullptr)
        return "the effect has no dispatcher";
    if (effect.numInputs < 0 || effect.numInputs > CVSTAudioProcessor::kMaxChannels)
        return std::to_string(effect.numInputs) + " input channels (0 to 128 allowed)";
    if (effect.numOutputs < 0 || effect.numOutputs > CVSTAudioProcessor::kMaxChannels)
        return std::to_string(effect.numOutputs) + " output channels (0 to 128 allowed)";
    if (effect.numParams < 0)
        return std::to_string(effect.numParams) + " parameters";
    if (effect.numPrograms < 0)
        return std::to_string(effect.numPrograms) + " programs";
    if (effect.processReplacing == nullptr)
        return "the effect offers no processReplacing";
    return std::string();
}

} // namespace

// Categories without a case of their own end as 14. The two named codes are also used outside this
// table, as the initial category and for the synth flag.
int ConvertVSTCategory(intptr_t category) noexcept
{
    switch (category)
    {
    case kPlugCategUnknown:
        return kKindUnspecified;
    case kPlugCategEffect:
        return 0;
    case kPlugCategSynth:
        return kKindInstrument;
    case kPlugCategAnalysis:
        return 3;
    case kPlugCategMastering:
        return 4;
    case kPlugCategRoomFx:
        return 9;
    case kPlugCategGenerator:
        return 12;
    default:
        return 14;
    }
}

Core::CCharString GetVSTDefaultName(const char* path)
{
    const std::string text = path == nullptr ? std::string() : std::string(path);
    const size_t slash = text.find_last_of('/');
    std::string name = slash == std::string::npos ? text : text.substr(slash + 1);
    // The last dot ends the name: "/plugs/Echo.v2.so" gives "Echo.v2". A dot at position 0 is not
    // an extension, so "/plugs/.echo" stays ".echo".
    const size_t dot = name.find_last_of('.');
    if (dot != std::string::npos && dot > 0)
        name.resize(dot);
    return Core::CCharString(name.c_str());
}

CVSTPluginAdapter::CVSTPluginAdapter(AEffect* effect, PluginHost::PluginModule module,
                                     const char* defaultName)
    : productInfo("", "", "", "", "", kKindUnspecified), module(module), effect(effect),
      stateVersion(StateKeys::kCurrentVersion), presetFile(effect)
{
    // Must be set before effOpen: an effect may call the host while it opens, and the callback
    // finds the adapter through this field.
    effect->resvd1 = reinterpret_cast<VstIntPtr>(this);
    effect->resvd2 = 0;
    effect->dispatcher(effect, effOpen, 0, 0, nullptr, 0.0f);
    processor = std::make_unique<CVSTAudioProcessor>(effect, &HostCallback);
    // Set after the processor exists, because GetProcessor dereferences it for the host callback.
    // The calls below can then be served in full.
    isAttached = true;
    ReadDescription(defaultName);
    if ((effect->flags & effFlagsHasEditor) != 0)
        editor = std::make_unique<CVSTEditorAdapter>(effect);
    // numPrograms is not negative here, as FindEffectFault refused such effects. An effect without
    // programs gets an empty collection.
    presets.SetCount(effect->numPrograms, true);
    for (int index = 0; index < effect->numPrograms; ++index)
        presets.GetVector()[index].Setup(effect, index);
}

CVSTPluginAdapter::~CVSTPluginAdapter()
{
    // Cleared first, so that the host callback no longer serves an effect that is being taken
    // down. The editor then goes while the effect is still open.
    isAttached = false;
    effect->resvd1 = 0;
    editor.reset();
    effect->dispatcher(effect, effClose, 0, 0, nullptr, 0.0f);
    // Must follow effClose, which runs code inside the module. The processor, presets and preset
    // file are destroyed after this body, so their destructors must not call the effect.
    PluginHost::FreePluginModule(module);
}

Plugin::IPluginEditor* CVSTPluginAdapter::GetEditor()
{
    return editor.get();
}

Plugin::IAudioProcessor* CVSTPluginAdapter::GetAudioProcessor()
{
    return processor.get();
}

Core::CCharString CVSTPluginAdapter::ReadEffectText(int32_t opcode) const
{
    // Zero-filled, so an effect that ignores the opcode leaves an empty text; for the name,
    // ReadDescription then falls back to defaultName.
    char buffer[kTextBufferBytes] = {};
    effect->dispatcher(effect, opcode, 0, 0, buffer, 0.0f);
    TerminatePluginBuffer(buffer, sizeof(buffer));
    return ReadPluginText(buffer);
}

void CVSTPluginAdapter::ReadDescription(const char* defaultName)
{
    const Core::CCharString name = ReadEffectText(effGetEffectName);
    productInfo.SetName(name.IsEmpty() ? defaultName : name.c_str());
    const Core::CCharString vendor = ReadEffectText(effGetVendorString);
    productInfo.SetCopyright(vendor.c_str());
    productInfo.SetVendor(vendor.c_str());
    productInfo.SetComment(ReadEffectText(effGetProductString).c_str());
    int kind =
        ConvertVSTCategory(effect->dispatcher(effect, effGetPlugCategory, 0, 0, nullptr, 0.0f));
    // The flag wins over the reported category: an effect that answers kPlugCategEffect, kind 0,
    // but sets effFlagsIsSynth is described as kind 1.
    if ((effect->flags & effFlagsIsSynth) != 0)
        kind = kKindInstrument;
    productInfo.SetCategory(kind);
}

std::unique_ptr<CVSTPluginAdapter> LoadVSTPlugin(const char* path, int32_t shellID,
                                                 Core::CCharString* reason)
{
    Core::CCharString loadError;
    const PluginHost::PluginModule module = PluginHost::LoadPluginModule(path, nullptr, &loadError);
    if (module == nullptr)
    {
        SetReason(reason, path, loadError.c_str());
        return nullptr;
    }
    // From here until the adapter takes over, each early return has to release the module itself.
    void* const entry = FindVSTEntry(module);
    if (entry == nullptr)
    {
        PluginHost::FreePluginModule(module);
        SetReason(reason, path, "exports neither \"VSTPluginMain\" nor \"main\"");
        return nullptr;
    }
    AEffect* const effect = CallVSTEntry(entry, shellID);
    if (effect == nullptr)
    {
        PluginHost::FreePluginModule(module);
        SetReason(reason, path, "the entry returned no effect");
        return nullptr;
    }
    const std::string fault = FindEffectFault(*effect);
    if (!fault.empty())
    {
        // The effect was never opened; closing lets it free itself before its code goes.
        if (effect->dispatcher != nullptr)
            effect->dispatcher(effect, effClose, 0, 0, nullptr, 0.0f);
        PluginHost::FreePluginModule(module);
        SetReason(reason, path, fault);
        return nullptr;
    }
    // Effect and module now belong to the adapter, and its destructor closes and releases them.
    return std::make_unique<CVSTPluginAdapter>(effect, module, GetVSTDefaultName(path).c_str());
}

// The adapter is local, so the effect is opened and closed again within this call. The ID is
// compared because a module may return another effect than the one asked for: shellID 0 on a
// module whose effect reports 5 gives false.
bool CheckVSTShellPluginID(const char* path, int32_t shellID)
{
    const std::unique_ptr<CVSTPluginAdapter> adapter = LoadVSTPlugin(path, shellID);
    return adapter != nullptr && adapter->GetUniqueID() == shellID;
}

} // namespace Mirren::Audio::VSTHost
