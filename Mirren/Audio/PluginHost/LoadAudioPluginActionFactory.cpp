/*
 * Creates load actions that all receive the same GUI lock and change command, and registers the
 * factories that do so under two action types. A factory is built either over a lock it borrows or
 * over a capture, which it wraps in a lock of its own; from then on both kinds work through the
 * one guiLock pointer. Registration happens by two routes: RegisterLoadAudioPluginActions hands
 * factories straight to a host model, while a static initialiser gives the maker function to the
 * plug-in GUI, to be called later with a capture and a command.
 */
#include "Mirren/Audio/PluginHost/LoadAudioPluginActionFactory.h"

#include "Mirren/AppEngine/CustomAppModel.h"
#include "Mirren/Audio/PluginGUI/HostedSlotActionTypes.h"
#include "Mirren/Audio/PluginHost/LoadAudioPluginAction.h"
#include "Mirren/Core/Capture.h"
#include "Mirren/Core/Lock.h"

namespace Mirren::Audio::PluginHost
{

// Turns lock calls into capture calls one for one, so each Lock needs its Unlock or the gesture
// stays open. Without a capture both do nothing.
class CLoadAudioPluginActionFactory::CCaptureLock final : public Core::ILock
{
public:
    explicit CCaptureLock(Core::ICapture* capture) : capture(capture) {}
    void Lock() override
    {
        if (capture != nullptr)
            capture->BeginCapture();
    }
    void Unlock() override
    {
        if (capture != nullptr)
            capture->EndCapture();
    }
    // Public so that Clone can build a second adapter over the same capture.
    Core::ICapture* const capture;
};

CLoadAudioPluginActionFactory::CLoadAudioPluginActionFactory(Core::ILock* guiLock,
                                                             Core::ICommand* changeCommand)
    : guiLock(guiLock), changeCommand(changeCommand)
{
}

CLoadAudioPluginActionFactory::CLoadAudioPluginActionFactory(Core::ICapture* capture,
                                                             Core::ICommand* changeCommand)
    : captureLock(std::make_unique<CCaptureLock>(capture)), guiLock(captureLock.get()),
      changeCommand(changeCommand)
{
}

// Defined here because destroying the unique_ptr needs the complete CCaptureLock, which the header
// only declares.
CLoadAudioPluginActionFactory::~CLoadAudioPluginActionFactory() = default;

AppEngine::ICustomActionFactory* CLoadAudioPluginActionFactory::Clone() const
{
    // The clone gets an adapter of its own. Passing guiLock on would leave it pointing into this
    // factory, and dangling once this one is destroyed.
    if (captureLock != nullptr)
        return new CLoadAudioPluginActionFactory(captureLock->capture, changeCommand);
    return new CLoadAudioPluginActionFactory(guiLock, changeCommand);
}

AppEngine::ICustomActionFactory* MakeLoadAudioPluginActionFactory(Core::ICapture* capture,
                                                                  Core::ICommand* changeCommand)
{
    return new CLoadAudioPluginActionFactory(capture, changeCommand);
}

AppEngine::ICustomAction*
CLoadAudioPluginActionFactory::CreateAction(const Containers::IConstNamedAttributes& attributes)
{
    return new CLoadAudioPluginAction(guiLock, changeCommand, attributes);
}

bool RegisterLoadAudioPluginActions(AppEngine::ICustomAppModel& host, Core::ILock* guiLock,
                                    Core::ICommand* changeCommand)
{
    bool registered = true;
    // The call stands left of &&, so the second type is still registered when the first was
    // refused; the result is true only if both succeed.
    for (const char* type : {kLoadPluginActionType, kShowPluginMenuActionType})
        registered = host.RegisterCustomActionFactory(
                         type, new CLoadAudioPluginActionFactory(guiLock, changeCommand), true) &&
                     registered;
    return registered;
}

namespace
{

// Every plug-in editor offers both types, each from a factory of its own.
const bool kLoadAudioPluginActionsRegistered = []
{
    for (const char* type : {kLoadPluginActionType, kShowPluginMenuActionType})
        Plugin::SetHostedSlotActionType(type, &MakeLoadAudioPluginActionFactory);
    return true;
}();

} // namespace

} // namespace Mirren::Audio::PluginHost
