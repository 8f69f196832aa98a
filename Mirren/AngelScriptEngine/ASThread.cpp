// The thread module: a script runs one of its functions on a native thread of its own and
// exchanges "any" messages with it. Script threads run without a time limit and end when their
// engine is cleared.
#include "Mirren/AngelScriptEngine/ScriptModules.h"

#include "Mirren/AngelScriptEngine/ASRegistration.h"
#include "Mirren/AngelScriptEngine/NativeGuard.h"
#include "Mirren/AngelScriptEngine/RunTimeLimit.h"

#include <angelscript.h>
#include <angelscript/aswrappedcall.h>
#include <angelscript/scriptany.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <set>
#include <system_error>
#include <thread>

namespace Mirren::AngelScriptEngine
{
namespace
{

using Clock = std::chrono::steady_clock;

// The context user data under which a thread function finds its thread object.
constexpr asPWORD kThreadUserData = 550;
// The engine user data holding the engine's live thread objects.
constexpr asPWORD kRegistryUserData = 1551;
// The longest single sleep of ReceiveForever; a message or a stop ends it sooner.
constexpr auto kForeverWakePeriod = std::chrono::seconds(10);
// While the engine is cleared, an abort request is repeated at this period until the thread
// function has returned (a request made just before its run began is dropped by the library).
constexpr auto kStopRepeatPeriod = std::chrono::milliseconds(20);
// Raised as a script exception by RunningThread when a messaging function of the Thread namespace
// is called from a context that no thread object is running.
constexpr const char* kMainThreadMessage = "Cannot call global thread messaging in the main thread";

class ASThread;

// The live thread objects of one engine, so that clearing the engine can stop their threads.
struct CThreadRegistry
{
    // Guards threads. StopScriptThreads takes it before the lock of a thread object, so it must
    // not be requested while such a lock is held.
    std::mutex lock;
    // Plain pointers that hold no reference: the constructor of ASThread adds an object, and
    // Destroy removes it before freeing it.
    std::set<ASThread*> threads;
};

// Null until RegisterScriptThread has run on this engine.
CThreadRegistry* RegistryOf(asIScriptEngine* engine)
{
    return static_cast<CThreadRegistry*>(engine->GetUserData(kRegistryUserData));
}

// Installed as the engine's cleanup callback for this user data, so the registry lives until the
// engine itself is destroyed.
void DeleteRegistry(asIScriptEngine* engine)
{
    delete RegistryOf(engine);
}

// The script type Thread: one script function, the native thread that runs it and a queue for each
// direction. The owner's send fills inbox, which the thread function reads with Thread::Receive;
// Thread::Send fills outbox, which the owner reads with receive. It is reference counted and known
// to the garbage collector, and a run holds a reference of its own. Its lock guards the context,
// the function, the native thread and the two state flags, while each queue has a lock of its own.
class ASThread
{
public:
    // Messages in order; each handle in the queue holds one reference. A wait ends early once the
    // queue is stopped (its engine is being cleared).
    class MessageQueue
    {
    public:
        void Send(CScriptAny* message)
        {
            if (message == nullptr)
                return;
            // Taken before the message becomes visible, since a receiver may pop and release it at
            // once. The sender keeps its own reference.
            message->AddRef();
            {
                std::lock_guard<std::mutex> guard(lock);
                messages.push_back(message);
            }
            arrived.notify_one();
        }

        // The oldest message (its reference passes to the caller), waiting at most timeoutMs
        // (negative: without limit); null when none came.
        CScriptAny* Receive(int64_t timeoutMs)
        {
            std::unique_lock<std::mutex> guard(lock);
            // Stopping makes the wait return but discards nothing: messages still queued are
            // handed out first, then null.
            const auto isReady = [this] { return !messages.empty() || isStopped; };
            if (timeoutMs < 0)
                arrived.wait(guard, isReady);
            else
                arrived.wait_until(guard, Clock::now() + std::chrono::milliseconds(timeoutMs),
                                   isReady);
            return TakeFirst();
        }

