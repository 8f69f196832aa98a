// The LoadURL action on the model's side: its attributes and binding, the start and end of each
// run with the captures and GUI gesture around it, and the publications of what the worker
// received.
#include "Mirren/AppEngine/ModelActions/LoadURLAction.h"

#include "Mirren/AppEngine/AppModelConnect.h"
#include "Mirren/AppEngine/EngineObjects.h"
#include "Mirren/AppEngine/ModelActions/LoadURLAddress.h"
#include "Mirren/AppEngine/ModelActions/LoadURLResponseFile.h"
#include "Mirren/AppEngine/SkinModelFactoryHooks.h"
#include "Mirren/Containers/NamedAttributes.h"
#include "Mirren/Core/MessageLog.h"
#include "Mirren/DataModel/Action.h"
#include "Mirren/DataModel/CaptureObject.h"
#include "Mirren/System/CancellableThreadInvoker.h"
#include "Mirren/System/CommandThread.h"
#include "Mirren/System/ModuleFolders.h"

#include <openssl/crypto.h>
#include <utf8.h>

#include <algorithm>
#include <iterator>

namespace Mirren::AppEngine::ModelActions
{
namespace LoadURLActionFile
{

ICustomActionFactory* MakeLoadURLFactory()
{
    return new CLoadURLActionFactory();
}

// Registers the maker function rather than an instance, so each caller gets a new factory.
const CModelActionRegistration kRegistration("LoadURL", &MakeLoadURLFactory);

// A function-local static is built on first use, whatever the order of static initialization.
// There is one path for the whole process and no lock around its contents, so it is read and
// written on the model's thread only.
std::string& CertificateFile()
{
    static std::string path;
    return path;
}

// A missing attribute becomes an empty id, which Bind takes as "not asked for": the object pointer
// then stays null.
Core::CCharString ReadId(const Containers::IConstNamedAttributes& attributes, const char* name)
{
    const char* const value = attributes.GetValue(name);
    return Core::CCharString(value != nullptr ? value : "");
}

// Invalid UTF-8 sequences become U+FFFD; a string takes the text up to its first NUL.
std::string RepairedText(const std::string& bytes)
{
    // Valid text is returned unchanged. Otherwise each bad sequence is replaced: the bytes 'a',
    // 0xFF, 'b' become 'a', U+FFFD, 'b'.
    if (utf8::is_valid(bytes.begin(), bytes.end()))
        return bytes;
    std::string text;
    utf8::replace_invalid(bytes.begin(), bytes.end(), std::back_inserter(text));
    return text;
}

std::string DataFolder()
{
    char* folder = nullptr;
    // The path comes back in an array that this function must release with delete[]. A null answer
    // gives an empty path.
    System::GetModuleDataFolderPath(&folder);
    std::string path(folder != nullptr ? folder : "");
    delete[] folder;
    return path;
}

} // namespace LoadURLActionFile

std::string SetLoadURLCertificateFile(std::string path)
{
    // StartRun copies the path into each request, so a change does not touch a download already
    // under way.
    return std::exchange(LoadURLActionFile::CertificateFile(), std::move(path));
}

// A publication or completion of one run, posted from the worker and owned by the invoker; it
// does nothing once that run has ended.
class CLoadURLAction::CRunCommand final : public Core::ICommand
{
public:
    // Keeps a plain reference to the action, so the action must outlive the queued command; Unbind
    // resets the invoker for that reason.
    CRunCommand(CLoadURLAction& action, std::uint64_t runNumber, void (CLoadURLAction::*member)())
        : action(action), runNumber(runNumber), member(member)
    {
    }

