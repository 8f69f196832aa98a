// Where a send filter and a receive filter of one process meet in the in-process scope: one
// stream buffer per port, shared by at most one sender and one receiver.
#pragma once

#include "Mirren/System/CriticalSection.h"

#include <map>
#include <memory>

namespace Mirren::Audio::IO::TCPIO
{

class CAudioMIDIStreamBuffer;

// Whichever side comes first creates the port's buffer; the other finds it; the last side to
// release it deletes it. A buffer handed out stays valid until its holder releases it. Every
// operation takes the registry's lock, so any thread may call any of them.
class CLocalAppStreamRegistry
{
public:
    // The process's registry, created at first use and destroyed at exit.
    [[nodiscard]] static CLocalAppStreamRegistry& GetInstance();

    CLocalAppStreamRegistry();
    CLocalAppStreamRegistry(const CLocalAppStreamRegistry&) = delete;
    CLocalAppStreamRegistry& operator=(const CLocalAppStreamRegistry&) = delete;
    ~CLocalAppStreamRegistry();

    // The port's buffer for its sender, created when the port has none (no channels until the
    // receiver configures it). Null when the port already has a sender. The buffer shows as
    // connected when a receiver holds it.
    [[nodiscard]] CAudioMIDIStreamBuffer* AcquireForSender(int port);
    // The same for the receiver.
    [[nodiscard]] CAudioMIDIStreamBuffer* AcquireForReceiver(int port);
    // Gives the sender's hold back: with the receiver still there, the buffer shows the client
    // name "[NOT CONNECTED]" and is not connected; otherwise it is deleted. Null, a buffer this
    // registry does not hold, or one its sender does not hold does nothing.
    void ReleaseSender(CAudioMIDIStreamBuffer* buffer);
    // The same for the receiver, with the server name.
    void ReleaseReceiver(CAudioMIDIStreamBuffer* buffer);

    // Whether the port has a buffer.
    [[nodiscard]] bool HasPort(int port) const;

private:
    enum class Side
    {
        Sender,
        Receiver,
    };

    [[nodiscard]] CAudioMIDIStreamBuffer* Acquire(int port, Side side);
    void Release(CAudioMIDIStreamBuffer* buffer, Side side);

    mutable System::CCriticalSection lock;
    std::map<int, std::unique_ptr<CAudioMIDIStreamBuffer>> buffers;
};

} // namespace Mirren::Audio::IO::TCPIO
