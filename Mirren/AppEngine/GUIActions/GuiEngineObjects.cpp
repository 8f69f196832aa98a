// The engine objects of a skin with a user interface, as the GUI actions find them.
#include "Mirren/AppEngine/GUIActions/GuiEngineObjects.h"

#include "Mirren/AppEngine/AppModelConnect.h"
#include "Mirren/AppEngine/EngineObjects.h"
#include "Mirren/DataModel/Action.h"
#include "Mirren/Runtime/TypedObjectLookup.h"

namespace Mirren::AppEngine
{

bool FindGuiCaptureObjects(CGuiEngineObjects& objects, IAppModelConnect& connector)
{
    objects.beginCapture = FindConnectedObject<DataModel::Objects::IConstAction>(
        connector, kGuiBeginCaptureId, nullptr, "action");
    objects.endCapture = FindConnectedObject<DataModel::Objects::IConstAction>(
        connector, kGuiEndCaptureId, nullptr, "action");
    objects.widget = static_cast<GUI::IWidget*>(
        Runtime::GetNamedObjectInterface(connector.GetObject(kSkinWidgetId), kSkinWidgetId,
                                         Runtime::kWidgetInterfaceId, nullptr, "widget"));
    return true;
}

} // namespace Mirren::AppEngine
