// The wake-up as an eventfd counter: any write makes it readable until a read drains it.
#include "Platform/Sockets/WakeEvent.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cstdint>

namespace Platform::Sockets
{

CWakeEvent::CWakeEvent()
    : descriptor(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK))
{
}

CWakeEvent::~CWakeEvent()
{
    if (descriptor >= 0)
        close(descriptor);
}

void CWakeEvent::Raise() noexcept
{
    if (descriptor < 0)
        return;
    const uint64_t one = 1;
    // A full counter already reads as raised, so a failed write loses nothing.
    [[maybe_unused]] const ssize_t written = write(descriptor, &one, sizeof(one));
}

void CWakeEvent::Clear() noexcept
{
    if (descriptor < 0)
        return;
    uint64_t value = 0;
    [[maybe_unused]] const ssize_t got = read(descriptor, &value, sizeof(value));
}

bool CWakeEvent::IsRaised() const noexcept
{
    if (descriptor < 0)
        return false;
    pollfd entry{descriptor, POLLIN, 0};
    return poll(&entry, 1, 0) > 0 && (entry.revents & POLLIN) != 0;
}

} // namespace Platform::Sockets
