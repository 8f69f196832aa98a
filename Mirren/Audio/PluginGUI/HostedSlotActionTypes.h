// The skin action types that the hosted plug-in slots add to every plug-in editor: the slots
// register a maker per type name while their module loads, and each editor registers a factory
// from every maker in its skins' action registry when it is connected to a plug-in. The slots'
// editor services (the dialogs they show while loading) come the same way.
#pragma once

#include <memory>
#include <vector>

namespace Mirren::AppEngine
{
class ICustomActionFactory;
}

namespace Mirren::Core
{
class ICapture;
class ICommand;
} // namespace Mirren::Core

namespace Mirren::Audio::Plugin
{

class IPluginGUI;

// A new factory (owned by the caller) for one editor: capture is the editor's skin capture and
// changeNotification the command that tells the skin of values changed by the action; both
// outlive the factory. Null when it cannot make one.
using HostedSlotActionFactoryMaker = AppEngine::ICustomActionFactory* (*)(
    Core::ICapture* capture, Core::ICommand* changeNotification);

struct CHostedSlotActionType
{
    const char* typeName;
    HostedSlotActionFactoryMaker maker;
};

// Adds or replaces the maker of typeName (a text that lives as long as the process, not null or
// empty); a null maker removes the type. Called while modules load or from a test's GUI thread.
void SetHostedSlotActionType(const char* typeName, HostedSlotActionFactoryMaker maker);
// The registered types, in the order of their first registration.
[[nodiscard]] std::vector<CHostedSlotActionType> GetHostedSlotActionTypes();

// What the slots keep beside one editor while it is connected to a plug-in; deleted, on the GUI
// thread, when the editor is detached.
class IHostedSlotEditorService
{
public:
    virtual ~IHostedSlotEditorService() {}
};

// A new service for editor (which outlives it), or null.
using HostedSlotEditorServiceMaker = std::unique_ptr<IHostedSlotEditorService> (*)(
    IPluginGUI& editor);

// Sets the maker (null removes it). Called while modules load or from a test's GUI thread.
void SetHostedSlotEditorServiceMaker(HostedSlotEditorServiceMaker maker);
[[nodiscard]] HostedSlotEditorServiceMaker GetHostedSlotEditorServiceMaker();

} // namespace Mirren::Audio::Plugin
