// The list splitting, pattern matching and captured writes that the model actions share.
#include "Mirren/AppEngine/ModelActions/ModelActionValues.h"

#include "Mirren/Core/Wildcard.h"
#include "Mirren/DataModel/CaptureObject.h"
#include "Mirren/DataModel/Collection.h"
#include "Mirren/Runtime/DynamicObject.h"

namespace Mirren::AppEngine::ModelActions
{

std::vector<std::string> SplitActionList(const char* list)
{
    std::vector<std::string> entries;
    if (list == nullptr || *list == 0)
        return entries;
    const std::string text(list);
    std::size_t start = 0;
    while (start < text.size())
    {
        const std::size_t end = text.find(';', start);
        if (end == std::string::npos)
        {
            entries.push_back(text.substr(start));
            break;
        }
        entries.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return entries;
}

bool MatchesAnyPattern(const char* text, const std::vector<std::string>& patterns)
{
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
