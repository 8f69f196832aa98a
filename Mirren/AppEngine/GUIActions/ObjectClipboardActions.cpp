// Copying and pasting one model object through the system clipboard.
#include "Mirren/AppEngine/GUIActions/ObjectClipboardActions.h"

#include "Mirren/AppEngine/AppModelConnect.h"
#include "Mirren/AppEngine/GUIActions/ObjectExchange.h"
#include "Mirren/AppEngine/ModelActions/ModelActionValues.h"
#include "Mirren/Containers/NamedAttributes.h"
#include "Mirren/DataModel/CaptureObject.h"
#include "Mirren/GUI/NativeWindowFunctions.h"
#include "Mirren/System/Clipboard.h"
#include "Mirren/System/TimerProvider.h"

#include <cstdint>
#include <string>

namespace Mirren::AppEngine::GUIActions
{

// Copies one bound model object to the system clipboard and pastes clipboard data back into it,
// leaving the data forms to a CObjectDataProvider and a CObjectDataReceiver. The constructors only
// read attributes; Bind looks the objects up by id, Execute uses them and Unbind drops them again.
// While bound with an enabled parameter, the paste action also runs a timer whose command compares
// the clipboard's sequence number with the last one seen and refreshes that parameter.
CCopyObjectAction::CCopyObjectAction(const Containers::IConstNamedAttributes& attributes)
    : objectId(ModelActions::ReadAttributeText(attributes, "object_id"))
{
    provider.applicativeType = ModelActions::ReadAttributeText(attributes, "applicative_type");
    provider.copyContext = ModelActions::ReadAttributeText(attributes, "copy_context");
}

bool CCopyObjectAction::Bind(IAppModelConnect* connector)
{
    Runtime::IDynamicObject* const object = FindExchangedObject(*connector, objectId, GetLog());
    if (object != nullptr)
        provider.SetObject(object);
    return object != nullptr;
}

void CCopyObjectAction::Unbind()
{
    provider.Disconnect();
}

void CCopyObjectAction::Execute()
{
    // Clearing comes first, so that nothing from an earlier copy stays beside the new data. The
    // null type name makes WriteData skip its comparison of format names.
    System::IClipboard* const clipboard = System::GetSystemClipboard();
    (void)clipboard->Clear();
    (void)provider.WriteData(*clipboard, nullptr);
}

CPasteObjectAction::CPasteObjectAction(const Containers::IConstNamedAttributes& attributes)
    : objectId(ModelActions::ReadAttributeText(attributes, "object_id"))
{
    // An id of "paste1" gives "paste1.enabled"; without an id the name stays empty and Bind looks
    // up no enabled parameter.
    const char* const id = attributes.GetValue("id");
    if (id != nullptr)
        enabledParamId = (std::string(id) + ".enabled").c_str();
    receiver.applicativeType = ModelActions::ReadAttributeText(attributes, "applicative_type");
    receiver.pasteContext = ModelActions::ReadAttributeText(attributes, "paste_context");
}

CPasteObjectAction::~CPasteObjectAction()
{
    // Covers destruction while still bound, since the timer holds the address of a member. After
    // Unbind both pointers are null and nothing is removed twice.
    if (enabledParam != nullptr && timerProvider != nullptr)
        timerProvider->RemoveTimer(&updateCommand, false);
}

bool CPasteObjectAction::Bind(IAppModelConnect* connector)
{
    Runtime::IDynamicObject* const object = FindExchangedObject(*connector, objectId, GetLog());
    if (object != nullptr)
        receiver.SetObject(object);
    receiver.alive = FindAliveParam(*connector, GetLog());
    timerProvider = connector->GetTimerProvider();
    if (!enabledParamId.IsEmpty())
        enabledParam = FindParamObject(*connector, enabledParamId.c_str(), nullptr, "parameter");
    if (enabledParam != nullptr)
    {
        // Forgets the number seen in an earlier binding, so that the Update below sets the
        // parameter at once instead of waiting for the first tick.
        lastSequenceNumber = -1;
        if (timerProvider != nullptr)
            (void)timerProvider->AddTimer(kPasteUpdatePeriodMs, &updateCommand);
        Update();
    }
    return object != nullptr && receiver.alive != nullptr;
}

void CPasteObjectAction::Unbind()
{
    // The timer goes first, because this test needs the two pointers cleared below.
    if (enabledParam != nullptr && timerProvider != nullptr)
        timerProvider->RemoveTimer(&updateCommand, false);
    receiver.Disconnect();
    enabledParam = nullptr;
    timerProvider = nullptr;
}

void CPasteObjectAction::Execute()
{
    if (receiver.Receive(*System::GetSystemClipboard()))
        return;
    (void)GUI::ShowErrorBox(Platform::WindowHandle{}, "Could not paste data from clipboard.",
                            "Paste Error");
}

void CPasteObjectAction::Update()
{
    if (enabledParam == nullptr)
        return;
    System::IClipboard* const clipboard = System::GetSystemClipboard();
    const std::int64_t sequenceNumber = clipboard->GetSequenceNumber();
    // With 41 stored, a tick that reads 41 ends here and one that reads 42 goes on to ask the
    // receiver.
    if (sequenceNumber == lastSequenceNumber)
        return;
    lastSequenceNumber = sequenceNumber;
    const bool wasCaptured = enabledParam->IsCaptured();
    enabledParam->BeginCapture();
    enabledParam->SetValue(receiver.CanReceive(*clipboard) ? 1.0 : 0.0);
    if (!wasCaptured)
        enabledParam->EndCapture();
}

} // namespace Mirren::AppEngine::GUIActions
