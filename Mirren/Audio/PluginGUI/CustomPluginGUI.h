// The plug-in editor as the product's own code extends it: besides the code actions and skin
// constants of any skin host, skins may use elements whose widgets the product creates.
#pragma once

#include "Mirren/AppEngine/CustomAppModel.h"
#include "Mirren/Audio/Plugin/PluginGUI.h"

namespace Mirren::AppEngine
{
class ICustomWidgetFactory;
}

namespace Mirren::Audio::Plugin
{

// What the skin GUI creator hands out; its owner deletes the editor through this interface.
class ICustomPluginGUI : public virtual IPluginGUI, public virtual AppEngine::ICustomAppModel
{
public:
    // Skins of this editor may then use an element named elementName, whose widget the factory
    // creates; with owned the factory is the editor's from now on.
    virtual void RegisterCustomWidgetFactory(const char* elementName,
                                             AppEngine::ICustomWidgetFactory* factory,
                                             bool owned) = 0;
    virtual ~ICustomPluginGUI() {}
};

} // namespace Mirren::Audio::Plugin
