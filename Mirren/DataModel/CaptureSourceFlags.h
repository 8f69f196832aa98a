// The flags a model value raises for its timer proxy on another thread: a value change and its
// capture state, stored by listeners on the value's events.
#pragma once

#include <atomic>

namespace Mirren::Core
{
class ICommand;
class IEventProvider;
} // namespace Mirren::Core

namespace Mirren::DataModel::Detail
{

// Three listeners on the source's events store a flag each, on whatever thread the source
// notifies, without lock, allocation or posting; the proxy's thread reads and clears them.
//
// Threads: Connect, Disconnect and the destructor run on the proxy's thread; the source's event
// providers must accept registrations while another thread notifies (CMTEventProvider does).
// The events must outlive the connection.
class CCaptureSourceFlags
{
public:
    CCaptureSourceFlags() = default;
    CCaptureSourceFlags(const CCaptureSourceFlags&) = delete;
    CCaptureSourceFlags& operator=(const CCaptureSourceFlags&) = delete;
    // Disconnects.
    ~CCaptureSourceFlags();

    // Takes isCaptured as the capture state last reported, then registers the listeners on
    // begin-capture, end-capture and value-changed, in that order. Once; the caller holds the
    // source's lock, when it has one, from its read of the capture state to here.
    void Connect(Core::IEventProvider& beginCapture, Core::IEventProvider& endCapture,
                 Core::IEventProvider& valueChanged, bool isCaptured);
    // Removes the listeners, destroying them: no source event reaches the flags afterwards.
    // Does nothing when not connected.
    void Disconnect();

    // Whether a value change was reported since the last take or clear.
    [[nodiscard]] bool IsValueChangePending() const noexcept { return isValueChangePending.load(); }
    // The same, clearing the report.
    [[nodiscard]] bool TakeValueChange() noexcept { return isValueChangePending.exchange(false); }
    void ClearValueChange() noexcept { isValueChangePending.store(false); }
    // The capture state the source last reported.
    [[nodiscard]] bool IsCaptureReported() const noexcept { return isCaptureReported.load(); }

private:
    // Source thread.
    void OnValueChanged() noexcept { isValueChangePending.store(true); }
    void OnBeginCapture() noexcept { isCaptureReported.store(true); }
    void OnEndCapture() noexcept { isCaptureReported.store(false); }

    // A new listener running member, registered on event.
    [[nodiscard]] Core::ICommand* AddListener(Core::IEventProvider& event,
                                              void (CCaptureSourceFlags::*member)());

    std::atomic<bool> isValueChangePending{false};
    std::atomic<bool> isCaptureReported{false};
    Core::IEventProvider* beginCaptureEvent = nullptr;
    Core::IEventProvider* endCaptureEvent = nullptr;
    Core::IEventProvider* valueChangedEvent = nullptr;
    Core::ICommand* beginCaptureListener = nullptr;
    Core::ICommand* endCaptureListener = nullptr;
    Core::ICommand* valueChangedListener = nullptr;
};

} // namespace Mirren::DataModel::Detail
