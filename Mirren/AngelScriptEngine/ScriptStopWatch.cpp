// The stop-watch module: scripts measure wall-clock time in milliseconds on the framework's
// performance-counter watch.
#include "Mirren/AngelScriptEngine/ScriptModules.h"

#include "Mirren/AngelScriptEngine/ASRegistration.h"
#include "Mirren/System/PreciseCPUWatch.h"

#include <angelscript.h>
#include <angelscript/aswrappedcall.h>

#include <atomic>
#include <new>

namespace Mirren::AngelScriptEngine
{
namespace
{

// Counted atomically: a handle can reach a script thread inside an any.
class CScriptStopWatch
{
public:
    // Relaxed order is enough here: the caller already holds a reference, so the object cannot go
    // away during the increment.
    void AddRef() { refCount.fetch_add(1, std::memory_order_relaxed); }
    void Release()
    {
        // fetch_sub returns the count before the decrement, so 1 means this was the last
        // reference. The acquire-release order makes other threads' earlier use of the watch
        // complete before the delete.
        if (refCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
            delete this;
    }
    void Start() { watch.Start(); }
    // A stop without a run keeps the stop count (the framework's watch would read it again).
    void Stop()
    {
        if (watch.IsRunning())
            watch.Stop();
    }
    double GetElapsedMs() const
    {
        const int64_t counts = watch.GetElapsedCounts();
        // Scaling to milliseconds comes before the division, which is done in double to keep
        // fractions: 25,000 counts at 10,000,000 counts per second give 2.5.
        return static_cast<double>(counts * 1000) / static_cast<double>(watch.GetFrequency());
    }

private:
    // Starts at 1 for the handle that CreateStopWatch returns, so the factory must not call AddRef
    // as well.
    std::atomic<int32_t> refCount{1};
    System::CPreciseCPUWatch watch;
};

void CreateStopWatch(asIScriptGeneric* call)
{
    auto* watch = new (std::nothrow) CScriptStopWatch;
    if (watch == nullptr)
    {
        // The exception ends the running script; the null watch is still set as the return value
        // below.
        if (asIScriptContext* context = asGetActiveContext())
            context->SetException("out of memory");
    }
    call->SetReturnAddress(watch);
}

} // namespace

bool RegisterStopWatchModule(asIScriptEngine* engine, bool isGeneric)
{
    CASRegistration r(engine, isGeneric);
    // The type comes first because the behaviours and methods below are registered on it by name.
    r.Check(engine->RegisterObjectType("StopWatch", 0, asOBJ_REF), "StopWatch");
    r.Check(engine->RegisterObjectBehaviour("StopWatch", asBEHAVE_FACTORY, "StopWatch@ f()",
                                            asFUNCTION(CreateStopWatch), asCALL_GENERIC),
            "StopWatch@ f()");
    // Function pointer and convention must change together, since a WRAP_MFN wrapper takes an
    // asIScriptGeneric and a plain method does not.
    const asECallConvTypes convention = isGeneric ? asCALL_GENERIC : asCALL_THISCALL;
    r.Check(engine->RegisterObjectBehaviour("StopWatch", asBEHAVE_ADDREF, "void f()",
                                            isGeneric ? WRAP_MFN(CScriptStopWatch, AddRef)
                                                      : asMETHOD(CScriptStopWatch, AddRef),
                                            convention),
            "StopWatch ADDREF");
    r.Check(engine->RegisterObjectBehaviour("StopWatch", asBEHAVE_RELEASE, "void f()",
                                            isGeneric ? WRAP_MFN(CScriptStopWatch, Release)
                                                      : asMETHOD(CScriptStopWatch, Release),
                                            convention),
            "StopWatch RELEASE");
    // The get_ prefix with the property keyword lets scripts read elapsed like a field; with no
    // set_ counterpart it is read-only.
    const CASFunction kMethods[] = {
        {"double get_elapsed() const property", asMETHOD(CScriptStopWatch, GetElapsedMs),
         WRAP_MFN(CScriptStopWatch, GetElapsedMs)},
        {"void Start()", asMETHOD(CScriptStopWatch, Start), WRAP_MFN(CScriptStopWatch, Start)},
        {"void Stop()", asMETHOD(CScriptStopWatch, Stop), WRAP_MFN(CScriptStopWatch, Stop)},
    };
    r.RegisterMethods("StopWatch", kMethods, asCALL_THISCALL);
    return r.IsOk();
}

} // namespace Mirren::AngelScriptEngine
