// What every replaced function of the watch shares: its export, and the forwarding of a call to
// the next definition after the call has been recorded.
#pragma once

#include "tools/rt-watch/NextSymbol.h"
#include "tools/rt-watch/Recorder.h"

// The replaced functions are the library's only exports besides its C entry points.
#define RTWATCH_EXPORT extern "C" __attribute__((visibility("default")))
#define RTWATCH_EXPORT_CXX __attribute__((visibility("default")))

namespace Corvex::RTWatch
{

// RT: records call as a violation of kind when the thread is watched, then calls the next
// definition of name. The call itself runs guarded: what it does inside (a stream's buffer, the
// next operator new's malloc) is part of the one violation already recorded.
template<typename TFunction, typename... TArguments>
auto Forward(EKind kind, const char* call, std::atomic<TFunction>& slot, const char* name,
             TArguments... arguments)
{
    RecordIfWatched(kind, call);
    CGuard guard;
    return Next(slot, name)(arguments...);
}

} // namespace Corvex::RTWatch
