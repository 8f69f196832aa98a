// How far a network filter's route has come, as a number a display can show without reading its
// status text.
#pragma once

namespace Mirren::Audio::DSP::Filters
{

enum class RouteState : int
{
    // Switched off.
    Off = 0,
    // On and trying: connecting, waiting for the peer, or the peer busy.
    Trying = 1,
    // The peer is there: its nickname is shown.
    Connected = 2,
    // On, but the route cannot come about until the user mends something: the host name does not
    // resolve, there is no host name, or the port is held elsewhere.
    Fault = 3,
};

} // namespace Mirren::Audio::DSP::Filters
