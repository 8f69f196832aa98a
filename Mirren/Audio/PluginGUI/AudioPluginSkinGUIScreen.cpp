// The editor on its screen: the zoom it shows is the largest listed one that fits the screen,
// chosen when it is built and again whenever the screens change under it.
#include "Mirren/Audio/PluginGUI/AudioPluginSkinGUI.h"

#include "Mirren/Audio/PluginGUI/PluginSkinEditorActions.h"
#include "Mirren/Core/ScopedLock.h"
#include "Mirren/GUI/Events.h"
#include "Platform/Messages.h"

namespace Mirren::Audio::Plugin
{

bool CAudioPluginSkinGUI::FitZoomToScreen()
{
    if (!editorActions)
        return false;
    const double shown = skinChoice.GetShownZoom();
    skinChoice.SetZoomLimit(editorActions->GetLargestListedZoomPercent() * 0.01);
    return skinChoice.GetShownZoom() != shown;
}

void CAudioPluginSkinGUI::OnSkinWindowMessage(const GUI::IEvent& event)
{
    const GUI::INativeEvent* const message = event.GetNativeEvent();
    if (message == nullptr || message->GetMessageId() != Platform::Msg::DisplayChange)
        return;
    // A monitor went or came, or its size or work area changed: the zoom is chosen again as at
    // the opening, so that the editor never hangs off a smaller screen and shows the user's zoom
    // again where the screen has room for it. The build that follows is posted: this window
    // goes with it, and must not while its own message runs.
    const Core::CScopedLock guard(&lock);
    if (FitZoomToScreen())
        skinChoice.ScheduleSkinReload();
}

} // namespace Mirren::Audio::Plugin