    void Execute() override
    {
        // Tested when the command runs, not when it is posted. If an update of run 3 is still
        // queued when Execute starts run 4, the numbers differ and the update is dropped.
        if (action.IsCurrentRun(runNumber))
            (action.*member)();
    }

private:
    CLoadURLAction& action;
    const std::uint64_t runNumber;
    void (CLoadURLAction::*const member)();
};

// The ids are only stored here; Bind looks the objects up. The flags are true unless their
// attribute is explicitly false. workerThread receives the address of workerCommand, which must
// therefore stay declared before it in the class.
CLoadURLAction::CLoadURLAction(const char* urlId,
                               const Containers::IConstNamedAttributes& attributes)
    : urlId(urlId), cancelEventId(LoadURLActionFile::ReadId(attributes, "cancel_event_id")),
      bodyId(LoadURLActionFile::ReadId(attributes, "response_body_string_id")),
      headersId(LoadURLActionFile::ReadId(attributes, "response_headers_string_id")),
      statusId(LoadURLActionFile::ReadId(attributes, "response_status_param_id")),
      responseUrlId(LoadURLActionFile::ReadId(attributes, "response_url_string_id")),
      filePathId(LoadURLActionFile::ReadId(attributes, "response_file_path_id")),
      progressId(LoadURLActionFile::ReadId(attributes, "progress_param_id")),
      maxProgressId(LoadURLActionFile::ReadId(attributes, "max_progress_param_id")),
      timeoutSeconds(attributes.GetFloatValue("timeout_seconds", 300.0f)),
      followsRedirects(!attributes.IsFalse("follow_redirects")),
      isThreaded(!attributes.IsFalse("threaded")), tracksUndo(!attributes.IsFalse("track_undo")),
      state(std::make_unique<CRequestState>()),
      workerThread(std::make_unique<System::CCommandThread>(&workerCommand, false, false))
{
}

CLoadURLAction::~CLoadURLAction()
{
    // The worker uses this object's members, so its thread must have ended before they are
    // destroyed.
    StopWorker();
}

// Only the url string is essential. Any other object that is not found leaves its pointer null,
// and the run then skips that output.
bool CLoadURLAction::Bind(IAppModelConnect* connector)
{
    Core::IMessageLog* const log = GetLog();
    if (tracksUndo)
    {
        beginGesture = Runtime::QueryInterface<DataModel::Objects::IConstAction>(
            connector->GetObject(kGuiBeginCaptureId));
        endGesture = Runtime::QueryInterface<DataModel::Objects::IConstAction>(
            connector->GetObject(kGuiEndCaptureId));
    }
    // Without an invoker a threaded action has no way to reach the model's thread; StartRun then
    // refuses to start a download.
    if (isThreaded && connector->GetThreadInvoker() != nullptr)
        invoker =
            std::make_unique<System::CCancellableThreadInvoker>(connector->GetThreadInvoker());
    // Takes the member pointer by reference, so the result is stored directly, and deduces the
    // type to look for from it. An empty id leaves the pointer null without a lookup.
    const auto find = [&](const Core::CCharString& id, auto*& object, const char* kind)
    {
        using Object = std::remove_pointer_t<std::remove_reference_t<decltype(object)>>;
        if (!id.IsEmpty())
            object = FindConnectedObject<Object>(*connector, id.c_str(), log, kind);
    };
    find(urlId, urlString, "string");
    find(bodyId, bodyString, "string");
    find(headersId, headersString, "string");
    find(responseUrlId, responseUrlString, "string");
    find(statusId, statusParam, "param");
    find(cancelEventId, cancelEvent, "event");
    find(filePathId, filePathString, "string");
    find(progressId, progressParam, "param");
    find(maxProgressId, maxProgressParam, "param");
    if (cancelEvent != nullptr)
        cancelEvent->AddListener(cancelListener);
    return urlString != nullptr;
}

void CLoadURLAction::Unbind()
{
    // The worker posts through the invoker, so it has to be finished before the invoker is closed
    // and destroyed below.
    StopWorker();
    if (invoker != nullptr)
        invoker->SetAccepting(false);
    // An Execute from the listeners of the captures ended below starts nothing any more.
    urlString = nullptr;
    if (run.isActive)
    {
        // The run's completion is dropped with the invoker: what it began ends here.
        const CRunRecord ended = run;
        run.isActive = false;
        FinishRun(ended);
    }
    // Cancels every publication still queued without running it.
    invoker.reset();
    // Cleared only now, because FinishRun above still needs the outputs and the gesture to end
    // what the run began.
    filePathString = nullptr;
    bodyString = nullptr;
    headersString = nullptr;
    responseUrlString = nullptr;
    statusParam = nullptr;
    progressParam = nullptr;
    maxProgressParam = nullptr;
    beginGesture = nullptr;
    endGesture = nullptr;
    if (cancelEvent != nullptr)
        cancelEvent->RemoveListener(cancelListener);
    cancelEvent = nullptr;
}

// Without a thread the run is over when Execute returns, so there is no later end to announce.
Core::IEventProvider* CLoadURLAction::GetEndEvent()
{
    return isThreaded ? &endEvent : nullptr;
}

void CLoadURLAction::Execute()
{
    // A run that is not threaded is still inside an Execute further up this thread's stack (its
    // publications reached here): a nested run would reset the state under it.
    const bool isNested = isStarting || (run.isActive && !isThreaded);
    // A threaded run still in progress is stopped, waited for and finished, with its own end
    // event, before the new one starts.
    if (!isNested && run.isActive)
        InterruptRun();
    // Example: an Execute with an empty url during run 1 notifies twice, once from InterruptRun
    // for run 1 and once here for itself, which matches the two Executes.
    if (isNested || !StartRun())
    {
        // The action wrapper counts one end per Execute.
        if (isThreaded)
            endEvent.Notify();
    }
}

// True means that FinishRun has notified or will notify the end event for this run; false leaves
// that to Execute.
bool CLoadURLAction::StartRun()
{
    if (urlString == nullptr)
        return false;
    const char* const text = urlString->GetValue();
    if (text == nullptr || *text == '\0')
        return false;
    // Covers the gesture and the captures below, whose listeners may call Execute. The member run
    // is not set yet, so this flag is what marks such a call as nested.
    isStarting = true;
    CRunRecord next;
    next.number = ++runCount;
    next.isActive = true;
    // The gesture is begun before the captures, and FinishRun ends it after them, so it encloses
    // all of the run's changes.
    if (beginGesture != nullptr)
    {
        beginGesture->Execute();
        next.hasGesture = true;
    }
    BeginCaptures(next);
    CLoadURLRequest request;
    request.url = PrefixLoadURL(text);
    CLoadURLAddress address;
    // A threaded action also needs its invoker, since its results could not be published
    // otherwise.
    const bool isUsable =
        DecomposeLoadURL(request.url, address) && (!isThreaded || invoker != nullptr);
    isStarting = false;
    if (!isUsable)
    {
        next.isActive = false;
        // workerRunNumber still names an earlier run: with 4 there and 5 in next, FinishRun ends
        // the captures and the gesture but leaves the end event to Execute.
        FinishRun(next);
        return false;
    }
    const char* const filePath = filePathString != nullptr ? filePathString->GetValue() : nullptr;
    if (filePath != nullptr && *filePath != '\0')
        (void)ResolveLoadURLFilePath(filePath, LoadURLActionFile::DataFolder(), request.filePath);
    request.certificateFile = LoadURLActionFile::CertificateFile();
    request.timeoutSeconds = timeoutSeconds;
    request.followsRedirects = followsRedirects;
    // The body, the headers and the progress are requested only when there is an object to receive
    // them.
    request.keepsBody = bodyString != nullptr;
    request.keepsHeaders = headersString != nullptr;
    request.reportsProgress = progressParam != nullptr || maxProgressParam != nullptr;
    // A finished run's thread may still be ending after it posted its completion.
    workerThread->Wait(System::kWaitInfinite);
    // No worker runs after the wait above, so the state and the request can be written here
    // without a lock.
    state->Reset(request.url);
    state->isRunning.store(true);
    workerRequest = std::move(request);
    workerRunNumber = next.number;
    run = next;
    if (!isThreaded)
    {
        // The whole download happens inside this call, and Complete has run by the time it
        // returns.
        RunWorker();
        return true;
    }
    if (!workerThread->Start(-1.0f))
    {
        // The run ends at once, its end event included.
        state->isRunning.store(false);
        run.isActive = false;
        FinishRun(next);
    }
    // Also true after a failed thread start: next.number equals workerRunNumber by then, so
    // FinishRun has already sent the end event.
    return true;
}

void CLoadURLAction::InterruptRun()
{
    StopWorker();
    // Its queued publications find the run ended and do nothing; what it began ends here.
    const CRunRecord ended = run;
    // Cleared before FinishRun, which calls listeners: one that calls Execute must not find this
    // run active, or its captures would be ended twice.
    run.isActive = false;
    FinishRun(ended);
}

void CLoadURLAction::FinishRun(const CRunRecord& ended)
{
    // Must list the outputs in the same order as BeginCaptures, because wasCaptured is matched to
    // them by index.
    Core::ICapture* const outputs[kOutputCount] = {
        bodyString, responseUrlString, headersString, statusParam, progressParam, maxProgressParam};
    for (int i = 0; i < kOutputCount; ++i)
    {
        // A capture that was already open when the run began belongs to someone else and stays
        // open.
        if (!ended.wasCaptured[i] && outputs[i] != nullptr)
            outputs[i]->EndCapture();
    }
    // A run that never started (no usable URL) has no end of its own: Execute answers for it.
    if (isThreaded && ended.number == workerRunNumber)
        endEvent.Notify();
    if (ended.hasGesture && endGesture != nullptr)
        endGesture->Execute();
}

void CLoadURLAction::BeginCaptures(CRunRecord& record)
{
    Core::ICapture* const outputs[kOutputCount] = {
        bodyString, responseUrlString, headersString, statusParam, progressParam, maxProgressParam};
    for (int i = 0; i < kOutputCount; ++i)
    {
        // A null output is recorded as captured, so both this loop and the one in FinishRun pass
        // over it.
        record.wasCaptured[i] = outputs[i] == nullptr || outputs[i]->IsCaptured();
        if (!record.wasCaptured[i])
            outputs[i]->BeginCapture();
    }
}

bool CLoadURLAction::IsCurrentRun(std::uint64_t number) const noexcept
{
    // Both tests are needed: after run 4 ends, run.number stays 4 until another run starts, and
    // only isActive tells that it is over.
    return run.isActive && run.number == number;
}

void CLoadURLAction::StopWorker()
{
    // Clearing the flag asks the download to stop, and the wait lasts until its thread has ended.
    // This blocks the model's thread, so the worker must not wait for that thread in turn; it only
    // posts to it.
    state->isRunning.store(false);
    workerThread->Wait(System::kWaitInfinite);
}

void CLoadURLAction::RunWorker()
{
    // Returns when the download is over; OnResponse and OnUpdate are called from within it.
    PerformLoadURLRequest(workerRequest, *state, *this);
    if (!isThreaded)
    {
        Complete();
        return;
    }
    PostRunCommand(&CLoadURLAction::Complete);
    // OpenSSL keeps state per thread; this thread ends here.
    OPENSSL_thread_stop();
}

void CLoadURLAction::OnResponse()
{
    if (isThreaded)
        PostRunCommand(&CLoadURLAction::PublishStatus);
    else
        PublishStatus();
}

void CLoadURLAction::OnUpdate()
{
    if (!isThreaded)
    {
        PublishUpdate();
        return;
    }
    {
        // Allows one queued update at a time. If ten chunks arrive before the model's thread gets
        // to it, one command is posted, and it reads the newest state when it runs.
        const std::lock_guard<std::mutex> guard(state->lock);
        if (!state->mayPost)
            return;
        state->mayPost = false;
    }
    PostRunCommand(&CLoadURLAction::PublishUpdate);
}

void CLoadURLAction::PostRunCommand(void (CLoadURLAction::*member)())
{
    // Uses workerRunNumber, which does not change while the worker runs; run belongs to the
    // model's thread and must not be read here.
    auto* const command = new CRunCommand(*this, workerRunNumber, member);
    // A refused command was not taken over by the invoker, so it is deleted here.
    if (!invoker->Post(command, true))
        delete command;
}

void CLoadURLAction::PublishStatus()
{
    // Read before anything is written: a listener of the first write may start the next run.
    const std::uint64_t number = run.number;
    const double status = state->status.load();
    std::string headers;
    {
        // Copies under the lock and writes to the model after releasing it. A listener may call
        // Execute, which waits for the worker, and the worker takes this same lock.
        const std::lock_guard<std::mutex> guard(state->lock);
        headers = state->headers;
    }
    if (statusParam != nullptr)
        statusParam->SetValue(status);
    // The listener of the status may have ended this run; its headers must then not overwrite
    // those of the next one.
    if (headersString != nullptr && IsCurrentRun(number))
        headersString->SetValue(headers.c_str());
}

void CLoadURLAction::PublishUpdate()
{
    const std::uint64_t number = run.number;
    std::string body;
    double current = 0.0;
    double total = 0.0;
    {
        const std::lock_guard<std::mutex> guard(state->lock);
        // Reopened under the same lock as the copy below, so data that arrives after the copy can
        // post an update of its own and is not missed.
        state->mayPost = true;
        if (bodyString != nullptr)
            body = state->body;
        current = static_cast<double>(state->current);
        total = static_cast<double>(state->total);
    }
    // The repair works on a copy, so the received bytes in the state stay as they came.
    if (bodyString != nullptr)
        bodyString->SetValue(LoadURLActionFile::RepairedText(body).c_str());
    // The maximum is written before the progress and is at least as large: 5000 received of an
    // unknown total 0 gives 5000, of a total of 10000 gives 10000.
    if (maxProgressParam != nullptr && IsCurrentRun(number))
        maxProgressParam->SetValue(std::max(total, current));
    if (progressParam != nullptr && IsCurrentRun(number))
        progressParam->SetValue(current);
}

void CLoadURLAction::Complete()
{
    const std::uint64_t number = run.number;
    // A run that got no response still publishes its status and progress, so the outputs do not
    // keep an earlier run's values.
    if (state->status.load() == kLoadURLNoResponse)
    {
        PublishStatus();
        if (IsCurrentRun(number))
            PublishUpdate();
        // A listener has ended this run, and whoever ended it has already called FinishRun; going
        // on would finish it a second time.
        if (!IsCurrentRun(number))
            return;
    }
    state->isRunning.store(false);
    std::string responseUrl;
    {
        const std::lock_guard<std::mutex> guard(state->lock);
        responseUrl = state->responseUrl;
    }
    // The record is copied and the run closed before the last write, so updates of this run that
    // are still queued do nothing.
    const CRunRecord ended = run;
    run.isActive = false;
    // Written while the run's captures are still open; FinishRun closes them next.
    if (responseUrlString != nullptr)
        responseUrlString->SetValue(responseUrl.c_str());
    FinishRun(ended);
}

// Only clears the flag and does not wait: the download stops by itself, and the run then ends
// through Complete with its usual end event.
void CLoadURLAction::Cancel()
{
    if (cancelEvent != nullptr)
        state->isRunning.store(false);
}

ICustomActionFactory* CLoadURLActionFactory::Clone() const
{
    // The class declares no data of its own, so a new factory serves as the copy.
    return new CLoadURLActionFactory();
}

ICustomAction*
CLoadURLActionFactory::CreateAction(const Containers::IConstNamedAttributes& attributes)
{
    const char* const urlId = attributes.GetValue("url_string_id");
    // Rejected here because the constructor of CLoadURLAction takes the id without checking it.
    if (urlId == nullptr || *urlId == '\0')
    {
        if (Core::IMessageLog* const log = GetLog())
            log->Log(Core::kMessageTypeError,
                     "cannot create LoadURL action: url_string_id attribute is empty.",
                     Core::kMessageLevelEssential);
        return nullptr;
    }
    return new CLoadURLAction(urlId, attributes);
}

} // namespace Mirren::AppEngine::ModelActions
