// The source flags of a timer proxy: listeners that only store, registered and removed together.
#include "Mirren/DataModel/CaptureSourceFlags.h"

#include "Mirren/Core/Command.h"
#include "Mirren/Core/EventProvider.h"

#include <cassert>

namespace Mirren::DataModel::Detail
{

// Carries a source's events to a polling thread as atomic flags. Connect keeps each event pointer
// beside the listener it allocates, because Disconnect needs both to remove the listener and
// destroy it. A non-null valueChangedEvent marks the connected state, so Disconnect may run
// repeatedly, and the destructor relies on that.
CCaptureSourceFlags::~CCaptureSourceFlags()
{
    Disconnect();
}

void CCaptureSourceFlags::Connect(Core::IEventProvider& beginCapture,
                                  Core::IEventProvider& endCapture,
                                  Core::IEventProvider& valueChanged, bool isCaptured)
{
    // A second Connect would overwrite the pointers and leave the first three listeners registered
    // with no way to remove them.
    assert(valueChangedEvent == nullptr);
    // Stored before the listeners exist, so that a begin or end reported during registration is
    // not overwritten by this older state.
    isCaptureReported.store(isCaptured);
    beginCaptureEvent = &beginCapture;
    endCaptureEvent = &endCapture;
    valueChangedEvent = &valueChanged;
    beginCaptureListener = AddListener(beginCapture, &CCaptureSourceFlags::OnBeginCapture);
    endCaptureListener = AddListener(endCapture, &CCaptureSourceFlags::OnEndCapture);
    valueChangedListener = AddListener(valueChanged, &CCaptureSourceFlags::OnValueChanged);
}

void CCaptureSourceFlags::Disconnect()
{
    if (valueChangedEvent == nullptr)
        return;
    beginCaptureEvent->RemoveListener(beginCaptureListener, true);
    endCaptureEvent->RemoveListener(endCaptureListener, true);
    valueChangedEvent->RemoveListener(valueChangedListener, true);
    beginCaptureEvent = nullptr;
    endCaptureEvent = nullptr;
    valueChangedEvent = nullptr;
}

Core::ICommand* CCaptureSourceFlags::AddListener(Core::IEventProvider& event,
                                                 void (CCaptureSourceFlags::*member)())
{
    auto* const listener = new Core::TCommand<CCaptureSourceFlags>(this, member);
    event.AddListener(listener);
    return listener;
}

} // namespace Mirren::DataModel::Detail
