// A send filter and a receive filter of one process paired on a port, in process or over TCP on
// loopback, driven one host block at a time as the mixer's chain drives them.
#pragma once

#include "tests/Mirren/Audio/IO/TCPIO/NetworkClientFilterTestSupport.h"
#include "tests/Mirren/Audio/IO/TCPIO/NetworkServerFilterTestSupport.h"

namespace Mirren::Audio::IO::TCPIO::Testing
{

// The sender is "alice", the receiver "bob"; scope 0 (Application) or 1 (Local Machine).
class CLocalPair
{
public:
    static constexpr int kBlock = 256;

    explicit CLocalPair(int port, int scope = 0) : port(port)
    {
        receiver.Initialize(kBlock);
        receiver.driver.SetParam(kScopeParam, scope);
        receiver.driver.SetParam(kPortParam, port);
        receiver.driver.SetParam(kReceiveParam, 1.0);
        sender.Initialize(kBlock);
        sender.driver.SetParam(kSendScopeParam, scope);
        sender.driver.SetParam(kSendPortParam, port);
        sender.driver.SetParam(kSendParam, 1.0);
        SetString(sender.driver, kNicknameString, "alice");
        SetString(receiver.driver, 0, "bob");
    }

    // One host block: the sender first, then the receiver, as in the mixer's chain.
    void Block()
    {
        sender.Process(kBlock);
        receiver.driver.Process(kBlock);
    }

    // Whether the receiver's last block is the sender's last block, sample for sample.
    [[nodiscard]] bool IsLastBlockPassed()
    {
        for (int channel = 0; channel < 2; ++channel)
            for (int sample = 0; sample < kBlock; ++sample)
                if (receiver.driver.Output(channel, sample) !=
                    CSendBench::Signal(channel, sender.position - kBlock + sample))
                    return false;
        return true;
    }

    // Whether each side shows the other's name.
    [[nodiscard]] bool AreBothSidesShown()
    {
        return sender.SendingTo() == "bob" && receiver.ReceivingFrom() == "alice";
    }

    const int port;
    CReceiveBench receiver{false};
    CSendBench sender;
};

} // namespace Mirren::Audio::IO::TCPIO::Testing
