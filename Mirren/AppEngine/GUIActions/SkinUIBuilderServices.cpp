// The GUI actions of every skin and the drag and drop links of its widgets.
#include "Mirren/AppEngine/GUIActions/SkinUIBuilderServices.h"

#include "Mirren/AppEngine/AppObjectsDictionary.h"
#include "Mirren/AppEngine/GUIActions/LaunchColorDialogAction.h"
#include "Mirren/AppEngine/GUIActions/LaunchFileDialogAction.h"
#include "Mirren/AppEngine/GUIActions/LaunchFolderSelectDialogAction.h"
#include "Mirren/AppEngine/GUIActions/ObjectClipboardActions.h"
#include "Mirren/AppEngine/GUIActions/ObjectDataProvider.h"
#include "Mirren/AppEngine/GUIActions/ObjectDataReceiver.h"
#include "Mirren/AppEngine/GUIActions/ObjectFileActions.h"
#include "Mirren/AppEngine/GUIActions/ObjectFileDataReceiver.h"
#include "Mirren/AppEngine/GUIActions/OpenURLAction.h"
#include "Mirren/AppEngine/GUIActions/ShowMessageBoxAction.h"
#include "Mirren/AppEngine/ModelDragDropCaptures.h"
#include "Mirren/AppEngine/ResetCommand.h"
#include "Mirren/AppEngine/SkinModel.h"
#include "Mirren/AppEngine/SkinModelFactory.h"
#include "Mirren/AppEngine/SkinUIConstruction.h"
#include "Mirren/AppEngine/SkinUIElementsHandler.h"
#include "Mirren/Core/Capture.h"
#include "Mirren/Core/MessageLog.h"
#include "Mirren/GUI/WidgetBase.h"
#include "Mirren/Runtime/DynamicObject.h"
#include "Mirren/Serialization/ValueSerialize.h"

#include <string>
#include <vector>

namespace Mirren::AppEngine::GUIActions
{
namespace
{

// Marks a target that takes dropped files alone: LinkDropTargets gives it no object receiver, and
// gives it a file receiver even when its file types are empty.
constexpr const char* kFilePathApplicativeType = "system::filepath";
// Receivers of serialised objects take copies and moves; file receivers copies.
constexpr std::int32_t kObjectReceiverOperations = GUI::kDragDropCopy | GUI::kDragDropMove;
constexpr std::int32_t kFileReceiverOperations = GUI::kDragDropCopy;

// The items of a separated list, empty ones included; none for an empty text.
std::vector<std::string> SplitSkinList(const char* text, char separator)
{
    std::vector<std::string> items;
    const std::string list(text != nullptr ? text : "");
    if (list.empty())
        return items;
    // Empty items are kept because callers pair lists by position: "a;;b" gives "a", "" and "b",
    // so "b" stays at index 2. A trailing separator yields one last empty item.
    std::size_t start = 0;
    while (true)
    {
        const std::size_t end = list.find(separator, start);
        // The last item has no separator behind it, so npos goes to substr unchanged and means "to
        // the end". Subtracting start from it would only work by accident of the clamp.
        items.push_back(list.substr(start, end == std::string::npos ? end : end - start));
        if (end == std::string::npos)
            return items;
        start = end + 1;
    }
}

// Lets the per-position lists be shorter than the list of ids: a position past the end reads as an
// empty text.
const std::string& ItemAt(const std::vector<std::string>& items, std::size_t index)
{
    // Static because the result is a reference, which callers keep for a whole loop pass; a local
    // string would be gone on return.
    static const std::string kNone;
    return index < items.size() ? items[index] : kNone;
}

// "\" reads as "/"; the last "/" goes.
std::string ToRootFolder(std::string folder)
{
    for (char& character : folder)
    {
        if (character == '\\')
            character = '/';
    }
    // Every trailing "/" is removed, but a lone "/" stays so that the root itself does not turn
    // into an empty text. "C:\Data\" becomes "C:/Data", and "//" becomes "/".
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    return folder;
}

// Puts a dragged-away object back to its default, inside a gesture when it has one.
class CCleanupCb final : public Core::ICommand
{
public:
    // Keeps a reference, not a copy, so the object has to exist whenever the command runs.
    // LinkDragSources passes an object found in the model and lets the same model own the command.
    explicit CCleanupCb(Runtime::IDynamicObject& object) : object(object) {}

