// Keeps a group filled with every object of a model's dictionary whose id matches a wildcard
// pattern, under a member name made from an alias pattern: the GROUP element's ids with "*".
#pragma once

#include "Mirren/Core/CharString.h"
#include "Mirren/Core/Command.h"
#include "Mirren/Core/Disconnect.h"
#include "Mirren/Runtime/DynamicObjectsDictionary.h"

namespace Mirren::DataModel
{
class IObjectsGroup;
} // namespace Mirren::DataModel

namespace Mirren::AppEngine
{

// Borrows the dictionary and the group, which must stay until Disconnect. Model thread only.
class CGroupModelListener final : public virtual Core::IDisconnect
{
public:
    // pattern: "*" any run of characters, "?" one, matched case-sensitively. alias: the member
    // name, each "*" standing for what the pattern's "*" matched; null or empty: the id itself.
    CGroupModelListener(const Runtime::IConstDynamicObjectsDictionary* dictionary,
                        DataModel::IObjectsGroup* group, const char* pattern, const char* alias);
    CGroupModelListener(const CGroupModelListener&) = delete;
    CGroupModelListener& operator=(const CGroupModelListener&) = delete;
    ~CGroupModelListener() override;

    // Adds every matching object present now and follows the dictionary's additions and
    // removals from then on. False, doing nothing, without a dictionary (also after
    // Disconnect).
    bool Start();
    // Stops following the dictionary and forgets it and the group; a second call does nothing.
    void Disconnect() override;

private:
    using Entry = Runtime::IConstDynamicObjectsDictionary::Entry;

    void OnObjectAdded(Entry& entry);
    void OnObjectRemoved(Entry& entry);
    [[nodiscard]] Core::CCharString GetMemberName(const char* id) const;

    Core::TArgCommand<CGroupModelListener, Entry&> addedHandler;
    Core::TArgCommand<CGroupModelListener, Entry&> removedHandler;
    const Runtime::IConstDynamicObjectsDictionary* dictionary;
    DataModel::IObjectsGroup* group;
    Core::CCharString pattern;
    Core::CCharString alias;
    bool isStarted = false;
};

} // namespace Mirren::AppEngine
