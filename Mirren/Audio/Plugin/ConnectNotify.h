// How the plug-in GUI tells the plug-in whether it is attached: work done only for display (the
// CPU meter) runs only while it is.
#pragma once

namespace Mirren::Audio::Plugin
{

class IConnectNotify
{
public:
    // Any thread; the audio thread reads the flag at block boundaries.
    virtual void SetConnected(bool isConnected) = 0;
    virtual ~IConnectNotify() {}
};

} // namespace Mirren::Audio::Plugin