    void Execute() override
    {
        // Not every object has a capture. Those without one are reset directly, outside a gesture.
        auto* const capture = Runtime::QueryInterface<Core::ICapture>(&object);
        if (capture != nullptr)
            capture->BeginCapture();
        // The reset has to stand between begin and end, so that those who follow the capture see
        // the change as part of one gesture.
        ResetObject(&object);
        if (capture != nullptr)
            capture->EndCapture();
    }

private:
    Runtime::IDynamicObject& object;
};

// The model factory's model, log and objects for one link.
class CSkinLinkContext
{
public:
    // The model is dereferenced here, so the builder's factory must already hold one. The log may
    // be null, in which case Error writes nothing.
    explicit CSkinLinkContext(CSkinUIElementsHandler& builder)
        : model(*builder.GetModelFactory().GetModel()),
          log(builder.GetModelFactory().GetMessageLog())
    {
    }

    void Error(const std::string& text) const
    {
        if (log != nullptr)
            log->Log(Core::kMessageTypeError, text.c_str(), 0);
    }

    // Of any kind; a missing one is an error.
    Runtime::IDynamicObject* Find(const std::string& id) const
    {
        Runtime::IDynamicObject* const object = model.GetObjects().GetObject(id.c_str());
        if (object == nullptr)
            Error(id + ": Unknown identifier (object does not exist).");
        return object;
    }

    // The object when it answers Exchange, which carries its value out or in; null otherwise,
    // with the id and the refusal as an error.
    template<class Exchange>
    Runtime::IDynamicObject* FindExchangeable(const std::string& id, const char* refusal) const
    {
        // Find has already logged an unknown id, so a null object is passed on without a second
        // message. Each failed lookup therefore reports one error: either the missing object or
        // the refusal.
        Runtime::IDynamicObject* const object = Find(id);
        if (object == nullptr || Runtime::QueryInterface<Exchange>(object) != nullptr)
            return object;
        Error(id + refusal);
        return nullptr;
    }

    // For optional objects: this lookup logs nothing, where Find reports a missing id as an error.
    template<class T>
    T* FindQuietly(const std::string& id) const
    {
        return Runtime::QueryInterface<T>(model.GetObjects().GetObject(id.c_str()));
    }

