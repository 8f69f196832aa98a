// A windowless widget that shows a skin of its own inside another skin: its source (a skin file
// or inline skin markup), whether it may load it, the reloads that a change of source asks for,
// and the skin data, model and loading report of the skin it shows. The sub-skin borrows from
// the enclosing skin the place where its element stood, the reader's state, the application's
// action types and the objects of the enclosing model it refers to.
#pragma once

#include "Mirren/AppEngine/CustomActionFactoryRegistry.h"
#include "Mirren/AppEngine/GUISkinData.h"
#include "Mirren/AppEngine/GUISkinWidget.h"
#include "Mirren/AppEngine/SkinUIElementsHandler.h"
#include "Mirren/AppEngine/SkinWidget.h"
#include "Mirren/Core/CharString.h"
#include "Mirren/Core/Command.h"
#include "Mirren/Core/Disconnect.h"
#include "Mirren/Core/EventProvider.h"
#include "Mirren/CoreUtilities/MemMessageLog.h"
#include "Mirren/GUI/LightWidgetBase.h"

#include <cstdint>
#include <list>
#include <memory>

namespace Mirren::DataModel::Objects
{
class IPostCreateCallBackFactory;
} // namespace Mirren::DataModel::Objects

namespace Mirren::GUI
{
class IResourcesManager;
} // namespace Mirren::GUI

