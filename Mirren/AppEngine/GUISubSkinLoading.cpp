// The loads of the sub-skin widget: one reader and UI factory per load, the pre-pass, the import
// of the enclosing model's objects the sub-skin refers to, the report, the fallback to the
// default source, the layout of the enclosing cell once per load, the loaded state and the normal
// form of sub-skin paths. GUI thread only.
#include "Mirren/AppEngine/GUISubSkinLightWidget.h"

#include "Mirren/AppEngine/AppObjectsDictionary.h"
#include "Mirren/AppEngine/ModelState.h"
#include "Mirren/AppEngine/SkinLoadingReport.h"
#include "Mirren/AppEngine/SkinLoadingReportQueue.h"
#include "Mirren/AppEngine/SkinModel.h"
#include "Mirren/AppEngine/SkinModelFactory.h"
#include "Mirren/AppEngine/SkinParser.h"
#include "Mirren/AppEngine/SkinParserContext.h"
#include "Mirren/AppEngine/SkinUIFactory.h"
#include "Mirren/Containers/ValueIterator.h"
#include "Mirren/Core/MessageLog.h"
#include "Mirren/Graphics/2DEmptyGraphics.h"
#include "Mirren/Layout/BaseGroupLayoutCell.h"

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace Mirren::AppEngine
{

namespace
{

// Loads the sub-skin in two passes over the same source. DoLoad keeps the model's values, unloads,
// and calls ParseSubSkin, which runs a pre-pass to collect the ids the source refers to, imports
// the enclosing model's objects of those names and then builds the skin with the values. A failed
// load can be repeated with the default source, and if no attempt succeeds the sub-skin ends
// unloaded. Both attempts share messageLog, whose error count decides success, so it is reported
// and cleared between them. PreParse and HandRequiredIds run the pre-pass alone and pass on the
// ids it found.
bool IsNameOrSubObject(const char* id, const char* name)
{
    const size_t length = std::strlen(name);
    return std::strncmp(id, name, length) == 0 && (id[length] == 0 || id[length] == '.');
}

// What a sub-skin never takes from the enclosing skin: the enclosing window's loaded state and
// the enclosing skin's alive state, which the sub-skin has of its own.
bool IsWithheldFromSubSkin(const char* id)
{
    // A match must end at the end of the id or at a dot: "alive" and "alive.x" are withheld, while
    // "aliveness" is not.
    return IsNameOrSubObject(id, "window.loaded") || IsNameOrSubObject(id, "alive");
}

// A sub-skin may name the file that encloses it: reading sub-skins within sub-skins stops at this
// depth, as includes do, instead of recursing without end.
constexpr int kMaxSubSkinNesting = 32;
// The number of guards now alive on this thread, counted across all sub-skin widgets, since nested
// sub-skins are different widgets.
thread_local int subSkinNesting = 0;

class CSubSkinNestingGuard
{
public:
    // isAllowed is set from the count before this guard is added, so the guards that find 0 to 31
    // are allowed and the one that finds 32 is refused. A refused guard is counted too, because
    // the destructor always subtracts one. log may be null.
    explicit CSubSkinNestingGuard(Core::IMessageLog* log)
        : isAllowed(subSkinNesting < kMaxSubSkinNesting)
    {
        ++subSkinNesting;
        if (!isAllowed && log != nullptr)
            log->Log(Core::kMessageTypeError, "sub-skins nested more than 32 deep are not read",
                     Core::kMessageLevelEssential);
    }
    CSubSkinNestingGuard(const CSubSkinNestingGuard&) = delete;
    CSubSkinNestingGuard& operator=(const CSubSkinNestingGuard&) = delete;
    ~CSubSkinNestingGuard() { --subSkinNesting; }
    [[nodiscard]] bool IsAllowed() const { return isAllowed; }

private:
    bool isAllowed;
};

// Filters ids on their way from one exposure to another, dropping null ids and those the sub-skin
// has of its own.
class CRequiredIdRelay final : public Core::TIArgCommand<const char*>
{
public:
    explicit CRequiredIdRelay(ISkinModelExposure& target) : target(target) {}
    void Execute(const char* id) override
    {
        if (id != nullptr && !IsWithheldFromSubSkin(id))
            target.Add(id);
    }

private:
    ISkinModelExposure& target;
};

} // namespace

// Works on the text alone: the disk is not read and links are not followed. "a/./b/../c/" becomes
// "a/c/" and then "a/c"; the size test keeps "/" from becoming empty.
Core::CCharString NormalSubSkinPath(const char* path)
{
    if (path == nullptr || *path == 0)
        return {};
    std::string normal = std::filesystem::path(path).lexically_normal().string();
    while (normal.size() > 1 && normal.back() == '/')
        normal.pop_back();
    return Core::CCharString(normal.c_str());
}

void CGUISubSkinLightWidget::SetLoaded(bool loaded)
{
    if (loaded == isLoaded)
        return;
    // Set before notifying, so a listener that asks IsLoaded gets the new value. Calls that change
    // nothing notify nobody.
    isLoaded = loaded;
    loadedEvent.Notify();
}

void CGUISubSkinLightWidget::ApplyReaderSnapshot(CSkinParser& reader) const
{
    // Must come before the root path is applied, which builds on the reader's base directory and
    // would otherwise be overwritten or start from the wrong folder.
    if (readerSnapshot != nullptr)
        reader.RestoreContext(*readerSnapshot);
    if (rootPath.IsEmpty())
        return;
    std::filesystem::path root(rootPath.c_str());
    // With base directory "/skins/main", the root path "../sub" gives "/skins/sub"; an absolute
    // root path replaces the base directory outright.
    if (root.is_relative())
        root = std::filesystem::path(reader.GetBaseDirectory()) / root;
    reader.SetBaseDirectory(NormalSubSkinPath(root.string().c_str()).c_str());
}

// Used for the pre-pass and the full load alike, so both know the same action types and start from
// the state where the element stood.
void CGUISubSkinLightWidget::PrepareFactory(CSkinUIFactory& factory) const
{
    actionFactories.RegisterInto(factory.GetHandler().GetModelFactory());
    factory.GetHandler().SetBaseState(builderState);
}

// Needs the required ids that the pre-pass has put into the model, so it must run after that and
// before the full parse, which refers to these objects. Having no enclosing model is a success
// with nothing to import.
bool CGUISubSkinLightWidget::ImportParentObjects()
{
    ISkinModel* const parentModel = parent != nullptr ? parent->GetSkinModel() : nullptr;
    if (parentModel == nullptr)
        return true;
    ISkinModel& model = *skinData.GetSkinModel();
    const ISkinModelExposure& required = model.GetRequiredIds();
    // Names are copied out first and the iterator is destroyed before any object is fetched, so
    // the enclosing model's names are not being walked while objects are fetched and added.
    std::vector<std::string> names;
    {
        const std::unique_ptr<Containers::IConstValueIterator<const char*>> it(
            parentModel->GetObjects().CreateNamesIterator());
        for (it->First(); !it->IsDone(); it->Next())
        {
            const char* const name = it->GetCurrent();
            if (name != nullptr && !IsWithheldFromSubSkin(name) && required.IsExposed(name))
                names.emplace_back(name);
        }
    }
    for (const std::string& name : names)
    {
        Runtime::IDynamicObject* const object = parentModel->GetObjects().GetObject(name.c_str());
        // One object that is missing or cannot be added fails the whole load.
        if (object == nullptr || !model.GetObjects().AddObject(name.c_str(), object, false))
            return false;
    }
    return true;
}

bool CGUISubSkinLightWidget::ParseSubSkin(const char* source, std::int32_t index,
                                          CModelState* state, bool& isReported)
{
    isReported = true;
    // Lives until the function returns, so sub-skins read while this one is being parsed count as
    // nested in it.
    const CSubSkinNestingGuard nesting(&messageLog);
    if (!nesting.IsAllowed())
        return false;
    CSkinParser reader(&messageLog);
    ApplyReaderSnapshot(reader);
    // Taken before the pre-pass, which uses the same reader, so that the file check below resolves
    // a relative path against the folder the load started from.
    const std::string baseFolder = reader.GetBaseDirectory();
    CSkinUIFactory factory(&messageLog, &reader, this, resources, nullptr);
    PrepareFactory(factory);
    ISkinModel* const parentModel = parent != nullptr ? parent->GetSkinModel() : nullptr;
    // The new model starts enabled when the enclosing one is, or when there is none; later changes
    // arrive through OnParentModelEnabledChanged.
    factory.GetHandler().GetModelFactory().SetEnableAfterBuild(parentModel == nullptr ||
                                                               parentModel->IsEnabled());
    // The enclosing cell's layout is held off for the whole load; DoLoad lays it out once.
    factory.GetHandler().SetFinalRelayoutFlag(
        builderState.groupCell != nullptr && builderState.groupCell->IsAutoLayout());

    const bool isPreParsed =
        index == 1 ? factory.PreParseSkinString(source) : factory.PreParseSkinFile(source);
    if (!isPreParsed)
    {
        if (index == 0)
        {
            std::filesystem::path file(source);
            if (file.is_relative())
                file = std::filesystem::path(baseFolder) / file;
            std::error_code error;
            // A file that does not exist is not reported, so the caller can go to the default
            // source quietly; a file that exists but fails the pre-pass is. The error_code
            // overload returns false on a file system error instead of throwing.
            isReported = std::filesystem::is_regular_file(file, error);
        }
        return false;
    }
    if (!ImportParentObjects())
        return false;
    // The pre-pass has used this reader, so the snapshot and root path are applied again before
    // the source is read a second time.
    ApplyReaderSnapshot(reader);
    // A parse that returns true but has logged an error still counts as failed. The log must
    // therefore hold nothing from an earlier attempt.
    const bool isParsed = (index == 1 ? factory.ParseSkinString(source, state)
                                      : factory.ParseSkinFile(source, state)) &&
                          messageLog.GetCount(Core::kMessageTypeError) == 0;
    if (isParsed)
        skinData.SetAlive(true);
    return isParsed;
}

// The message display and the log file are independent: either can be used without the other. Must
// run before messageLog is cleared.
void CGUISubSkinLightWidget::Report(const char* source, bool isFile)
{
    const char* const name = isFile ? source : "innerTAVML";
    if (information.showMessages)
        PostSkinLoadingReport(skinData.GetLoadingReports(), messageLog,
                              information.showWarnings, information.showInfo, name);
    if (!information.logFilePath.IsEmpty())
        WriteSkinLoadingReport(messageLog, information.logFilePath.c_str(),
                               information.showWarnings, information.showInfo, name);
}

bool CGUISubSkinLightWidget::DoLoad(CModelState* state)
{
    ISkinModel& model = *skinData.GetSkinModel();
    CModelState working(model.GetPropertyInitFactory());
    // Without a given state, a live sub-skin's current values are carried over to its successor.
    // They have to be captured before UnloadSubSkin.
    if (state == nullptr && skinData.IsAlive())
        (void)model.CaptureState(working, nullptr, false);
    CModelState* const values = state != nullptr ? state : &working;

    // The enclosing cell is not laid out while the sub-skin goes and comes back.
    Layout::IGroupLayoutCell* const group = builderState.groupCell;
    // Remembered so that a cell whose automatic layout was off beforehand gets that setting back
    // at the end.
    const bool wasAutoLayout = group != nullptr && group->IsAutoLayout();
    if (group != nullptr)
        group->SetAutoLayout(false, false);
    UnloadSubSkin();

    // An empty source is a success: nothing is parsed, and the sub-skin ends up loaded with empty
    // graphics.
    bool result = true;
    const Core::CCharString& current = sources[sourceIndex];
    if (!current.IsEmpty())
    {
        const bool isFile = sourceIndex == 0;
        const Core::CCharString source = isFile ? NormalSubSkinPath(current.c_str()) : current;
        // UnloadSubSkin has just removed the skin data as a capture source, so each attempt adds
        // it again.
        if (parent != nullptr)
            parent->AddCaptureSource(&skinData);
        bool isReported = true;
        result = ParseSubSkin(source.c_str(), sourceIndex, values, isReported);
        const bool wasReported =
            isReported && (!result || messageLog.GetCount(Core::kMessageTypeError) != 0);
        if (wasReported)
            Report(source.c_str(), isFile);
        // Cleared after reporting; errors left from this attempt would make ParseSubSkin reject a
        // default source that parses well.
        messageLog.Clear();

        if (!result && (isFile || isFallbackToDefault) && !defaultSource.IsEmpty())
        {
            // Removes whatever the failed attempt had built before the default source is read.
            // sources and sourceIndex stay as they are, so the getters still give the source that
            // was asked for.
            UnloadSubSkin();
            if (parent != nullptr)
                parent->AddCaptureSource(&skinData);
            const Core::CCharString fallback = NormalSubSkinPath(defaultSource.c_str());
            result = ParseSubSkin(fallback.c_str(), 0, values, isReported);
            // At most one report per load: if the first attempt was reported, the fallback's
            // errors are not. If the first file was simply missing, a broken default source is
            // still reported.
            if (!wasReported && isReported &&
                (!result || messageLog.GetCount(Core::kMessageTypeError) != 0))
                Report(fallback.c_str(), true);
            messageLog.Clear();
        }
        if (!result)
            UnloadSubSkin();
    }
    if (group != nullptr)
        group->SetAutoLayout(wasAutoLayout, true);
    // Comes after the layout is restored, so listeners of the loaded event find the enclosing cell
    // with its own setting again.
    SetLoaded(result);
    return result;
}

// Also runs when nothing is loaded, as at the start of a first load. The skin data is unloaded
// while the old graphics still exist; then empty ones take their place, so the wrapper is not left
// without any.
void CGUISubSkinLightWidget::UnloadSubSkin()
{
    if (parent != nullptr)
        parent->RemoveCaptureSource(&skinData);
    skinData.Unload();
    delete graphicsWrapper.Replace(new Graphics::C2DEmptyGraphics(true, true));
    SetLoaded(false);
}

// Logs to the builder's log and not to messageLog, imports no objects and makes nothing alive. The
// new source is kept without notifying the source events, and a later load reads it again from the
// start.
bool CGUISubSkinLightWidget::PreParse(const char* text, std::int32_t index,
                                      Core::IMessageLog* log)
{
    UnloadSubSkin();
    sourceIndex = index == 1 ? 1 : 0;
    sources[sourceIndex] = text != nullptr ? text : "";
    if (sources[sourceIndex].IsEmpty())
        return true;
    const CSubSkinNestingGuard nesting(log);
    if (!nesting.IsAllowed())
        return false;
    CSkinParser reader(log);
    ApplyReaderSnapshot(reader);
    CSkinUIFactory factory(log, &reader, this, resources, nullptr);
    PrepareFactory(factory);
    if (sourceIndex == 1)
        return factory.PreParseSkinString(sources[1].c_str());
    return factory.PreParseSkinFile(NormalSubSkinPath(sources[0].c_str()).c_str());
}

void CGUISubSkinLightWidget::HandRequiredIds(ISkinModelExposure& target)
{
    CRequiredIdRelay relay(target);
    skinData.GetSkinModel()->GetRequiredIds().Enumerate(relay, nullptr, nullptr);
}

} // namespace Mirren::AppEngine
