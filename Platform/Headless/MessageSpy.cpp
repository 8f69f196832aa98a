// Message spies, fed by the headless backend.
#include "Platform/Headless/MessageSpy.h"

#include "Platform/Headless/HeadlessBackend.h"

namespace Platform::Headless
{

// Records the messages the backend delivers, for a test to query later. Construction registers the
// spy and destruction removes it; the backend keeps its plain address in between, so the object
// must stay where it was built. Record filters by window and appends under the spy's own mutex,
// and the queries work on a copy.
CMessageSpy::CMessageSpy() : window(kNoWindow), isForEveryWindow(true)
{
    CHeadlessBackend::Get().AddSpy(this);
}

CMessageSpy::CMessageSpy(WindowHandle window) : window(window), isForEveryWindow(false)
{
    CHeadlessBackend::Get().AddSpy(this);
}

CMessageSpy::~CMessageSpy()
{
    CHeadlessBackend::Get().RemoveSpy(this);
}

void CMessageSpy::Record(const CSpiedMessage& message)
{
    if (!isForEveryWindow && message.window != window)
        return;
    const std::lock_guard lock(mutex);
    messages.push_back(message);
}

std::vector<CSpiedMessage> CMessageSpy::GetMessages() const
{
    const std::lock_guard lock(mutex);
    return messages;
}

std::vector<MessageId> CMessageSpy::GetIds() const
{
    std::vector<MessageId> ids;
    // The lock is held only while GetMessages copies, so recording can go on during the loop.
    for (const CSpiedMessage& message : GetMessages())
        ids.push_back(message.id);
    return ids;
}

std::vector<MessageId> CMessageSpy::GetIds(WindowHandle of) const
{
    std::vector<MessageId> ids;
    for (const CSpiedMessage& message : GetMessages())
        if (message.window == of)
            ids.push_back(message.id);
    return ids;
}

std::vector<WindowHandle> CMessageSpy::GetWindows(MessageId id) const
{
    std::vector<WindowHandle> windows;
    // A window appears once for each matching message, in order of delivery.
    for (const CSpiedMessage& message : GetMessages())
        if (message.id == id)
            windows.push_back(message.window);
    return windows;
}

void CMessageSpy::Clear()
{
    const std::lock_guard lock(mutex);
    messages.clear();
}

} // namespace Platform::Headless