    // Owned by the model from now on.
    template<class T>
    T* Adopt(T* object) const
    {
        (void)AdoptWithAdapter(model, object);
        return object;
    }

private:
    ISkinModel& model;
    Core::IMessageLog* log;
};

} // namespace

void CSkinUIBuilderServices::RegisterGUIActions(CSkinModelFactory& factory)
{
    // The factories are created here and passed straight on; no pointer to them is kept on this
    // side.
    const auto add = [&factory](const char* typeName, ICustomActionFactory* action)
    { (void)factory.RegisterCustomActionFactory(typeName, action, true); };
    add("DisplayColorDialog", new CLaunchColorDialogActionFactory());
    add("DisplayFileOpenDialog", new CLaunchFileOpenDialogActionFactory());
    add("DisplayFileSaveDialog", new CLaunchFileSaveDialogActionFactory());
    add("DisplayFolderSelectDialog", new CLaunchFolderSelectDialogActionFactory());
    add("DisplayMessageBox", new CShowMessageBoxActionFactory());
    add("OpenUrl", new COpenURLActionFactory());
    add("OpenDirectory", new COpenDirectoryActionFactory());
    add("DisplayObjectLoadDialog", new CLaunchObjectLoadDialogActionFactory());
    add("DisplayObjectSaveDialog", new CLaunchObjectSaveDialogActionFactory());
    add("CopyObject", new CCopyObjectActionFactory());
    add("PasteObject", new CPasteObjectActionFactory());
    add("LoadObject", new CLoadObjectActionFactory());
    add("SaveObject", new CSaveObjectActionFactory());
}

bool CSkinUIBuilderServices::LinkDragSources(CDragSourcesConnect& link)
{
    const CSkinLinkContext skin(link.builder);
    // The lists run in parallel. With ids "a;;b" and types "x;;y", object "b" gets type "y",
    // because the empty middle item keeps its place in both.
    const std::vector<std::string> ids = SplitSkinList(link.sourceIds.c_str(), ';');
    const std::vector<std::string> types = SplitSkinList(link.applicativeTypes.c_str(), ';');
    bool isOk = true;
    bool hasId = false;
    // A non-empty list can still hold no id: ";;" splits into three empty items. That is why the
    // items are examined instead of the length of the list.
    for (const std::string& id : ids)
        hasId = hasId || !id.empty();
    if (!hasId)
    {
        // The error does not end the call. The loop below finds nothing to link, the capture is
        // still given to the widget, and the result is false.
        skin.Error("drag_source_ids string is empty");
        isOk = false;
    }
    for (std::size_t index = 0; index < ids.size(); ++index)
    {
        const std::string& id = ids[index];
        if (id.empty())
            continue;
        Runtime::IDynamicObject* const object =
            skin.FindExchangeable<Serialization::IValueSerialize>(
                id, ": cannot use as drag source, object is not serializable.");
        if (object == nullptr)
        {
            // One bad id makes the result false but does not stop the others from being linked.
            isOk = false;
            continue;
        }
        auto* const provider = skin.Adopt(new CObjectDataProvider());
        provider->copyContext = link.context;
        // With a shorter type list the provider keeps the type it was built with. A position
        // inside the list sets its text, even an empty one.
        if (index < types.size())
            provider->applicativeType = types[index].c_str();
        provider->SetObject(object);
        // The call stands to the left of && on purpose. With isOk first, an earlier failure would
        // short-circuit and this provider would never be added. The returns and the receiver calls
        // below follow the same order.
        isOk = link.capture.AddDataProvider(provider) && isOk;
        // One command for each source, so a move that drags several objects resets each of them.
        if (link.isResetOnMove)
            link.capture.AddMoveCommand(skin.Adopt(new CCleanupCb(*object)));
    }
    return link.widget.AddDragSource(&link.capture) && isOk;
}

// The id selects the object and the other lists are read at the same position. An id can get two
// receivers, one for serialised objects and one for files. Unlike LinkDragSources, an empty id
// list is no error here: no receiver is added and the capture still becomes the widget's drop
// target.
bool CSkinUIBuilderServices::LinkDropTargets(CDropTargetsConnect& link)
{
    const CSkinLinkContext skin(link.builder);
    const std::vector<std::string> ids = SplitSkinList(link.targetIds.c_str(), ';');
    const std::vector<std::string> fileTypes = SplitSkinList(link.fileTypes.c_str(), ';');
    const std::vector<std::string> types = SplitSkinList(link.applicativeTypes.c_str(), ';');
    const std::vector<std::string> nameIds = SplitSkinList(link.fileNameStringIds.c_str(), ';');
    const std::vector<std::string> pathIds = SplitSkinList(link.filePathStringIds.c_str(), ';');
    const std::vector<std::string> roots = SplitSkinList(link.rootPaths.c_str(), ';');
    // Looked up once and shared by all receivers made below. It is optional, so its absence is not
    // logged and does not affect the result.
    auto* const alive = skin.FindQuietly<DataModel::ParamObject>("alive");
    bool isOk = true;
    for (std::size_t index = 0; index < ids.size(); ++index)
    {
        const std::string& id = ids[index];
        if (id.empty())
            continue;
        Runtime::IDynamicObject* const object =
            skin.FindExchangeable<Serialization::IValueDeSerialize>(
                id, ": cannot use as drop target, object is not deserializable.");
        if (object == nullptr)
        {
            isOk = false;
            continue;
        }
        // A missing position gives an empty type, which is not the file path type, so such a
        // target still receives serialised objects.
        const std::string& type = ItemAt(types, index);
        const bool isFilePathOnly = type == kFilePathApplicativeType;
        if (!isFilePathOnly)
        {
            auto* const receiver = skin.Adopt(new CObjectDataReceiver());
            receiver->pasteContext = link.context;
            receiver->applicativeType = type.c_str();
            receiver->alive = alive;
            receiver->SetObject(object);
            isOk = link.capture.AddDataReceiver(receiver, kObjectReceiverOperations) && isOk;
        }
        const std::string& fileTypeList = ItemAt(fileTypes, index);
        // Type "x" without file types gives the object receiver only; "x" with file types gives
        // both receivers; "system::filepath" gives the file receiver only, with or without file
        // types.
        if (!fileTypeList.empty() || isFilePathOnly)
        {
            auto* const receiver = skin.Adopt(new CObjectFileDataReceiver());
            receiver->loader.applicativeType = type.c_str();
            receiver->loader.alive = alive;
            receiver->loader.object = object;
            receiver->fileTypes = fileTypeList.c_str();
            // The name and path strings are extras of a file drop. An id that is not found neither
            // logs an error nor makes the link fail.
            if (const std::string& nameId = ItemAt(nameIds, index); !nameId.empty())
                receiver->nameString = skin.FindQuietly<DataModel::StringObject>(nameId);
            if (const std::string& pathId = ItemAt(pathIds, index); !pathId.empty())
                receiver->pathString = skin.FindQuietly<DataModel::StringObject>(pathId);
            // Roots are separated twice: ";" between targets, then "," between the folders of one
            // target. "C:\A\,D:\B;E:\C" gives the first target "C:/A" and "D:/B", and the second
            // "E:/C". No entry means no root folders.
            for (const std::string& root : SplitSkinList(ItemAt(roots, index).c_str(), ','))
                receiver->rootFolders.push_back(ToRootFolder(root));
            isOk = link.capture.AddDataReceiver(receiver, kFileReceiverOperations) && isOk;
        }
    }
    return link.widget.AddDropTarget(&link.capture) && isOk;
}

namespace
{

// The services of the process, set while the program is loaded.
class CSkinUIBuilderServicesRegistration
{
public:
    // The member is fully built before this body runs, so the registered pointer refers to a
    // complete object.
    CSkinUIBuilderServicesRegistration() { (void)SetSkinUIBuilderServices(&services); }
    ~CSkinUIBuilderServicesRegistration()
    {
        // Withdraws the services only while they are still the registered ones; others set in the
        // meantime stay in place.
        if (GetSkinUIBuilderServices() == &services)
            (void)SetSkinUIBuilderServices(nullptr);
    }
    // The process holds the address of this object's own member, so a copy would carry services
    // that were never registered.
    CSkinUIBuilderServicesRegistration(const CSkinUIBuilderServicesRegistration&) = delete;
    CSkinUIBuilderServicesRegistration&
    operator=(const CSkinUIBuilderServicesRegistration&) = delete;

private:
    CSkinUIBuilderServices services;
};

// Nothing refers to this constant by name; it exists for its constructor and destructor. It has
// static storage, so the registered services last until the program's static objects are
// destroyed.
const CSkinUIBuilderServicesRegistration skinUIBuilderServicesRegistration;

} // namespace

} // namespace Mirren::AppEngine::GUIActions
