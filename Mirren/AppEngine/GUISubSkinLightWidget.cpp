// The sub-skin widget: its construction, its sources and the reload requests that change them.
// The loads themselves are in GUISubSkinLoading.cpp, which calls nothing of this file. GUI
// thread only.
#include "Mirren/AppEngine/GUISubSkinLightWidget.h"

#include "Mirren/AppEngine/ModelState.h"
#include "Mirren/AppEngine/SkinModel.h"
#include "Mirren/AppEngine/SkinModelFactory.h"
#include "Mirren/AppEngine/SkinParserContext.h"
#include "Mirren/Graphics/2DEmptyGraphics.h"
#include "Mirren/System/ThreadInvoker.h"

#include <cstring>

namespace Mirren::AppEngine
{

namespace
{

// Keeps a sub-skin's source and decides when a change of it is loaded: at once, through the
// sub-skin's command invoker, or once loading is enabled. RequestReload makes that choice.
// MakeRequest pairs a reload with a copy of its state, and PostRequest queues it and posts a
// command that comes back through ExecuteReloadRequest, which calls DoLoad. While loading is
// disabled, one request waits in pendingRequest until SetLoadEnabled or OnPostOpen takes it up. A
// posted command and its request share a link, which the destructor cuts before it clears the
// queue.
ISkinModel* ParentModelOfSubSkin(ISkinUI* parent)
{
    return parent != nullptr ? parent->GetSkinModel() : nullptr;
}

} // namespace

// What a posted reload reaches its widget through; the widget clears it when it goes, so that a
// command still waiting in an invoker does nothing when it runs.
struct CGUISubSkinLightWidget::CReloadLink
{
    CGUISubSkinLightWidget* widget = nullptr;
    // Borrowed from the queue entry that holds this link. The destructor clears widget before it
    // frees the entries, so this pointer is not followed once its request is gone.
    ReloadRequest* request = nullptr;
};

class CGUISubSkinLightWidget::CReloadCommand final : public Core::ICommand
{
public:
    explicit CReloadCommand(std::shared_ptr<CReloadLink> link) : link(std::move(link)) {}
    void Execute() override
    {
        if (link->widget != nullptr)
            link->widget->ExecuteReloadRequest(link->request);
    }

private:
    // Shared with the request, because the command may stay in an invoker after both the request
    // and the widget are destroyed.
    std::shared_ptr<CReloadLink> link;
};

// messageLog is declared before skinData in the class, so the log exists when its address is
// passed here and is destroyed after the skin data. Without an enclosing model, the timers,
// invoker and property context are passed as null.
CGUISubSkinLightWidget::CGUISubSkinLightWidget(ISkinUI* parent,
                                               GUI::IResourcesManager* resources,
                                               const CHandlerState& builderState,
                                               CSkinParserContext* readerSnapshot)
    : mouseTarget(&CLightWidget::GetMouseHandler()), parent(parent), resources(resources),
      builderState(builderState), readerSnapshot(readerSnapshot),
      skinData(ParentModelOfSubSkin(parent) != nullptr
                   ? ParentModelOfSubSkin(parent)->GetTimerProvider()
                   : nullptr,
               ParentModelOfSubSkin(parent) != nullptr
                   ? ParentModelOfSubSkin(parent)->GetThreadInvoker()
                   : nullptr,
               parent,
               ParentModelOfSubSkin(parent) != nullptr
                   ? ParentModelOfSubSkin(parent)->GetPropertyInitFactory()
                   : nullptr,
               &messageLog)
{
    if (parent != nullptr)
    {
        skinData.SetZoom(parent->GetZoom());
        skinData.SetDefaultScale(parent->GetDefaultScale());
    }
    if (ISkinModel* const parentModel = ParentModelOfSubSkin(parent))
        parentModel->GetEnabledChangedEvent().AddListener(parentModelFollower);
    // Replace returns the graphics held before, which the widget owns and must delete. Empty
    // graphics are put in before ConnectGraphics, so the wrapper has something behind it from the
    // start.
    delete graphicsWrapper.Replace(new Graphics::C2DEmptyGraphics(true, true));
    ConnectGraphics();
}

CGUISubSkinLightWidget::~CGUISubSkinLightWidget()
{
    // Must come before the queue is cleared: commands still in an invoker hold these links and
    // test widget before they touch the request.
    for (const auto& request : reloadQueue)
        request->link->widget = nullptr;
    reloadQueue.clear();
    pendingRequest.reset();
    if (ISkinModel* const parentModel = ParentModelOfSubSkin(parent))
        parentModel->GetEnabledChangedEvent().RemoveListener(parentModelFollower);
    // Gone with the widget: nobody is told.
    isLoaded = false;
    // With isLoaded already false, the SetLoaded(false) in this call returns before it notifies.
    // The call also installs fresh empty graphics, which the last line of the destructor deletes.
    UnloadSubSkin();
    DisconnectGraphics();
    delete graphicsWrapper.Replace(nullptr);
}

const char* CGUISubSkinLightWidget::GetAuthor() const
{
    return information.author.c_str();
}

const char* CGUISubSkinLightWidget::GetComment() const
{
    return information.comment.c_str();
}

const char* CGUISubSkinLightWidget::GetName() const
{
    return information.name.c_str();
}

const char* CGUISubSkinLightWidget::GetLanguageVersion() const
{
    return information.languageVersion.c_str();
}

const char* CGUISubSkinLightWidget::GetEngineVersion() const
{
    return information.engineVersion.c_str();
}

// Takes ownership of graphics: the next replacement deletes them. Null is accepted and leaves the
// wrapper without graphics to size.
void CGUISubSkinLightWidget::SetBackgroundGraphics(Graphics::I2DGraphics* graphics)
{
    const Core::C2DSize size = GetSize();
    delete graphicsWrapper.Replace(graphics);
    if (graphics != nullptr)
        graphics->SetSize(size);
}

const char* CGUISubSkinLightWidget::GetSourceFile() const
{
    return sourceIndex == 0 ? sources[0].c_str() : nullptr;
}

const char* CGUISubSkinLightWidget::GetInlineSource() const
{
    return sourceIndex == 1 ? sources[1].c_str() : nullptr;
}

void CGUISubSkinLightWidget::SetSourceFile(const char* path)
{
    RequestReload(path, 0, nullptr);
}

void CGUISubSkinLightWidget::SetInlineSource(const char* markup)
{
    RequestReload(markup, 1, nullptr);
}

void CGUISubSkinLightWidget::InitSource(const char* text, ESubSkinSourceKind kind)
{
    sourceIndex = kind == ESubSkinSourceKind::kInline ? 1 : 0;
    sources[sourceIndex] = text != nullptr ? text : "";
}

void CGUISubSkinLightWidget::CopyActionFactories(const CSkinModelFactory& source)
{
    actionFactories.CopyFrom(source.GetApplicationRegistry());
}

void CGUISubSkinLightWidget::SetRootPath(const char* path)
{
    rootPath = NormalSubSkinPath(path);
}

// Files match by normal form, so "skins/./a.xml" equals "skins/b/../a.xml"; markup must match
// character for character. The same text under the other index is a different source. text must
// not be null.
bool CGUISubSkinLightWidget::IsSameSource(const char* text, std::int32_t index) const
{
    if (index != sourceIndex)
        return false;
    if (index == 0)
        return NormalSubSkinPath(text) == NormalSubSkinPath(sources[0].c_str());
    return std::strcmp(text, sources[1].c_str()) == 0;
}

// Tells whether a load may run right away: a sub-skin that is alive, or whose model is enabled, is
// reloaded through the invoker instead.
bool CGUISubSkinLightWidget::IsIdle() const
{
    return !skinData.IsAlive() && !skinData.GetSkinModel()->IsEnabled();
}

std::unique_ptr<CGUISubSkinLightWidget::ReloadRequest>
CGUISubSkinLightWidget::MakeRequest(const CModelState* state)
{
    auto request = std::make_unique<ReloadRequest>();
    // The state is copied because the request may run long after the caller's object is gone.
    if (state != nullptr)
        request->state = std::make_unique<CModelState>(*state);
    request->link = std::make_shared<CReloadLink>();
    request->link->widget = this;
    // The address stays valid when the request moves between pendingRequest, the queue and locals,
    // since moving the unique_ptr does not move the object.
    request->link->request = request.get();
    return request;
}

bool CGUISubSkinLightWidget::PostRequest(std::unique_ptr<ReloadRequest>& request)
{
    // Queued before posting, so that the entry is already there for ExecuteReloadRequest to find
    // and erase whenever the command runs.
    reloadQueue.push_back(std::move(request));
    auto command = std::make_unique<CReloadCommand>(reloadQueue.back()->link);
    System::IThreadInvoker* const invoker = skinData.GetCommandInvoker();
    // The invoker takes over the command when Post returns true, hence the release. After a
    // refusal the command is deleted here and the request goes back to the caller.
    if (invoker != nullptr && invoker->Post(command.get(), true))
    {
        (void)command.release();
        return true;
    }
    request = std::move(reloadQueue.back());
    reloadQueue.pop_back();
    return false;
}

void CGUISubSkinLightWidget::RequestReload(const char* text, std::int32_t index,
                                           const CModelState* state)
{
    const char* const newText = text != nullptr ? text : "";
    const std::int32_t newIndex = index == 1 ? 1 : 0;
    if (IsSameSource(newText, newIndex))
    {
        // Same source: with no state there is nothing to do. With a state but nothing loaded,
        // control falls through and the source is requested again, so that the state reaches the
        // model during the load.
        if (state == nullptr)
            return;
        if (isLoaded)
        {
            // ApplyState gets a copy because the caller's state is const.
            CModelState values(*state);
            (void)skinData.GetSkinModel()->ApplyState(values);
            return;
        }
    }
    // Worked out before sourceIndex is overwritten; the notifications at the end depend on it.
    const bool isIndexChanged = newIndex != sourceIndex;
    sourceIndex = newIndex;
    sources[newIndex] = newText;
    // Listeners learn that the old skin no longer counts as loaded even when its replacement has
    // to wait.
    SetLoaded(false);
    if (IsIdle() && isLoadEnabled)
    {
        std::unique_ptr<CModelState> values =
            state != nullptr ? std::make_unique<CModelState>(*state) : nullptr;
        (void)DoLoad(values.get());
    }
    else
    {
        // A sub-skin in use is not replaced within this call, which its own code could have made.
        // With loading disabled, the new request replaces the one that waited, state included; if
        // the invoker refuses the post, the load runs here after all.
        std::unique_ptr<ReloadRequest> request = MakeRequest(state);
        if (!isLoadEnabled)
            pendingRequest = std::move(request);
        else if (!PostRequest(request))
            (void)DoLoad(request->state.get());
    }
    // A change from file to markup notifies both events, since GetSourceFile now gives null and
    // GetInlineSource the text. A change from one file to another notifies this one alone.
    if (isIndexChanged || sourceIndex == 0)
        sourceFileEvent.Notify();
    if (isIndexChanged || sourceIndex == 1)
        inlineSourceEvent.Notify();
}

void CGUISubSkinLightWidget::SetLoadEnabled(bool enabled)
{
    if (enabled == isLoadEnabled)
        return;
    isLoadEnabled = enabled;
    if (isLoadEnabled)
        EnablePendingLoad();
}

void CGUISubSkinLightWidget::EnablePendingLoad()
{
    if (pendingRequest == nullptr)
        return;
    // Moved to a local so that pendingRequest is free for a new request made during the load,
    // while this one stays alive until the call returns.
    std::unique_ptr<ReloadRequest> request = std::move(pendingRequest);
    if (IsIdle())
    {
        ExecuteReloadRequest(request.get());
        return;
    }
    // A request the invoker refuses is dropped: the sub-skin stays unloaded.
    (void)PostRequest(request);
}

// request must stay owned by the queue or the caller until DoLoad returns, because its state is
// used there; the entry is therefore erased after the load. EnablePendingLoad and OnPostOpen pass
// requests that are not in the queue, and for those the search finds nothing. Once the widget is
// detached, the request is removed without loading.
void CGUISubSkinLightWidget::ExecuteReloadRequest(ReloadRequest* request)
{
    if (isAttached)
        (void)DoLoad(request->state.get());
    for (auto it = reloadQueue.begin(); it != reloadQueue.end(); ++it)
    {
        if (it->get() == request)
        {
            reloadQueue.erase(it);
            break;
        }
    }
}

bool CGUISubSkinLightWidget::OnPostOpen()
{
    if (isLoaded)
        return true;
    if (!isLoadEnabled)
    {
        // A request that already waits is kept, since it may carry a state that an empty one would
        // lose.
        if (pendingRequest == nullptr)
            pendingRequest = MakeRequest(nullptr);
        return true;
    }
    if (pendingRequest != nullptr)
    {
        const std::unique_ptr<ReloadRequest> request = std::move(pendingRequest);
        ExecuteReloadRequest(request.get());
        return true;
    }
    return DoLoad(nullptr);
}

bool CGUISubSkinLightWidget::SaveModelState(CModelState& state)
{
    return skinData.GetSkinModel()->CaptureState(state, nullptr, false);
}

Core::IEventProvider* CGUISubSkinLightWidget::GetModelValuesChangedEvent()
{
    return &skinData.GetSkinModel()->GetPersistentChangeEvent();
}

DataModel::Objects::IPostCreateCallBackFactory* CGUISubSkinLightWidget::GetModelStateContext()
{
    return skinData.GetSkinModel()->GetPropertyInitFactory();
}

// Keeps the sub-skin's model enabled or disabled along with the enclosing one; runs as a listener
// of the enclosing model's event.
void CGUISubSkinLightWidget::OnParentModelEnabledChanged()
{
    if (ISkinModel* const parentModel = ParentModelOfSubSkin(parent))
        skinData.GetSkinModel()->SetEnabled(parentModel->IsEnabled());
}

void CGUISubSkinLightWidget::Disconnect()
{
    // Cleared first, so a posted reload that runs afterwards finds the widget detached and loads
    // nothing.
    isAttached = false;
    if (parent != nullptr)
        parent->RemoveCaptureSource(&skinData);
    skinData.Unload();
}

} // namespace Mirren::AppEngine
