// The module's registry of the window classes it registered, so that they are unregistered when
// the module is unloaded.
#pragma once

#include <memory>

namespace Platform
{
struct CWindowClass;
}

namespace Mirren::GUI
{

// One per module, made on first use and destroyed with the module's statics (dlclose or process
// exit), which unregisters every class it recorded. Any thread: the record is guarded by a lock.
class CWin32WindowClassManager
{
public:
    [[nodiscard]] static CWin32WindowClassManager& Get();

    CWin32WindowClassManager(const CWin32WindowClassManager&) = delete;
    CWin32WindowClassManager& operator=(const CWin32WindowClassManager&) = delete;
    ~CWin32WindowClassManager();

    // Registers the class with the window system and records its name and module. False,
    // recording nothing, when the window system refuses it (a class of that name and module
    // exists already): callers register at every creation and ignore the refusal.
    bool RegisterWindowClass(const Platform::CWindowClass& windowClass);
    // Unregisters every recorded class and forgets them.
    void UnregisterAll();
    // Whether a class of that name is recorded.
    [[nodiscard]] bool IsRecorded(const char* name) const;
    [[nodiscard]] int GetRecordedCount() const;

private:
    CWin32WindowClassManager();

    struct CState;
    std::unique_ptr<CState> state;
};

} // namespace Mirren::GUI
