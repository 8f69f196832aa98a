// A thread that runs one command once, for work handed over as an ICommand.
#pragma once

#include "Mirren/Core/Command.h"
#include "Mirren/Core/Ownership.h"
#include "Mirren/System/Thread.h"

namespace Mirren::System
{

// Each Start runs the held command's Execute once on a new thread (a null command: the thread
// just ends). The holder part says whether the command is owned; an owned command is deleted
// with this object, started or not, so an owner whose thread may still run waits for it
// (Wait with kWaitInfinite) before destroying it. Changing the held command while a run is
// going on is not allowed; a change before Start is run by that Start.
class CCommandThread : public CThread, public Core::TOwnership<Core::ICommand>
{
public:
    // When startNow is set, starts at once with priority -1.
    CCommandThread(Core::ICommand* command, bool takeOwnership, bool startNow);

    [[nodiscard]] bool Start(float priority) override;

    ~CCommandThread() override;
};

} // namespace Mirren::System
