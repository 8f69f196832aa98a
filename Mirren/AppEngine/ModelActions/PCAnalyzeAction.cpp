// The analysis action: binding, the walk over the root folders or the files a collection names,
// reading each file's values with tinyxml2, and publishing the analysis.
#include "Mirren/AppEngine/ModelActions/PCAnalyzeAction.h"

#include "Mirren/AppEngine/AppModelConnect.h"
#include "Mirren/AppEngine/SkinModelFactoryHooks.h"
#include "Mirren/Containers/NamedAttributes.h"
#include "Mirren/Core/NumberText.h"
#include "Mirren/DataModel/CaptureObject.h"
#include "Mirren/DataModel/Collection.h"
#include "Mirren/DataModel/ParamPosition.h"
#include "Mirren/Runtime/DynamicObject.h"
#include "Mirren/System/DirectoryWalker.h"
#include "Mirren/System/Path.h"

#include <tinyxml2.h>

#include <locale>
#include <sstream>

namespace Mirren::AppEngine::ModelActions
{

namespace PCAnalyzeActionFile
{

// Room kept by the run lists and, per sample, by the results text.
constexpr std::size_t kRunListRoom = 30;
constexpr int kResultsCharactersPerSample = 50;
constexpr std::size_t kParamListRoom = 10;

const CModelActionRegistration kRegistration("PCAnalyze",
                                             &MakeModelActionFactory<CPCAnalyzeAction>);

// The attribute at the end of the path ("a/b/attr") below the root element; null when any step
// is missing.
const char* FindAttribute(const tinyxml2::XMLDocument& document, const std::string& path)
{
    // The path must not be empty: the split would then give no parts, and parts.back() below needs
    // at least one. Keeping the last empty part makes "a/" look for an attribute with an empty
    // name on child a, instead of an attribute named a on the root.
    const std::vector<std::string> parts = SplitActionList(path.c_str(), '/', true);
    const tinyxml2::XMLElement* element = document.RootElement();
    // The last part is held back as the attribute name. "a/b/attr" steps through a and b, while
    // "attr" takes no step and reads the root element. At each step the first child with that name
    // is taken.
    for (std::size_t k = 0; element != nullptr && k + 1 < parts.size(); ++k)
        element = element->FirstChildElement(parts[k].c_str());
    return element != nullptr ? element->Attribute(parts.back().c_str()) : nullptr;
}

// The text as a double read by a string stream in the "C" locale; 0 when it is not a number.
double ReadNumber(const char* text)
{
    std::istringstream stream(text);
    stream.imbue(std::locale::classic());
    double number = 0.0;
    // Reading stops where the number ends, so "0.5 dB" gives 0.5; what follows the number is
    // ignored.
    if (!(stream >> number))
        return 0.0;
    return number;
}

void AppendNumber(double number, Core::CCharString& text)
{
    Core::CCharString digits;
    (void)Core::FormatNumber(number, digits, true, Core::kFormatNumberFixed);
    text.Append(digits);
}

void EmptyRunLists(std::vector<Core::CCharString>& names, std::vector<Core::CCharString>& paths,
                   std::vector<Core::CCharString>& fullPaths)
{
    for (auto* list : {&names, &paths, &fullPaths})
    {
        list->clear();
        list->reserve(kRunListRoom);
    }
}

} // namespace PCAnalyzeActionFile

namespace AnalyzeActionFile = PCAnalyzeActionFile;

// Only reads the attributes; the ids are looked up later in Bind. The wildcards are normalised as
// paths because AnalyzeFile matches them against normalised paths.
CPCAnalyzeAction::CPCAnalyzeAction(const Containers::IConstNamedAttributes& attributes)
    : propertyId(ReadAttributeText(attributes, "property_id")),
      paramIds(ReadAttributeText(attributes, "param_ids")),
      paramPaths(ReadAttributeText(attributes, "param_paths")),
      wildcards(NormalizedPathText(attributes.GetValue("wildcards"))),
      wildcardsStringId(ReadAttributeText(attributes, "wildcards_string_id")),
      ioFilesCollectionId(ReadAttributeText(attributes, "io_files_collection_id")),
      resultsStringId(ReadAttributeText(attributes, "results_string_id")),
      resultsCollectionId(ReadAttributeText(attributes, "results_collection_id")),
      accuracyParamId(ReadAttributeText(attributes, "accuracy_param_id")),
      currentFileStringId(ReadAttributeText(attributes, "current_file_path_string_id"))
{
    // The whole list is normalised in one go and then split at ";" into the root folders.
    const Core::CCharString roots = NormalizedPathText(attributes.GetValue("root_path"));
    System::AppendFoldersFromList(rootFolders, roots.c_str(), ';');
}

CPCAnalyzeAction::~CPCAnalyzeAction() = default;

// The connector must not be null. Optional objects are looked up only when their id is given, and
// one that is not found leaves its pointer null, which Execute and PublishResults test before use.
bool CPCAnalyzeAction::Bind(IAppModelConnect* connector)
{
    Core::IMessageLog* const log = GetLog();
    property = FindCustomPropertyObject(*connector, propertyId.c_str(), log, "property");
    if (!resultsStringId.IsEmpty())
        resultsString = FindStringObject(*connector, resultsStringId.c_str(), log, "string");
    if (!wildcardsStringId.IsEmpty())
        wildcardsString = FindConnectedObject<ConstStringObject>(
            *connector, wildcardsStringId.c_str(), log, "string");
    if (!accuracyParamId.IsEmpty())
        accuracyParam = FindParamObject(*connector, accuracyParamId.c_str(), log, "param");
    if (!currentFileStringId.IsEmpty())
        currentFileString =
            FindStringObject(*connector, currentFileStringId.c_str(), log, "string");
    // Unbind leaves this list filled, so it is emptied before a new bind. A parameter that is not
    // found still takes a slot: entry k of param_paths belongs to params[k], and the size of the
    // list is the number of variables in a run.
    params.clear();
    params.reserve(AnalyzeActionFile::kParamListRoom);
    for (const std::string& id : SplitActionList(paramIds.c_str()))
        params.push_back(FindConstParamObject(*connector, id.c_str(), log, "parameter"));

    // The entries hold references to the members, so assigning entry.collection in the loop sets
    // ioFilesCollection or resultsCollection itself.
    const struct
    {
        const Core::CCharString& id;
        DataModel::ICollection*& collection;
        std::vector<const char*> fields;
    } kCollections[] = {{ioFilesCollectionId, ioFilesCollection, {"path"}},
                        {resultsCollectionId, resultsCollection, {"name", "x", "y"}}};
    for (const auto& entry : kCollections)
    {
        if (entry.id.IsEmpty())
            continue;
        entry.collection = FindCollectionObject(*connector, entry.id.c_str(), log, "collection");
        // The fields are asked for only when the collection was not found. For an id "results" the
        // requests are "results[].name", "results[].x" and "results[].y", and their answers are
        // ignored.
        if (entry.collection != nullptr)
            continue;
        // Asking names the item fields, so that a pre-processing pass keeps them in the model.
        for (const char* field : entry.fields)
            (void)connector->GetObject((std::string(entry.id.c_str()) + "[]." + field).c_str());
    }
    return property != nullptr;
}

void CPCAnalyzeAction::Unbind()
{
    // A null property makes Execute return at once, so the pointers left in params are not used
    // until Bind has filled the list again.
    property = nullptr;
    wildcardsString = nullptr;
    resultsString = nullptr;
    accuracyParam = nullptr;
    currentFileString = nullptr;
    resultsCollection = nullptr;
    ioFilesCollection = nullptr;
}

void CPCAnalyzeAction::Execute()
{
    if (property == nullptr)
        return;
    // Fixes the sample width for the run: one variable per listed parameter, including those that
    // were not found. ReadSample checks each file against this number.
    value.Reset(static_cast<std::int32_t>(params.size()));
    AnalyzeActionFile::EmptyRunLists(names, paths, fullPaths);
    // The bound string is read again at each run and replaces the text that came from the
    // attribute.
    if (wildcardsString != nullptr)
        wildcards = NormalizedPathText(wildcardsString->GetValue());
    // An empty list means no filter: AnalyzeFile then lets each path through.
    patterns =
        wildcards.IsEmpty() ? std::vector<std::string>() : SplitActionList(wildcards.c_str());

    // A bound collection takes the place of the folder walk. The root folders still serve in that
    // case, to resolve the paths that its items name.
    if (ioFilesCollection != nullptr)
    {
        for (int i = 0; i < ioFilesCollection->GetCount(); ++i)
        {
            const DataModel::ICollectionItem* const item = ioFilesCollection->GetItem(i);
            const auto* const path =
                item == nullptr
                    ? nullptr
                    : Runtime::QueryInterface<ConstStringObject>(item->GetObject("path"));
            if (path != nullptr)
                AnalyzeFile(nullptr, NormalizedPathText(path->GetValue()));
        }
    }
    else
    {
        for (const Core::CCharString& root : rootFolders)
            ScanFolder(root, Core::CCharString(), 0);
    }
    // The analysis comes before the property is set, so that the property receives finished
    // results. The other results follow after it, so a listener to them finds the property already
    // up to date. The lists are emptied last because PublishResults reads them.
    value.Analyze();
    property->BeginCapture();
    property->SetValue(value);
    property->EndCapture();
    PublishResults();
    AnalyzeActionFile::EmptyRunLists(names, paths, fullPaths);
}

// Walks one folder and calls itself for the subfolders. root stays the same while relative grows,
// so files are matched and listed by their path below the root: file f.xml in folder a of root R
// is handed on as a joined with f.xml, and R is added only for opening it.
void CPCAnalyzeAction::ScanFolder(const Core::CCharString& root, const Core::CCharString& relative,
                                  int depth)
{
    System::CDirectoryWalker walker(JoinedPath(root, relative.c_str()).c_str());
    for (walker.First(); !walker.IsDone(); walker.Next())
    {
        const Core::CCharString name(walker.GetCurrent());
        if (walker.IsDirectory())
        {
            // Entering "." or ".." would walk the same folders again, and a link could lead back
            // to a parent. The root has depth 0, so files 64 folders below it are still read, but
            // folders further down are not entered.
            if (name.Equals(".") || name.Equals("..") || walker.IsSymbolicLink() ||
                depth >= kMaxScanDepth)
                continue;
            ScanFolder(root, JoinedPath(relative, name.c_str()), depth + 1);
            continue;
        }
        Core::CCharString path = JoinedPath(relative, name.c_str());
        // Brings the path into the same form as the wildcards, which were normalised too.
        System::NormalizePath(path);
        AnalyzeFile(&root, path);
    }
}

void CPCAnalyzeAction::AnalyzeFile(const Core::CCharString* root, const Core::CCharString& path)
{
    // The filter comes first, so that files that do not match are not opened. It sees the path
    // below the root in a folder walk, and the item's own normalised text for a collection.
    if (!patterns.empty() && !MatchesAnyPattern(path.c_str(), patterns))
        return;
    if (paramPaths.IsEmpty())
        return;
    // Without a root, the path from the collection is looked up in the root folders. The outcome
    // of the lookup is not tested: if fullPath cannot be loaded, ReadSample returns false and the
    // file is left out.
    Core::CCharString fullPath = root != nullptr ? JoinedPath(*root, path.c_str()) : path;
    if (root == nullptr)
        (void)System::ResolvePathInFolders(rootFolders, fullPath, true, -1);
    std::vector<double> sample;
    if (!ReadSample(fullPath.c_str(), sample))
        return;
    if (!value.AddSample(sample))
        return;
    // The lists are extended only after the sample was accepted, so that names[i] and paths[i]
    // belong to sample i. PublishResults pairs names and projections by that index. fullPaths is
    // filled only when there is a string to receive it.
    names.emplace_back(System::GetFileNameWithoutExtension(path), true);
    if (currentFileString != nullptr)
        fullPaths.push_back(fullPath);
    paths.push_back(path);
}

bool CPCAnalyzeAction::ReadSample(const char* fullPath, std::vector<double>& sample) const
{
    tinyxml2::XMLDocument document;
    if (document.LoadFile(System::ToSystemPath(fullPath).c_str()) != tinyxml2::XML_SUCCESS)
        return false;
    // A trailing separator counts as an entry here: "a;b;" gives three, the last one empty.
    const std::vector<std::string> entries = SplitActionList(paramPaths.c_str(), ';', true);
    for (std::size_t k = 0; k < entries.size(); ++k)
    {
        // For "a;;c", entry 0 makes the sample one value long, entry 1 is skipped, and entry 2
        // resizes it to three, writing its value at indexes 1 and 2. An empty last entry has no
        // successor to fill its place, so the sample stays short and the file is refused at the
        // end.
        if (entries[k].empty())
            continue;
        const DataModel::ConstParamObject* const param = k < params.size() ? params[k] : nullptr;
        const char* const text = AnalyzeActionFile::FindAttribute(document, entries[k]);
        // A missing attribute does not refuse the file. The parameter's default stands in for it,
        // or 0 when there is no parameter, in which case the number also goes into the sample
        // without conversion to a position.
        double raw = 0.0;
        if (text != nullptr)
            raw = AnalyzeActionFile::ReadNumber(text);
        else if (param != nullptr)
            raw = param->GetInfo().GetDefault();
        const double position =
            param != nullptr ? DataModel::Objects::ToPosition(param->GetInfo(), raw) : raw;
        // An empty entry before this one takes this entry's value.
        sample.resize(k + 1, position);
    }
    const auto variables = static_cast<std::size_t>(value.GetVariablesCount());
    // Both sizes must agree. With 3 parameters and 2 paths, each file is refused; with more paths
    // than parameters as well, although AddSample itself would accept the longer sample.
    return sample.size() == entries.size() && sample.size() == variables;
}

void CPCAnalyzeAction::PublishResults()
{
    const Math::CPCAModel& model = value.GetModel();
    if (accuracyParam != nullptr)
    {
        // The share explained by two components is converted through the parameter's own info,
        // since the parameter is set by value and not by position.
        const double ratio = model.ExplainedVariance(2);
        SetCaptured(*accuracyParam, DataModel::Objects::ToValue(accuracyParam->GetInfo(), ratio));
    }
    const std::int64_t columns = value.GetVariablesCount();
    // The projections are computed only when the text or the collection will show them. They hold
    // one row of columns values per sample, in the order of names.
    const std::vector<double> projections = resultsString != nullptr || resultsCollection != nullptr
                                                ? model.ProjectAll()
                                                : std::vector<double>();
    // y reads the second column from the end, so at least two variables are needed; with one, the
    // index for sample 0 would be -1.
    const bool hasPlane = columns > 1 && !projections.empty();
    const auto count = static_cast<int>(names.size());
    // The plane's coordinates come from the end of each row. With 3 columns, sample 1 occupies
    // indexes 3 to 5, so x is at index 5 and y at index 4.
    const auto x = [&](int i)
    { return projections[static_cast<std::size_t>(i * columns + columns - 1)]; };
    const auto y = [&](int i)
    { return projections[static_cast<std::size_t>(i * columns + columns - 2)]; };
    if (resultsString != nullptr)
    {
        Core::CCharString text;
        text.Reserve(AnalyzeActionFile::kResultsCharactersPerSample * count);
        for (int i = 0; hasPlane && i < count; ++i)
        {
            text.Append(names[static_cast<std::size_t>(i)]);
            text.Append(";");
            AnalyzeActionFile::AppendNumber(x(i), text);
            text.Append(";");
            AnalyzeActionFile::AppendNumber(y(i), text);
            text.Append("\n");
        }
        // Set even when there is no plane: the text is then empty and replaces the results of an
        // earlier run.
        SetCaptured(*resultsString, text.c_str());
    }
    if (resultsCollection != nullptr)
    {
        // Without a plane the collection is emptied. The loop also checks the collection's own
        // count, in case it holds fewer items than were asked for.
        resultsCollection->SetCount(hasPlane ? count : 0);
        for (int i = 0; hasPlane && i < count && i < resultsCollection->GetCount(); ++i)
        {
            const DataModel::ICollectionItem* const item = resultsCollection->GetItem(i);
            if (DataModel::StringObject* const name = FindItemString(item, "name"))
                SetCaptured(*name, names[static_cast<std::size_t>(i)].c_str());
            for (auto [field, coordinate] : {std::pair{"x", x(i)}, std::pair{"y", y(i)}})
            {
                auto* const param =
                    item == nullptr
                        ? nullptr
                        : Runtime::QueryInterface<DataModel::ParamObject>(item->GetObject(field));
                // The coordinates are written as they are, without the conversion used for the
                // accuracy parameter.
                if (param != nullptr)
                    SetCaptured(*param, coordinate);
            }
        }
    }
    if (currentFileString != nullptr)
    {
        // All paths go through one capture, so listeners see a single gesture in which the string
        // takes one file after another and ends on the last.
        currentFileString->BeginCapture();
        for (const Core::CCharString& fullPath : fullPaths)
            currentFileString->SetValue(fullPath.c_str());
        currentFileString->EndCapture();
    }
    // An item adds at most one file, so equal counts mean that none was dropped and the list can
    // stay. If one of 5 items could not be read, the collection shrinks to 4 and the paths are
    // written again, so that item i names the file of sample i.
    if (ioFilesCollection != nullptr && ioFilesCollection->GetCount() != count)
    {
        ioFilesCollection->SetCount(count);
        for (int i = 0; i < count && i < ioFilesCollection->GetCount(); ++i)
        {
            DataModel::StringObject* const path =
                FindItemString(ioFilesCollection->GetItem(i), "path");
            if (path != nullptr)
                SetCaptured(*path, paths[static_cast<std::size_t>(i)].c_str());
        }
    }
}

} // namespace Mirren::AppEngine::ModelActions
