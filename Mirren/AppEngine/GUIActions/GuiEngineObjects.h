// The objects that the engine gives a skin with a user interface and that the GUI actions use:
// the skin's widget, and the two actions that bracket the user's gesture in the GUI.
#pragma once

namespace Mirren::DataModel::Objects
{
class IConstAction;
} // namespace Mirren::DataModel::Objects

namespace Mirren::GUI
{
class IWidget;
} // namespace Mirren::GUI

namespace Mirren::AppEngine
{

class IAppModelConnect;

inline constexpr const char* kSkinWidgetId = "mirrenUI.widget";

// Borrowed handles, each null when the model lacks the object.
struct CGuiEngineObjects
{
    DataModel::Objects::IConstAction* beginCapture = nullptr;
    DataModel::Objects::IConstAction* endCapture = nullptr;
    GUI::IWidget* widget = nullptr;
};

// Looks up "gui.BeginCapture" and "gui.EndCapture" as actions and "mirrenUI.widget" as a widget
// through connector and stores each handle (null when missing or of another kind); logs
// nothing. True.
bool FindGuiCaptureObjects(CGuiEngineObjects& objects, IAppModelConnect& connector);

} // namespace Mirren::AppEngine
