// How the plug-in core gives the plug-ins it builds a skin editor, and the editor the framework's
// own host opens over it, without linking the editor's implementation: the plug-in GUI registers
// its provider while the module loads. While none is registered, plug-ins are built without an
// editor.
#pragma once

#include <atomic>
#include <memory>

namespace Mirren::Audio::Plugin
{

class IPluginEditor;
class IPluginGUI;

// Lives as long as the process; its operations may run on any thread that builds or deletes a
// plug-in.
class IPluginEditorProvider
{
public:
    // A new skin editor owned by the caller; null when none can be made.
    [[nodiscard]] virtual IPluginGUI* CreateGUI() const = 0;
    // A new editor that shows gui in the framework's own host; gui outlives it. Deleted through
    // DeleteEditor; null when none can be made.
    [[nodiscard]] virtual IPluginEditor* CreateEditor(IPluginGUI& gui) const = 0;
    // Deletes an editor that CreateEditor made; null is ignored.
    virtual void DeleteEditor(IPluginEditor* editor) const noexcept = 0;
    virtual ~IPluginEditorProvider() {}
};

namespace Detail
{
// One process-wide slot; an atomic, because plug-ins are created on any thread.
inline std::atomic<const IPluginEditorProvider*> pluginEditorProvider{nullptr};
} // namespace Detail

// Replaces the registered provider; null removes it. Returns the previous one.
inline const IPluginEditorProvider* SetPluginEditorProvider(const IPluginEditorProvider* provider)
{
    return Detail::pluginEditorProvider.exchange(provider);
}

[[nodiscard]] inline const IPluginEditorProvider* GetPluginEditorProvider()
{
    return Detail::pluginEditorProvider.load();
}

// A new skin editor from the registered provider, owned by the caller; null while none is
// registered.
[[nodiscard]] inline IPluginGUI* CreateProvidedPluginGUI()
{
    const IPluginEditorProvider* const provider = GetPluginEditorProvider();
    return provider != nullptr ? provider->CreateGUI() : nullptr;
}

// Hands an editor back to the provider that made it.
class CProvidedEditorDeleter
{
public:
    CProvidedEditorDeleter() noexcept = default;
    explicit CProvidedEditorDeleter(const IPluginEditorProvider& provider) noexcept
        : provider(&provider)
    {
    }
    void operator()(IPluginEditor* editor) const noexcept
    {
        if (provider != nullptr)
            provider->DeleteEditor(editor);
    }

private:
    const IPluginEditorProvider* provider = nullptr;
};

using ProvidedPluginEditor = std::unique_ptr<IPluginEditor, CProvidedEditorDeleter>;

// An editor over gui (which must outlive it) from the registered provider; empty while none is
// registered.
[[nodiscard]] inline ProvidedPluginEditor CreateProvidedPluginEditor(IPluginGUI& gui)
{
    const IPluginEditorProvider* const provider = GetPluginEditorProvider();
    if (provider == nullptr)
        return {};
    return ProvidedPluginEditor(provider->CreateEditor(gui), CProvidedEditorDeleter(*provider));
}

} // namespace Mirren::Audio::Plugin
