// What the adapter registry asks of an object that wraps a native window it did not create.
#pragma once

namespace Mirren::GUI
{

// GUI thread, or the thread that unloads the library.
class IObjectAdapter
{
public:
    // Ends the adapter's hold on its window: the window gets its former procedure back and keeps
    // living; the adapter's pending commands are dropped unrun.
    virtual void Detach() = 0;
    virtual ~IObjectAdapter() {}
};

} // namespace Mirren::GUI
