// An iterator over a list of type names that it holds itself, so that it stays valid whatever
// happens to the object that made it.
#pragma once

#include "Mirren/Containers/ValueIterator.h"

#include <string>
#include <vector>

namespace Mirren::GUI
{

// Starts past the end: call First.
class CTypeNamesIterator final : public virtual Containers::IConstValueIterator<const char*>
{
public:
    explicit CTypeNamesIterator(std::vector<std::string> names) : names(std::move(names)) {}

    [[nodiscard]] bool IsDone() const override { return position >= names.size(); }
    void MoveToEnd() override { position = names.size(); }
    void First() override { position = 0; }
    void Next() override
    {
        if (position < names.size())
            ++position;
    }
    [[nodiscard]] const char* GetCurrent() const override { return names[position].c_str(); }

private:
    std::vector<std::string> names;
    std::size_t position = static_cast<std::size_t>(-1);
};

// Walks a new iterator from First to the end, giving each name to visit, and deletes it. Nothing
// for null.
template<class Visit>
void ForEachTypeName(Containers::IConstValueIterator<const char*>* names, Visit&& visit)
{
    if (names == nullptr)
        return;
    for (names->First(); !names->IsDone(); names->Next())
        visit(names->GetCurrent());
    delete names;
}

} // namespace Mirren::GUI