        // Waits in rounds of kForeverWakePeriod until a message comes (or the queue is stopped).
        CScriptAny* ReceiveForever(int64_t boundMs)
        {
            // Used only when boundMs is 0 or more; a negative bound waits without end.
            const auto end = Clock::now() + std::chrono::milliseconds(boundMs);
            std::unique_lock<std::mutex> guard(lock);
            while (messages.empty() && !isStopped)
            {
                // Each round sleeps up to 10 s but not past the end. With a bound of 25000 and no
                // message, the rounds end at 10, 20 and 25 s, and then null is returned.
                auto until = Clock::now() + kForeverWakePeriod;
                if (boundMs >= 0)
                {
                    if (Clock::now() >= end)
                        break;
                    until = std::min(until, end);
                }
                arrived.wait_until(guard, until);
            }
            return TakeFirst();
        }

        // The flag is set under the lock so that a waiter about to sleep cannot miss it. It is
        // never reset, so later waits on this queue return at once.
        void Stop()
        {
            {
                std::lock_guard<std::mutex> guard(lock);
                isStopped = true;
            }
            arrived.notify_all();
        }

        // Reports each queued message to the garbage collector, as the queue's references may be
        // part of a cycle.
        void EnumReferences(asIScriptEngine* engine)
        {
            std::lock_guard<std::mutex> guard(lock);
            for (CScriptAny* message : messages)
                engine->GCEnumCallback(message);
        }

        void Clear()
        {
            // The messages are moved out first and released without the lock, because a last
            // release can destroy script objects, and what runs then may come back to this queue.
            std::deque<CScriptAny*> released;
            {
                std::lock_guard<std::mutex> guard(lock);
                released.swap(messages);
            }
            for (CScriptAny* message : released)
                message->Release();
        }

    private:
        // The caller must hold the lock. The queue's reference passes on with the pointer.
        CScriptAny* TakeFirst()
        {
            if (messages.empty())
                return nullptr;
            CScriptAny* first = messages.front();
            messages.pop_front();
            return first;
        }

        std::mutex lock;
        std::condition_variable arrived;
        std::deque<CScriptAny*> messages;
        bool isStopped = false;
    };

    // Takes over the reference to function, and the count starts at 1 for the creator. The
    // registry must exist already, which RegisterScriptThread sees to.
    ASThread(asIScriptEngine* engine, asIScriptFunction* function)
        : engine(engine), function(function)
    {
        CThreadRegistry* registry = RegistryOf(engine);
        std::lock_guard<std::mutex> guard(registry->lock);
        registry->threads.insert(this);
    }

    // Clearing the flag tells the garbage collector that the object was touched since it was
    // marked, so it is not taken for garbage in that pass.
    void AddRef()
    {
        isGcFlagged.store(false, std::memory_order_relaxed);
        refCount.fetch_add(1, std::memory_order_relaxed);
    }