namespace Mirren::AppEngine
{

class CModelState;
class CSkinModelFactory;
class CSkinParser;
class CSkinUIFactory;
class ISkinModelExposure;
struct CSkinParserContext;

// What a sub-skin's source is.
enum class ESubSkinSourceKind : int
{
    kFile = 0,
    kInline = 1,
};

// path with "." and ".." resolved and without a trailing "/" ("/" stays "/"); empty for null or
// empty. The form in which sub-skin files and root paths are compared and read.
[[nodiscard]] Core::CCharString NormalSubSkinPath(const char* path);

// GUI thread only. Reloads are posted to the sub-skin's command invoker: the GUI thread's while
// the sub-skin is alive, the enclosing model's thread otherwise; a reload still waiting there
// when the widget goes runs later and does nothing.
class CGUISubSkinLightWidget final : public GUI::CLightWidget,
                                     public virtual ISkinWidget,
                                     public virtual Core::IDisconnect
{
public:
    using CHandlerState = CSkinUIElementsHandler::CHandlerState;

    // parent: the enclosing skin (must outlive the widget; its model supplies the timers, the
    // thread invoker and the values' context of the sub-skin's model). resources: the enclosing
    // builder's (borrowed). builderState: where the element stood. readerSnapshot (taken, may be
    // null): the enclosing reader's files, and what it imports of its variables, definitions
    // and templates.
    CGUISubSkinLightWidget(ISkinUI* parent, GUI::IResourcesManager* resources,
                           const CHandlerState& builderState, CSkinParserContext* readerSnapshot);
    CGUISubSkinLightWidget(const CGUISubSkinLightWidget&) = delete;
    CGUISubSkinLightWidget& operator=(const CGUISubSkinLightWidget&) = delete;
    // Reloads still waiting in an invoker are neutralised; then the sub-skin is unloaded.
    ~CGUISubSkinLightWidget() override;

    // The source text when it is a file (an inline source), else null.
    [[nodiscard]] const char* GetSourceFile() const;
    [[nodiscard]] const char* GetInlineSource() const;
    // RequestReload(text, 0 or 1, no state): the writes of "<id>.src" and "<id>.innerTAVML".
    void SetSourceFile(const char* path);
    void SetInlineSource(const char* markup);
    [[nodiscard]] ESubSkinSourceKind GetSourceKind() const
    {
        return static_cast<ESubSkinSourceKind>(sourceIndex);
    }
    [[nodiscard]] bool IsLoadEnabled() const { return isLoadEnabled; }
    // Enabling issues the reload that waits, if any.
    void SetLoadEnabled(bool enabled);
    // A request equal to the current source (same index and text; files compared in normal
    // form) changes nothing without a state, and with a state while loaded only sets the model's
    // values. Otherwise the source becomes text; it loads at once while the sub-skin is neither
    // alive nor its model enabled, else its reload is posted while loading is enabled and waits
    // (only the last one) otherwise. The source-file event is notified for a file, the
    // inline-source event for markup, both when the index changed.
    void RequestReload(const char* text, std::int32_t sourceIndex, const CModelState* state);
    // The current source text, whatever its kind, and its index (0 a file, 1 markup).
    [[nodiscard]] const char* GetSourceText() const { return sources[sourceIndex].c_str(); }
    [[nodiscard]] std::int32_t GetSourceIndex() const { return sourceIndex; }
    // The source given in the skin, to fall back on.
    [[nodiscard]] const char* GetDefaultSource() const { return defaultSource.c_str(); }
    void SetDefaultSource(const char* path) { defaultSource = path != nullptr ? path : ""; }
    // When a load fails, the default source is loaded instead: always after a file, after markup
    // only with this flag ("fallback_to_default").
    void SetFallbackToDefault(bool isEnabled) { isFallbackToDefault = isEnabled; }
    [[nodiscard]] bool IsFallbackToDefault() const { return isFallbackToDefault; }
    // The folder relative skin files are read from ("root_path"), kept with "." and ".." resolved
    // and without a trailing "/"; empty for the enclosing skin's folder.
    void SetRootPath(const char* path);
    [[nodiscard]] const char* GetRootPath() const { return rootPath.c_str(); }
    // Sets the source without reloading or notifying, as the builder does from the element.
    void InitSource(const char* text, ESubSkinSourceKind kind);
    // Copies the enclosing model factory's application action types, which every load of the
    // sub-skin registers (not owned).
    void CopyActionFactories(const CSkinModelFactory& source);

    // Saves the sub-skin model's values into state; false when the model saved nothing.
    bool SaveModelState(CModelState& state);
    // The sub-skin model's persistent-value change event; never null.
    [[nodiscard]] Core::IEventProvider* GetModelValuesChangedEvent();
    // What the sub-skin model's values are bound to (the enclosing model's context).
    [[nodiscard]] DataModel::Objects::IPostCreateCallBackFactory* GetModelStateContext();
    [[nodiscard]] Core::IEventProvider& GetSourceFileEvent() { return sourceFileEvent; }
    [[nodiscard]] Core::IEventProvider& GetInlineSourceEvent() { return inlineSourceEvent; }

    // The post-open command of the enclosing skin: true when loaded already. While loading is
    // enabled, runs the waiting request at once (true) or loads now and returns whether that load
    // (with its fallback) succeeded; nothing to load is no failure. While it is disabled, a
    // request waits (true).
    bool OnPostOpen();
    // The pre-pass of the enclosing builder: unloads, makes text the current source and reads
    // the ids it refers to into the sub-skin model's exposure, reporting to log. True when there
    // is nothing to read.
    bool PreParse(const char* text, std::int32_t sourceIndex, Core::IMessageLog* log);
    // Hands the ids the sub-skin refers to (as the last pre-pass or load read them) to target,
    // except the enclosing skin's "window.loaded" and "alive" and their sub-objects.
    void HandRequiredIds(ISkinModelExposure& target);
    // Where the element stood: the cell the sub-skin's root goes into, among others.
    [[nodiscard]] const CHandlerState& GetBuilderState() const { return builderState; }
    // The sub-skin's own skin data and report.
    [[nodiscard]] CGUISkinData& GetSkinData() { return skinData; }
    [[nodiscard]] CoreUtilities::CMemMessageLog& GetMessageLog() { return messageLog; }
    // Requests posted and not run yet; whether one waits for loading to be enabled.
    [[nodiscard]] size_t GetQueuedReloadCount() const { return reloadQueue.size(); }
    [[nodiscard]] bool HasPendingReload() const { return pendingRequest != nullptr; }

    // What the sub-skin declares about itself, and how its loading is reported.
    [[nodiscard]] virtual const char* GetAuthor() const;
    [[nodiscard]] virtual const char* GetComment() const;
    [[nodiscard]] virtual const char* GetName() const;
    [[nodiscard]] virtual const char* GetLanguageVersion() const;
    [[nodiscard]] virtual const char* GetEngineVersion() const;
    [[nodiscard]] const CSkinInformation& GetInformation() const { return information; }
    void SetAuthor(const char* text) override { information.author = text; }
    void SetComment(const char* text) override { information.comment = text; }
    void SetName(const char* text) override { information.name = text; }
    void SetLanguageVersion(const char* text) override { information.languageVersion = text; }
    void SetEngineVersion(const char* text) override { information.engineVersion = text; }
    void SetShowInfo(bool show) override { information.showInfo = show; }
    void SetShowWarnings(bool show) override { information.showWarnings = show; }
    void SetShowMessages(bool show) override { information.showMessages = show; }
    void SetLogFilePath(const char* path) override { information.logFilePath = path; }

    // ISkinWidget: a sub-skin has no window of its own, so its window opacity reads 1.
    [[nodiscard]] bool IsLoaded() const override { return isLoaded; }
    [[nodiscard]] Core::IEventProvider& GetLoadedChangedEvent() override { return loadedEvent; }
    void SetWindowOpacity(double) override {}
    [[nodiscard]] double GetWindowOpacity() const override { return 1.0; }
    [[nodiscard]] ISkinUI* GetSkinUI() override { return &skinData; }
    [[nodiscard]] GUI::IWidget* GetSystemWidget() override { return nullptr; }
    [[nodiscard]] GUI::ILightWidget* GetLightWidget() override { return this; }
    void SetRefreshPriority(int) override {}
    [[nodiscard]] bool IsAlive() const override { return skinData.IsAlive(); }
    [[nodiscard]] Core::IEventProvider& GetAliveChangedEventProvider() override
    {
        return skinData.GetAliveChangedEventProvider();
    }
    void SetBackgroundGraphics(Graphics::I2DGraphics* graphics) override;
    using ISkinWidget::SetRightClickCommand;
    void SetRightClickCommand(Core::ICommand* command, bool owned) override
    {
        mouseTarget.SetSkinCommand(command, owned);
    }
    [[nodiscard]] Core::ICommand* GetRightClickCommand() const override
    {
        return mouseTarget.GetSkinCommand();
    }

    // The enclosing skin lets go of the sub-skin: it is unloaded, and reloads still waiting, or
    // asked for later, load nothing.
    void Disconnect() override;
    [[nodiscard]] bool IsAttached() const { return isAttached; }

    using CLightWidget::GetGraphics;
    [[nodiscard]] Graphics::I2DGraphics* GetGraphics() override { return &graphicsWrapper; }
    [[nodiscard]] GUI::IMouseTarget& GetMouseHandler() override { return mouseTarget; }

private:
    struct CReloadLink;
    class CReloadCommand;
    // One reload asked for: the state its model takes (may be null) and the link its posted
    // command reaches the widget through.
    struct ReloadRequest
    {
        std::unique_ptr<CModelState> state;
        std::shared_ptr<CReloadLink> link;
    };

    [[nodiscard]] bool IsSameSource(const char* text, std::int32_t index) const;
    [[nodiscard]] bool IsIdle() const;
    [[nodiscard]] std::unique_ptr<ReloadRequest> MakeRequest(const CModelState* state);
    // Queues request and posts its command; false (the request dropped from the queue and
    // returned in request) when the invoker refused it.
    bool PostRequest(std::unique_ptr<ReloadRequest>& request);
    void EnablePendingLoad();
    void ExecuteReloadRequest(ReloadRequest* request);
    bool DoLoad(CModelState* state);
    bool ParseSubSkin(const char* source, std::int32_t index, CModelState* state, bool& isReported);
    // The reader's folder with the root path applied to it.
    void ApplyReaderSnapshot(CSkinParser& reader) const;
    void PrepareFactory(CSkinUIFactory& factory) const;
    bool ImportParentObjects();
    void Report(const char* source, bool isFile);
    void UnloadSubSkin();
    void SetLoaded(bool loaded);
    void OnParentModelEnabledChanged();

    Core::CCharString defaultSource;
    Core::CCharString sources[2];
    std::int32_t sourceIndex = 0;
    bool isLoadEnabled = true;
    bool isFallbackToDefault = false;
    GraphicsWrapper graphicsWrapper;
    CSkinWidgetMouseTarget mouseTarget;
    ISkinUI* parent;
    GUI::IResourcesManager* resources;
    CHandlerState builderState;
    std::unique_ptr<CSkinParserContext> readerSnapshot;
    CoreUtilities::CMemMessageLog messageLog;
    CGUISkinData skinData;
    CSkinInformation information;
    Core::TCommand<CGUISubSkinLightWidget> parentModelFollower{
        this, &CGUISubSkinLightWidget::OnParentModelEnabledChanged};
    Core::CEventProvider sourceFileEvent;
    Core::CEventProvider inlineSourceEvent;
    Core::CEventProvider loadedEvent;
    bool isLoaded = false;
    bool isAttached = true;
    Core::CCharString rootPath;
    std::list<std::unique_ptr<ReloadRequest>> reloadQueue;
    std::unique_ptr<ReloadRequest> pendingRequest;
    TCustomActionFactoryRegistry<CSkinModelFactory> actionFactories;
};

} // namespace Mirren::AppEngine
