// How a format's parameter values learn whether they may call the host now or must leave the
// call to the format's main-thread timer, and whether a change is one the host should record.
#pragma once

namespace Mirren::Audio::Plugin
{

// Implemented by a format adapter's processor; any thread may call both.
class IThreadUpdateNotifier
{
public:
    // Whether the caller runs on the thread that may call the host (true when there is no
    // such thread to defer to).
    [[nodiscard]] virtual bool IsMainThread() const = 0;
    // Something is owed to the host: the adapter's timer delivers it on the main thread.
    virtual void SetUpdatePending() = 0;
    // Whether the plug-in is replacing its values as a whole (a state, a preset, a program, its
    // initial values): a value that changes then is no edit of the user's, and the host is told
    // once, afterwards, to read every value again.
    [[nodiscard]] virtual bool IsReplacingValues() const = 0;
    virtual ~IThreadUpdateNotifier() {}
};

} // namespace Mirren::Audio::Plugin
