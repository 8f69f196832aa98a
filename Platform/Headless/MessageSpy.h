// A record of the messages that reach window procedures, for tests that check message orders.
#pragma once

#include "Platform/Types.h"

#include <mutex>
#include <vector>

namespace Platform::Headless
{

struct CSpiedMessage
{
    WindowHandle window = kNoWindow;
    MessageId id = 0;
    WParam wParam = 0;
    LParam lParam = 0;
};

// Records, from its construction to its destruction, every message delivered to the procedure
// of one window, or of every window (including windows made while it lives). Messages passed on
// by a procedure to another (subclass chains, the default procedure) are not counted twice. Any
// thread may read it; deliveries on every thread are recorded.
class CMessageSpy
{
public:
    // Every window.
    CMessageSpy();
    explicit CMessageSpy(WindowHandle window);
    CMessageSpy(const CMessageSpy&) = delete;
    CMessageSpy& operator=(const CMessageSpy&) = delete;
    ~CMessageSpy();

    [[nodiscard]] std::vector<CSpiedMessage> GetMessages() const;
    // The ids in delivery order; with a window, only those delivered to it.
    [[nodiscard]] std::vector<MessageId> GetIds() const;
    [[nodiscard]] std::vector<MessageId> GetIds(WindowHandle window) const;
    // The windows in delivery order of the messages with that id.
    [[nodiscard]] std::vector<WindowHandle> GetWindows(MessageId id) const;
    void Clear();

    // Called by the desktop for each delivery.
    void Record(const CSpiedMessage& message);

private:
    const WindowHandle window;
    const bool isForEveryWindow;
    mutable std::mutex mutex;
    // Guarded by mutex.
    std::vector<CSpiedMessage> messages;
};

} // namespace Platform::Headless
