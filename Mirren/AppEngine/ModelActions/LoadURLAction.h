// The "LoadURL" model action: a skin's HTTP or HTTPS download of the URL held in a string, into
// model objects (status, headers, body, final URL, progress) and, if asked, a file.
#pragma once

#include "Mirren/AppEngine/CustomAction.h"
#include "Mirren/AppEngine/ModelActions/LoadURLRequest.h"
#include "Mirren/Core/CharString.h"
#include "Mirren/Core/Command.h"
#include "Mirren/Core/EventProvider.h"

#include <cstdint>
#include <memory>
#include <string>

namespace Mirren::Containers
{
class IConstNamedAttributes;
} // namespace Mirren::Containers

namespace Mirren::DataModel
{
template<typename T, typename Info>
class TIConstCaptureObject;
template<typename T, typename Info>
class TICaptureObject;
namespace Objects
{
class IConstAction;
class IConstParamInfo;
class IConstStringInfo;
} // namespace Objects
} // namespace Mirren::DataModel

namespace Mirren::System
{
class CCancellableThreadInvoker;
class CCommandThread;
} // namespace Mirren::System

namespace Mirren::AppEngine::ModelActions
{

// Certificates that HTTPS downloads trust instead of OpenSSL's default store (a PEM file; empty:
// the default store). Set on the model's thread; a run started later uses it. Returns the
// previous one.
std::string SetLoadURLCertificateFile(std::string path);

// Attributes: "url_string_id" (required), "response_body_string_id",
// "response_headers_string_id", "response_status_param_id", "response_url_string_id",
// "response_file_path_id", "cancel_event_id", "progress_param_id", "max_progress_param_id",
// "threaded", "track_undo", "follow_redirects" (true unless "false" or "0") and
// "timeout_seconds" (300).
//
// Threads: everything but the download runs on the model's thread. A threaded run downloads on a
// thread of its own and hands each publication to the model's thread through a cancellable
// invoker; runs are numbered, and a publication of a run that has ended changes nothing. A new
// Execute, Unbind and the cancel event cancel a running download; Execute and Unbind wait for
// its thread. Every Execute of a threaded action is answered by one notification of the end
// event: when its run ends, or at once when it starts none.
class CLoadURLAction final : public CBaseCustomAction, private ILoadURLRequestListener
{
public:
    using CRequestState = CLoadURLRequestState;

    // Reads the element's attributes; urlId is "url_string_id".
    CLoadURLAction(const char* urlId, const Containers::IConstNamedAttributes& attributes);
    CLoadURLAction(const CLoadURLAction&) = delete;
    CLoadURLAction& operator=(const CLoadURLAction&) = delete;
    // Cancels and waits for a download still running.
    ~CLoadURLAction() override;

    // True when the url string was found.
    bool Bind(IAppModelConnect* connector) override;
    // Cancels and waits for a running download, drops its queued publications and ends the
    // captures and the GUI gesture it began.
    void Unbind() override;
    // Null when not threaded.
    [[nodiscard]] Core::IEventProvider* GetEndEvent() override;
    // Starts a run of the url string's text; an empty text starts nothing.
    void Execute() override;

private:
    using ConstString =
        DataModel::TIConstCaptureObject<const char*, DataModel::Objects::IConstStringInfo>;
    using String = DataModel::TICaptureObject<const char*, DataModel::Objects::IConstStringInfo>;
    using Param = DataModel::TICaptureObject<double, DataModel::Objects::IConstParamInfo>;

    // The objects a run captures, in the order they are begun and ended.
    static constexpr int kOutputCount = 6;

    // What one run began, for its end.
    struct CRunRecord
    {
        std::uint64_t number = 0;
        bool isActive = false;
        bool wasCaptured[kOutputCount] = {};
        bool hasGesture = false;
    };

    class CRunCommand;

    // False when no run started, so that no end of a run answers the Execute.
    bool StartRun();
    void InterruptRun();
    // Ends what the run began (captures, end event, GUI gesture); its record is already inactive.
    void FinishRun(const CRunRecord& ended);
    void BeginCaptures(CRunRecord& record);
    [[nodiscard]] bool IsCurrentRun(std::uint64_t number) const noexcept;
    void StopWorker();

    // On the worker's thread when threaded.
    void RunWorker();
    void OnResponse() override;
    void OnUpdate() override;
    void PostRunCommand(void (CLoadURLAction::*member)());

    // On the model's thread.
    void PublishStatus();
    void PublishUpdate();
    void Complete();
    void Cancel();

    Core::CCharString urlId;
    Core::CCharString cancelEventId;
    Core::CCharString bodyId;
    Core::CCharString headersId;
    Core::CCharString statusId;
    Core::CCharString responseUrlId;
    Core::CCharString filePathId;
    Core::CCharString progressId;
    Core::CCharString maxProgressId;
    double timeoutSeconds = 300.0;
    bool followsRedirects = true;
    bool isThreaded = true;
    bool tracksUndo = true;

    ConstString* urlString = nullptr;
    Core::IEventProvider* cancelEvent = nullptr;
    ConstString* filePathString = nullptr;
    String* bodyString = nullptr;
    String* headersString = nullptr;
    String* responseUrlString = nullptr;
    Param* statusParam = nullptr;
    Param* progressParam = nullptr;
    Param* maxProgressParam = nullptr;
    DataModel::Objects::IConstAction* beginGesture = nullptr;
    DataModel::Objects::IConstAction* endGesture = nullptr;

    std::unique_ptr<CRequestState> state;
    // Written on the model's thread only while no worker runs.
    CLoadURLRequest workerRequest;
    std::uint64_t workerRunNumber = 0;

    Core::TCommand<CLoadURLAction> workerCommand{this, &CLoadURLAction::RunWorker};
    std::unique_ptr<System::CCommandThread> workerThread;
    std::unique_ptr<System::CCancellableThreadInvoker> invoker;
    Core::TCommand<CLoadURLAction> cancelListener{this, &CLoadURLAction::Cancel};

    CRunRecord run;
    std::uint64_t runCount = 0;
    bool isStarting = false;
    Core::CEventProvider endEvent;
};

// Registered with every model factory as "LoadURL".
class CLoadURLActionFactory final : public CBaseCustomActionFactory
{
public:
    [[nodiscard]] ICustomActionFactory* Clone() const override;
    // Null, with an error in the factory's log, when "url_string_id" is absent or empty.
    [[nodiscard]] ICustomAction*
    CreateAction(const Containers::IConstNamedAttributes& attributes) override;
};

} // namespace Mirren::AppEngine::ModelActions
