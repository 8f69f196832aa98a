// Where a skin shows the controls of a model object: the widgets of a loaded skin bound to the
// object a skin model holds under an id, found by the binding itself, so that a script that
// clicks or types by id keeps working when the skin's layout changes.
#pragma once

#include "Platform/Types.h"

#include <string>
#include <vector>

namespace Mirren::AppEngine
{
class CGUISkinWidget;
} // namespace Mirren::AppEngine

namespace Corvex::MixerPeer
{

// A widget bound to the object, where it is on the screen.
struct CBoundWidget
{
    // The screen rectangle, physical pixels.
    Platform::CRect rectangle;
    // Whether it is on screen now (itself and every parent visible): a widget on a page the skin
    // does not show is not.
    bool isShown = false;
};

// The widgets of skin, shown in skinWindow (the skin widget's window), bound to the parameter
// or the string its skin model holds under id: the controls a user operates (buttons and
// switches, knobs, sliders, menus, text controls, check boxes, edit boxes and editable texts),
// in the order of the window tree, each window's light widgets before its child windows. Empty
// when the model holds no such object or nothing shows it. GUI thread.
[[nodiscard]] std::vector<CBoundWidget> FindBoundWidgets(Mirren::AppEngine::CGUISkinWidget& skin,
                                                         Platform::WindowHandle skinWindow,
                                                         const std::string& id);

} // namespace Corvex::MixerPeer
