// What the model actions share when they read their attribute lists and write model values:
// every value an action writes goes in inside a capture of its object, so that listeners see one
// gesture per write.
#pragma once

#include "Mirren/DataModel/ModelObjectLookup.h"

#include <string>
#include <vector>

namespace Mirren::DataModel
{
class ICollectionItem;
} // namespace Mirren::DataModel

namespace Mirren::AppEngine::ModelActions
{

// The read-only faces that the actions look objects up as, beside DataModel's writable ones.
using ConstStringObject =
    DataModel::TIConstCaptureObject<const char*, DataModel::Objects::IConstStringInfo>;
using ConstPropertyObject =
    DataModel::TIConstCaptureObject<const DataModel::Objects::IDynamicPropertyValue&,
                                    DataModel::Objects::IConstCustomPropertyInfo>;

// The entries of a ";"-separated list in order; an empty entry between two separators stays an
// entry ("a;;b" gives three), a trailing separator adds none, and a null or empty list gives none.
[[nodiscard]] std::vector<std::string> SplitActionList(const char* list);

// True when text matches one of the patterns (Core::WildcardMatch, ASCII letters without case).
[[nodiscard]] bool MatchesAnyPattern(const char* text, const std::vector<std::string>& patterns);

// Sets the value inside a capture of the object (begin, set, end).
void SetCaptured(DataModel::StringObject& string, const char* value);
void SetCaptured(DataModel::ParamObject& param, double value);

// The item's object named field as a writable string, or null when the item is null or lacks it.
[[nodiscard]] DataModel::StringObject* FindItemString(const DataModel::ICollectionItem* item,
                                                      const char* field);

} // namespace Mirren::AppEngine::ModelActions