    void Release()
    {
        isGcFlagged.store(false, std::memory_order_relaxed);
        // The release that finds a count of 1 drops the last reference. The acquire and release
        // order makes the other threads' earlier writes visible before the object is destroyed.
        if (refCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
            Destroy();
    }

    void SetGcFlag() { isGcFlagged.store(true, std::memory_order_relaxed); }
    bool GetGcFlag() const { return isGcFlagged.load(std::memory_order_relaxed); }
    int GetRefCount() const { return refCount.load(std::memory_order_relaxed); }

    // The reference held by a run is not reported, so a running object counts more references than
    // the collector can explain and is kept alive.
    void EnumReferences(asIScriptEngine* gcEngine)
    {
        inbox.EnumReferences(gcEngine);
        outbox.EnumReferences(gcEngine);
        std::lock_guard<std::mutex> guard(lock);
        if (engine != nullptr)
            gcEngine->GCEnumCallback(engine);
        if (context != nullptr)
            gcEngine->GCEnumCallback(context);
        if (function != nullptr)
            gcEngine->GCEnumCallback(function);
    }

    // Called by the garbage collector to break a cycle and again by Destroy. The pointers are set
    // to null afterwards, so the second call releases nothing twice; without a function, a later
    // Run is refused.
    void ReleaseReferences(asIScriptEngine*)
    {
        inbox.Clear();
        outbox.Clear();
        std::lock_guard<std::mutex> guard(lock);
        if (function != nullptr)
            function->Release();
        if (context != nullptr && engine != nullptr)
            engine->ReturnContext(context);
        function = nullptr;
        context = nullptr;
    }

    // Starts the native thread, or answers false when there is no function, a run is still going
    // on or the engine is being cleared. A thread function that calls run on its own object gets
    // false too.
    bool Run()
    {
        std::thread finished;
        {
            std::lock_guard<std::mutex> guard(lock);
            if (function == nullptr || isRunning || isStopping)
                return false;
            // An earlier run nobody waited for has ended: its thread is joined before the new
            // one is kept.
            finished = std::move(thread);
            // Set before the lock is given up for the join below, so a second caller cannot start
            // another run in between.
            isRunning = true;
            isGcFlagged.store(false, std::memory_order_relaxed);
            // This reference belongs to the run: Body drops it at its end, or the failure path
            // below does when no thread could be started.
            AddRef();
        }
        if (finished.joinable())
            finished.join();
        {
            std::lock_guard<std::mutex> guard(lock);
            try
            {
                // The lock is held while the thread starts, and Body begins by taking it, so the
                // run cannot end before the member has its handle.
                thread = std::thread([this] { Body(); });
                return true;
            }
            catch (const std::system_error&)
            {
                // No thread could be started: the run ends before it began.
                isRunning = false;
            }
        }
        // Wakes whoever waits in Wait or Stop for isRunning to become false.
        ended.notify_all();
        Release();
        return false;
    }

    bool IsRunning()
    {
        std::lock_guard<std::mutex> guard(lock);
        return isRunning;
    }

    // Answers 1 when the run has ended and was joined, 0 when the time ran out first, and -1 when
    // there is no thread to join: none was started, or an earlier call already joined it. After a
    // 1, a second wait therefore gives -1 until the next run.
    int Wait(int64_t timeoutMs)
    {
        const int64_t boundMs = CRunTimeLimit::BoundWaitMs(timeoutMs);
        std::unique_lock<std::mutex> guard(lock);
        if (!thread.joinable())
            return -1;
        if (boundMs < 0)
            ended.wait(guard, [this] { return !isRunning; });
        else
            ended.wait_until(guard, Clock::now() + std::chrono::milliseconds(boundMs),
                             [this] { return !isRunning; });
        if (isRunning)
            return 0;
        // Of two waiters, the first to get here joins; the other finds no thread.
        if (!thread.joinable())
            return -1;
        // Body gives up the lock when it has cleared isRunning, so the join under the lock waits
        // only for its last steps.
        thread.join();
        return 1;
    }

    MessageQueue inbox;
    MessageQueue outbox;

    // Stops a run for the engine's clearing and takes the thread out to be joined.
    std::thread Stop()
    {
        // The queues come first, because an abort cannot wake a thread function that sleeps inside
        // a native wait.
        inbox.Stop();
        outbox.Stop();
        std::unique_lock<std::mutex> guard(lock);
        // Stays set, so Run refuses every later start.
        isStopping = true;
        while (isRunning)
        {
            if (context != nullptr)
                context->Abort();
            // Gives up the lock while waiting; Body needs it to record the end of the run.
            ended.wait_for(guard, kStopRepeatPeriod);
        }
        return std::move(thread);
    }

private:
    ~ASThread() = default;

    // Runs once, on whichever thread drops the last reference. The destructor is private, so
    // objects can only end this way.
    void Destroy()
    {
        {
            CThreadRegistry* registry = engine != nullptr ? RegistryOf(engine) : nullptr;
            if (registry != nullptr)
            {
                std::lock_guard<std::mutex> guard(registry->lock);
                // Leaves the registry before anything is torn down, so that clearing the engine
                // cannot find a half-destroyed object.
                registry->threads.erase(this);
            }
        }
        // Comes before engine is set to null, since returning a context needs the engine.
        ReleaseReferences(nullptr);
        {
            std::lock_guard<std::mutex> guard(lock);
            engine = nullptr;
        }
        // The last reference may go on the thread itself, which cannot join itself.
        if (thread.joinable())
        {
            if (thread.get_id() == std::this_thread::get_id())
                thread.detach();
            else
                thread.join();
        }
        delete this;
    }

    // The whole life of the native thread: borrow a context, execute the function, give the
    // context back, report the end and drop the run's reference.
    void Body()
    {
        std::unique_lock<std::mutex> guard(lock);
        if (function != nullptr && context == nullptr && engine != nullptr)
            context = engine->RequestContext();
        if (context != nullptr && context->Prepare(function) >= 0)
        {
            // Lets the messaging functions, called from inside the run, find this object through
            // the active context.
            context->SetUserData(this, kThreadUserData);
            // Execution goes on without the lock, so that other threads can ask IsRunning, wait,
            // or abort the context meanwhile.
            guard.unlock();
            // Calls the context directly and not through CRunTimeLimit, so the run has no time
            // limit.
            context->Execute();
            guard.lock();
            // Contexts go back to the engine for reuse; with this pointer left in place, a later
            // borrower would be taken for this thread.
            context->SetUserData(nullptr, kThreadUserData);
        }
        else if (function != nullptr && engine != nullptr && context == nullptr)
        {
            engine->WriteMessage("", 0, 0, asMSGTYPE_ERROR,
                                 "Failed to start thread: no available context");
        }
        if (context != nullptr)
        {
            engine->ReturnContext(context);
            context = nullptr;
        }
        // Cleared before the run's reference is dropped: if that was the last one, Destroy waits
        // for the registry lock, which StopScriptThreads holds until isRunning is false.
        isRunning = false;
        ended.notify_all();
        // The object may go with the run's reference: unlock first.
        guard.unlock();
        // No member may be used after this call. The library's data for this thread is freed last,
        // when no more script code runs on it.
        Release();
        asThreadCleanup();
    }

    asIScriptEngine* engine;
    asIScriptContext* context = nullptr;
    asIScriptFunction* function;
    std::thread thread;
    std::mutex lock;
    bool isRunning = false;
    bool isStopping = false;
    std::condition_variable ended;
    std::atomic<int32_t> refCount{1};
    std::atomic<bool> isGcFlagged{false};
};

// Makes the object only; the script starts it with run. The script passes a reference to function,
// which goes to the new object or is released here when there is none.
ASThread* CreateThread(asIScriptFunction* function)
{
    asIScriptContext* caller = asGetActiveContext();
    asIScriptEngine* engine = caller != nullptr ? caller->GetEngine() : nullptr;
    if (engine == nullptr)
    {
        if (function != nullptr)
            function->Release();
        return nullptr;
    }
    ASThread* thread = CallGuarded<ASThread*>(nullptr, [&] {
        return new ASThread(engine, function);
    });
    if (thread == nullptr)
    {
        if (function != nullptr)
            function->Release();
        return nullptr;
    }
    // The collector examines only objects it was told of, so without this call a cycle through a
    // Thread would never be freed.
    engine->NotifyGarbageCollectorOfNewObject(thread, engine->GetTypeInfoByName("Thread"));
    return thread;
}

// The thread object running the active context, or null with the script exception raised.
ASThread* RunningThread()
{
    // Without an active context there is nothing to raise an exception on, so the answer is just
    // null.
    asIScriptContext* context = asGetActiveContext();
    auto* thread =
        context != nullptr ? static_cast<ASThread*>(context->GetUserData(kThreadUserData))
                           : nullptr;
    if (thread == nullptr && context != nullptr)
        context->SetException(kMainThreadMessage);
    return thread;
}

// The script's view from outside the thread: send writes to inbox and receive reads outbox, the
// reverse of the Global functions below.
void Send(CScriptAny* message, ASThread& self)
{
    CallGuarded(0, [&] {
        self.inbox.Send(message);
        return 0;
    });
}

CScriptAny* Receive(int64_t timeoutMs, ASThread& self)
{
    // The message is kept and returned even when the time limit is found to be spent, so its
    // reference is not lost here.
    CScriptAny* const message = self.outbox.Receive(CRunTimeLimit::BoundWaitMs(timeoutMs));
    CRunTimeLimit::StopIfSpent();
    return message;
}

CScriptAny* ReceiveForever(ASThread& self)
{
    CScriptAny* const message = self.outbox.ReceiveForever(CRunTimeLimit::BoundWaitMs(-1));
    CRunTimeLimit::StopIfSpent();
    return message;
}

bool Run(ASThread& self)
{
    return self.Run();
}

bool IsRunning(ASThread& self)
{
    return self.IsRunning();
}

int Wait(int64_t timeoutMs, ASThread& self)
{
    const int result = self.Wait(timeoutMs);
    CRunTimeLimit::StopIfSpent();
    return result;
}

void GlobalSend(CScriptAny* message)
{
    ASThread* thread = RunningThread();
    if (thread == nullptr)
        return;
    CallGuarded(0, [&] {
        thread->outbox.Send(message);
        return 0;
    });
}

// Waits for the timeout as given, without BoundWaitMs or StopIfSpent, because script threads run
// without a time limit.
CScriptAny* GlobalReceive(int64_t timeoutMs)
{
    ASThread* thread = RunningThread();
    return thread != nullptr ? thread->inbox.Receive(timeoutMs) : nullptr;
}

CScriptAny* GlobalReceiveForever()
{
    ASThread* thread = RunningThread();
    return thread != nullptr ? thread->inbox.ReceiveForever(-1) : nullptr;
}

} // namespace

// The type "any" must be registered before this, since the declarations below name it.
bool RegisterScriptThread(asIScriptEngine* engine, bool isGeneric)
{
    CASRegistration r(engine, isGeneric);
    // Made once per engine; a second registry would replace the first and lose track of the
    // threads listed there.
    if (RegistryOf(engine) == nullptr)
    {
        engine->SetUserData(new CThreadRegistry, kRegistryUserData);
        engine->SetEngineUserDataCleanupCallback(DeleteRegistry, kRegistryUserData);
    }
    // Comes before CreateThread, whose declaration uses this function type.
    r.Check(engine->RegisterFuncdef("void ThreadFunction()"), "void ThreadFunction()");
    r.Check(engine->RegisterObjectType("Thread", 0, asOBJ_REF | asOBJ_GC), "Thread");
    const asECallConvTypes method = isGeneric ? asCALL_GENERIC : asCALL_THISCALL;
    const struct
    {
        asEBehaviours behaviour;
        const char* declaration;
        asSFuncPtr native;
        asSFuncPtr generic;
    } kBehaviours[] = {
        {asBEHAVE_ADDREF, "void f()", asMETHOD(ASThread, AddRef),
         WRAP_MFN(ASThread, AddRef)},
        {asBEHAVE_RELEASE, "void f()", asMETHOD(ASThread, Release),
         WRAP_MFN(ASThread, Release)},
        {asBEHAVE_SETGCFLAG, "void f()", asMETHOD(ASThread, SetGcFlag),
         WRAP_MFN(ASThread, SetGcFlag)},
        {asBEHAVE_GETGCFLAG, "bool f()", asMETHOD(ASThread, GetGcFlag),
         WRAP_MFN(ASThread, GetGcFlag)},
        {asBEHAVE_GETREFCOUNT, "int f()", asMETHOD(ASThread, GetRefCount),
         WRAP_MFN(ASThread, GetRefCount)},
        {asBEHAVE_ENUMREFS, "void f(int&in)", asMETHOD(ASThread, EnumReferences),
         WRAP_MFN(ASThread, EnumReferences)},
        {asBEHAVE_RELEASEREFS, "void f(int&in)", asMETHOD(ASThread, ReleaseReferences),
         WRAP_MFN(ASThread, ReleaseReferences)},
    };
    for (const auto& b : kBehaviours)
    {
        r.Check(engine->RegisterObjectBehaviour("Thread", b.behaviour, b.declaration,
                                                isGeneric ? b.generic : b.native, method),
                b.declaration);
    }
    const CASFunction kMethods[] = {
        {"bool run()", asFUNCTION(Run), WRAP_OBJ_LAST(Run)},
        {"bool isRunning()", asFUNCTION(IsRunning), WRAP_OBJ_LAST(IsRunning)},
        {"void send(any &in)", asFUNCTION(Send), WRAP_OBJ_LAST(Send)},
        {"any@ receiveForever()", asFUNCTION(ReceiveForever), WRAP_OBJ_LAST(ReceiveForever)},
        {"any@ receive(int64 timeout=-1)", asFUNCTION(Receive), WRAP_OBJ_LAST(Receive)},
        {"int wait(int64 timeout=-1)", asFUNCTION(Wait), WRAP_OBJ_LAST(Wait)},
    };
    // The bound functions are free functions that take the object as their last parameter, which
    // this convention expresses.
    r.RegisterMethods("Thread", kMethods, asCALL_CDECL_OBJLAST);
    r.Check(engine->SetDefaultNamespace("Thread"), "namespace Thread");
    const CASFunction kGlobals[] = {
        {"any@ Receive(int64 timeout=-1)", asFUNCTION(GlobalReceive), WRAP_FN(GlobalReceive)},
        {"any@ ReceiveForever()", asFUNCTION(GlobalReceiveForever), WRAP_FN(GlobalReceiveForever)},
        {"void Send(any& in)", asFUNCTION(GlobalSend), WRAP_FN(GlobalSend)},
        {"Thread@ CreateThread(ThreadFunction @func)", asFUNCTION(CreateThread),
         WRAP_FN(CreateThread)},
    };
    r.RegisterGlobalFunctions(kGlobals);
    // The default namespace is a setting of the engine; left at "Thread", it would also apply to
    // whatever is registered next.
    r.Check(engine->SetDefaultNamespace(""), "global namespace");
    return r.IsOk();
}

// True only while Body has its pointer set on the context, which is around the execution of the
// thread function.
bool IsScriptThreadContext(const asIScriptContext* context)
{
    return context != nullptr && context->GetUserData(kThreadUserData) != nullptr;
}

// Asks each thread object to stop, waits until its run has ended, and then joins the native
// threads. Does nothing on an engine without the thread module.
void StopScriptThreads(asIScriptEngine* engine)
{
    CThreadRegistry* registry = RegistryOf(engine);
    if (registry == nullptr)
        return;
    std::vector<std::thread> stopped;
    {
        // An object whose last reference is going waits here before it is freed.
        std::lock_guard<std::mutex> guard(registry->lock);
        for (ASThread* thread : registry->threads)
            stopped.push_back(thread->Stop());
    }
    // Joined after the registry lock is released, because a thread on its way out may drop the
    // last reference to its object, and Destroy needs that lock.
    for (std::thread& thread : stopped)
    {
        if (thread.joinable())
            thread.join();
    }
}

} // namespace Mirren::AngelScriptEngine
