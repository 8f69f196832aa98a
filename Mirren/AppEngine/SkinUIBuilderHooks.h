// What the layers above the skin UI builder plug into it: the GUI actions that every skin's model
// factory offers, and the links that turn the drag and drop attributes of widgets into data
// providers and receivers once the skin model exists. The builder links none of them itself; the
// layer of the GUI actions sets them at load time, tests set their own for the time they run.
#pragma once

namespace Mirren::AppEngine
{

class CDragSourcesConnect;
class CDropTargetsConnect;
class CSkinModelFactory;

class ISkinUIBuilderServices
{
public:
    // Registers the GUI actions with factory's engine registry, each as a new factory that the
    // registry owns, in their fixed order.
    virtual void RegisterGUIActions(CSkinModelFactory& factory) = 0;
    // The link steps of the drag and drop connect commands; their results.
    virtual bool LinkDragSources(CDragSourcesConnect& link) = 0;
    virtual bool LinkDropTargets(CDropTargetsConnect& link) = 0;
    virtual ~ISkinUIBuilderServices() = default;
};

// The process-wide services (null until a layer sets them); borrowed, set at load time or by a
// test on the GUI thread. Returns the previous ones.
ISkinUIBuilderServices* SetSkinUIBuilderServices(ISkinUIBuilderServices* services);
[[nodiscard]] ISkinUIBuilderServices* GetSkinUIBuilderServices();

} // namespace Mirren::AppEngine
