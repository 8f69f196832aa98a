// The in-process meeting table: lookup-or-create and release are atomic under one lock.
#include "Mirren/Audio/IO/TCPIO/LocalAppStreamRegistry.h"

#include "Mirren/Audio/IO/TCPIO/AudioMIDIStreamBuffer.h"
#include "Mirren/Core/ScopedLock.h"

namespace Mirren::Audio::IO::TCPIO
{

CLocalAppStreamRegistry& CLocalAppStreamRegistry::GetInstance()
{
    // The language makes this initialisation run once even when several threads arrive together.
    static CLocalAppStreamRegistry registry;
    return registry;
}

CLocalAppStreamRegistry::CLocalAppStreamRegistry() = default;

// Defined here, where the buffer's type is complete: the header only declares it, and destroying
// the map's unique_ptrs needs the full type.
CLocalAppStreamRegistry::~CLocalAppStreamRegistry() = default;

CAudioMIDIStreamBuffer* CLocalAppStreamRegistry::AcquireForSender(int port)
{
    return Acquire(port, Side::Sender);
}

CAudioMIDIStreamBuffer* CLocalAppStreamRegistry::AcquireForReceiver(int port)
{
    return Acquire(port, Side::Receiver);
}

void CLocalAppStreamRegistry::ReleaseSender(CAudioMIDIStreamBuffer* buffer)
{
    Release(buffer, Side::Sender);
}

void CLocalAppStreamRegistry::ReleaseReceiver(CAudioMIDIStreamBuffer* buffer)
{
    Release(buffer, Side::Receiver);
}

// The answer holds only while the lock is held; another thread may add or remove the port right
// after the return.
bool CLocalAppStreamRegistry::HasPort(int port) const
{
    Core::CScopedLock scoped(&lock);
    return buffers.find(port) != buffers.end();
}

// Lookup, creation and the attached mark share one lock hold, so two sides arriving together
// cannot each create a buffer for the port.
CAudioMIDIStreamBuffer* CLocalAppStreamRegistry::Acquire(int port, Side side)
{
    Core::CScopedLock scoped(&lock);
    auto found = buffers.find(port);
    if (found == buffers.end())
    {
        // A fresh buffer has one side only, so it is not marked connected here; the second side's
        // Acquire does that.
        auto buffer = std::make_unique<CAudioMIDIStreamBuffer>(port);
        (side == Side::Sender ? buffer->isSenderAttached : buffer->isReceiverAttached) = true;
        return buffers.emplace(port, std::move(buffer)).first->second.get();
    }
    CAudioMIDIStreamBuffer& buffer = *found->second;
    bool& isAttached = side == Side::Sender ? buffer.isSenderAttached : buffer.isReceiverAttached;
    // This side is already taken: null leaves the present holder's mark and the connected state as
    // they were.
    if (isAttached)
        return nullptr;
    isAttached = true;
    buffer.SetConnected(side == Side::Sender ? buffer.isReceiverAttached : buffer.isSenderAttached);
    return &buffer;
}

// Undoes one side's Acquire. The port is read from the buffer before the map is consulted, so a
// pointer kept after the last release must not be passed in again.
void CLocalAppStreamRegistry::Release(CAudioMIDIStreamBuffer* buffer, Side side)
{
    if (buffer == nullptr)
        return;
    Core::CScopedLock scoped(&lock);
    const auto found = buffers.find(buffer->GetPort());
    // A pointer that is not this port's buffer is not ours to touch, let alone delete.
    if (found == buffers.end() || found->second.get() != buffer)
        return;
    bool& isAttached = side == Side::Sender ? buffer->isSenderAttached : buffer->isReceiverAttached;
    // A side that is not attached has nothing to give back; going on could delete the buffer or
    // disconnect it under the other side.
    if (!isAttached)
        return;
    isAttached = false;
    const bool isOtherAttached =
        side == Side::Sender ? buffer->isReceiverAttached : buffer->isSenderAttached;
    if (!isOtherAttached)
    {
        // Erasing destroys the buffer, and isAttached refers into it, so nothing may touch either
        // afterwards. Still under the lock, a concurrent Acquire finds no entry and creates a new
        // buffer.
        buffers.erase(found);
        return;
    }
    // The other side keeps using the buffer, so only the leaving side's name is reset: the
    // sender's is the client name, the receiver's the server name.
    if (side == Side::Sender)
        buffer->SetClientName(CAudioMIDIStreamBuffer::kNotConnected);
    else
        buffer->SetServerName(CAudioMIDIStreamBuffer::kNotConnected);
    buffer->SetConnected(false);
}

} // namespace Mirren::Audio::IO::TCPIO
