// The list splitting, pattern matching and captured writes that the model actions share.
#include "Mirren/AppEngine/ModelActions/ModelActionValues.h"

#include "Mirren/Containers/NamedAttributes.h"
#include "Mirren/Core/Wildcard.h"
#include "Mirren/DataModel/CaptureObject.h"
#include "Mirren/DataModel/Collection.h"
#include "Mirren/Runtime/DynamicObject.h"
#include "Mirren/System/Path.h"

namespace Mirren::AppEngine::ModelActions
{

// Prepares attribute text for the model actions and writes their results into model objects.
// Absent attribute text and a null path become empty strings, so callers test for emptiness
// instead of null. The functions keep no state between calls and can be used in whatever order an
// action needs.
Core::CCharString ReadAttributeText(const Containers::IConstNamedAttributes& attributes,
                                    const char* name)
{
    const char* const value = attributes.GetValue(name);
    return Core::CCharString(value != nullptr ? value : "");
}

Core::CCharString NormalizedPathText(const char* text)
{
    Core::CCharString path(text != nullptr ? text : "");
    System::NormalizePath(path);
    return path;
}

Core::CCharString JoinedPath(const Core::CCharString& folder, const char* name)
{
    if (folder.IsEmpty())
        return Core::CCharString(name);
    Core::CCharString path(folder);
    System::AppendPathComponent(path, name);
    return path;
}

std::vector<std::string> SplitActionList(const char* list, char separator, bool keepsLastEmpty)
{
    std::vector<std::string> entries;
    if (list == nullptr || *list == 0)
        return entries;
    const std::string text(list);
    std::size_t start = 0;
    for (;;)
    {
        const std::size_t end = text.find(separator, start);
        if (end == std::string::npos)
        {
            // After the last separator, start can equal the text's size, where substr still gives
            // an empty string. "a;" therefore yields "a" alone, or "a" and "" with keepsLastEmpty.
            if (start < text.size() || keepsLastEmpty)
                entries.push_back(text.substr(start));
            return entries;
        }
        entries.push_back(text.substr(start, end - start));
        start = end + 1;
    }
}

bool MatchesAnyPattern(const char* text, const std::vector<std::string>& patterns)
{
    // An empty pattern list matches nothing, so a caller for whom no patterns means no filter has
    // to test for that before calling.
    for (const std::string& pattern : patterns)
    {
        if (Core::WildcardMatch(text, pattern.c_str(), false))
            return true;
    }
    return false;
}

void SetCaptured(DataModel::StringObject& string, const char* value)
{
    string.BeginCapture();
    string.SetValue(value);
    string.EndCapture();
}

void SetCaptured(DataModel::ParamObject& param, double value)
{
    param.BeginCapture();
    param.SetValue(value);
    param.EndCapture();
}

DataModel::StringObject* FindItemString(const DataModel::ICollectionItem* item, const char* field)
{
    if (item == nullptr)
        return nullptr;
    return Runtime::QueryInterface<DataModel::StringObject>(item->GetObject(field));
}

} // namespace Mirren::AppEngine::ModelActions
