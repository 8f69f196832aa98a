// How the skin editor is made: the plug-in GUI registers its creator while the module loads, and
// callers ask through CreateAudioPluginSkinGUI; the plug-ins the plug-in core builds get theirs
// from the editor provider (Mirren/Audio/Plugin/PluginEditorProvider.h), which asks here too. A
// test may register a creator of its own.
#pragma once

#include <atomic>

namespace Mirren::Audio::Plugin
{

class ICustomPluginGUI;

// Returns a new skin editor owned by the caller, or null when it cannot make one. Callers that
// keep it as an IPluginGUI include CustomPluginGUI.h for the conversion.
using AudioPluginSkinGUICreator = ICustomPluginGUI* (*)();

namespace Detail
{
// One process-wide slot; an atomic, because plug-ins are created on any thread.
inline std::atomic<AudioPluginSkinGUICreator> skinGUICreator{nullptr};
} // namespace Detail

// Replaces the registered creator; null removes it. Returns the previous one.
inline AudioPluginSkinGUICreator SetAudioPluginSkinGUICreator(AudioPluginSkinGUICreator creator)
{
    return Detail::skinGUICreator.exchange(creator);
}

// A new skin editor from the registered creator, owned by the caller. Null while none is
// registered: the plug-in is then built without an editor.
[[nodiscard]] inline ICustomPluginGUI* CreateAudioPluginSkinGUI()
{
    const AudioPluginSkinGUICreator creator = Detail::skinGUICreator.load();
    return creator != nullptr ? creator() : nullptr;
}

} // namespace Mirren::Audio::Plugin
