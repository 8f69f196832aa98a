// The sub-skin widget's source and its reloads.
#include "Mirren/AppEngine/GUISubSkinLightWidget.h"

#include "Mirren/AppEngine/GUISkinWidget.h"
#include "Mirren/AppEngine/ModelState.h"
#include "Mirren/Core/Command.h"
#include "Mirren/System/CancellableThreadInvoker.h"

#include <cstring>
#include <filesystem>
#include <string>

namespace Mirren::AppEngine
{

CGUISubSkinLightWidget::CGUISubSkinLightWidget(System::IThreadInvoker* guiInvoker,
                                               ISubSkinLoader* loader)
    : drawer(Core::CColor(), false), information(std::make_unique<CSkinInformation>()),
      loader(loader),
      invoker(std::make_unique<System::CCancellableThreadInvoker>(guiInvoker))
{
    ConnectGraphics();
}

CGUISubSkinLightWidget::~CGUISubSkinLightWidget()
{
    invoker->SetAccepting(false);
    invoker.reset();
    DisconnectGraphics();
}

const char* CGUISubSkinLightWidget::GetAuthor() const
{
    return information->author.c_str();
}

const char* CGUISubSkinLightWidget::GetComment() const
{
    return information->comment.c_str();
}

const char* CGUISubSkinLightWidget::GetName() const
{
    return information->name.c_str();
}

const char* CGUISubSkinLightWidget::GetLanguageVersion() const
{
    return information->languageVersion.c_str();
}

const char* CGUISubSkinLightWidget::GetEngineVersion() const
{
    return information->engineVersion.c_str();
}

void CGUISubSkinLightWidget::SetAuthor(const char* text)
{
    information->author = text;
}

void CGUISubSkinLightWidget::SetComment(const char* text)
{
    information->comment = text;
}

void CGUISubSkinLightWidget::SetName(const char* text)
{
    information->name = text;
}

void CGUISubSkinLightWidget::SetLanguageVersion(const char* text)
{
    information->languageVersion = text;
}

void CGUISubSkinLightWidget::SetEngineVersion(const char* text)
{
    information->engineVersion = text;
}

void CGUISubSkinLightWidget::SetShowInfo(bool show)
{
    information->showInfo = show;
}

void CGUISubSkinLightWidget::SetShowWarnings(bool show)
{
    information->showWarnings = show;
}

void CGUISubSkinLightWidget::SetShowMessages(bool show)
{
    information->showMessages = show;
}

void CGUISubSkinLightWidget::SetLogFilePath(const char* path)
{
    information->logFilePath = path;
}

const char* CGUISubSkinLightWidget::GetSourceFile() const
{
    return kind == ESubSkinSourceKind::kFile ? source.c_str() : nullptr;
}

const char* CGUISubSkinLightWidget::GetInlineSource() const
{
    return kind == ESubSkinSourceKind::kInline ? source.c_str() : nullptr;
}

void CGUISubSkinLightWidget::SetSourceFile(const char* path)
{
    RequestReload(path, ESubSkinSourceKind::kFile);
}

void CGUISubSkinLightWidget::SetInlineSource(const char* markup)
{
    RequestReload(markup, ESubSkinSourceKind::kInline);
}

void CGUISubSkinLightWidget::SetLoadEnabled(bool enabled)
{
    if (enabled == isLoadEnabled)
        return;
    isLoadEnabled = enabled;
    if (isLoadEnabled && isReloadWaiting)
        PostReload();
}

void CGUISubSkinLightWidget::InitSource(const char* text, ESubSkinSourceKind newKind)
{
    source = text != nullptr ? text : "";
    kind = newKind;
    hasSource = true;
}

bool CGUISubSkinLightWidget::IsSameSource(const char* text, ESubSkinSourceKind newKind) const
{
    if (newKind != kind)
        return false;
    if (newKind == ESubSkinSourceKind::kInline)
        return std::strcmp(text, source.c_str()) == 0;
    return std::filesystem::path(text).lexically_normal() ==
           std::filesystem::path(source.c_str()).lexically_normal();
}

void CGUISubSkinLightWidget::RequestReload(const char* text, ESubSkinSourceKind newKind)
{
    RequestReload(text, static_cast<std::int32_t>(newKind), nullptr);
}

void CGUISubSkinLightWidget::RequestReload(const char* text, std::int32_t sourceIndex,
                                           const CModelState* state)
{
    const char* const newText = text != nullptr ? text : "";
    const ESubSkinSourceKind newKind =
        sourceIndex == 1 ? ESubSkinSourceKind::kInline : ESubSkinSourceKind::kFile;
    if (IsSameSource(newText, newKind))
    {
        if (state == nullptr)
            return;
        if (isLoaded && loader != nullptr)
        {
            CModelState values(*state);
            loader->ApplyState(values);
            return;
        }
    }
    waitingState = state != nullptr ? std::make_unique<CModelState>(*state) : nullptr;
    const bool isKindChanged = newKind != kind;
    InitSource(newText, newKind);
    if (isLoadEnabled)
        PostReload();
    else
        isReloadWaiting = true;
    if (newKind == ESubSkinSourceKind::kFile || isKindChanged)
        sourceFileEvent.Notify();
    if (newKind == ESubSkinSourceKind::kInline || isKindChanged)
        inlineSourceEvent.Notify();
}

void CGUISubSkinLightWidget::PostReload()
{
    isReloadWaiting = false;
    auto command = std::make_unique<Core::TCommand<CGUISubSkinLightWidget>>(
        this, &CGUISubSkinLightWidget::Reload);
    if (invoker->Post(command.get(), true))
        (void)command.release();
}

bool CGUISubSkinLightWidget::SaveModelState(CModelState& state)
{
    return loader != nullptr && loader->SaveState(state);
}

Core::IEventProvider* CGUISubSkinLightWidget::GetModelValuesChangedEvent()
{
    return loader != nullptr ? loader->GetValuesChangedEvent() : nullptr;
}

DataModel::Objects::IPostCreateCallBackFactory* CGUISubSkinLightWidget::GetModelStateContext()
{
    return loader != nullptr ? loader->GetStateContext() : nullptr;
}

void CGUISubSkinLightWidget::Reload()
{
    if (!isAttached)
    {
        waitingState.reset();
        return;
    }
    const bool wasLoaded = isLoaded;
    const std::unique_ptr<CModelState> state = std::move(waitingState);
    isLoaded = loader != nullptr && hasSource &&
               loader->LoadWithState(source.c_str(), kind, state.get());
    if (!isLoaded && loader != nullptr && hasSource && !defaultSource.IsEmpty() &&
        (kind == ESubSkinSourceKind::kFile || isFallbackToDefault))
    {
        const std::string fallback =
            std::filesystem::path(defaultSource.c_str()).lexically_normal().string();
        isLoaded = loader->LoadWithState(fallback.c_str(), ESubSkinSourceKind::kFile, state.get());
    }
    if (isLoaded != wasLoaded)
        loadedEvent.Notify();
}

void CGUISubSkinLightWidget::SetRootPath(const char* path)
{
    std::string normal =
        path == nullptr || *path == 0 ? std::string()
                                      : std::filesystem::path(path).lexically_normal().string();
    while (normal.size() > 1 && normal.back() == '/')
        normal.pop_back();
    rootPath = normal.c_str();
}

bool CGUISubSkinLightWidget::COpenCommand::Open()
{
    if (widget.isLoaded)
        return true;
    if (!widget.isLoadEnabled)
    {
        // Held until loading is enabled.
        if (!widget.source.IsEmpty())
            widget.isReloadWaiting = true;
        return true;
    }
    widget.isReloadWaiting = false;
    widget.Reload();
    return widget.isLoaded || widget.source.IsEmpty();
}

} // namespace Mirren::AppEngine
