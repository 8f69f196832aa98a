// The sets of ids a skin model works with: the ids its skin refers to (which objects and
// sub-objects it enters at all), the ids exposed to its scripts, and the ids a model factory
// keeps as persistent.
#pragma once

#include "Mirren/AppEngine/SkinModel.h"

#include <memory>

namespace Mirren::AppEngine
{

// Ids are kept in a hash set and patterns in a set sorted byte by byte. Not locked: a set belongs
// to the thread of the model or factory that fills it.
class CSkinModelExposure : public virtual ISkinModelExposure
{
public:
    // With isAddingPrefixes, Add also adds the prefixes of each text (see ISkinModelExposure).
    explicit CSkinModelExposure(bool isAddingPrefixes);
    CSkinModelExposure(const CSkinModelExposure&) = delete;
    CSkinModelExposure& operator=(const CSkinModelExposure&) = delete;
    ~CSkinModelExposure() override;

    void Add(const char* id) override;
    [[nodiscard]] bool IsExposed(const char* id) const override;
    void Enumerate(Core::TIArgCommand<const char*>& callback, const char* prefix,
                   const char* replacement) const override;

    // Empties the set; whether it adds prefixes stays.
    void Clear();

private:
    struct CEntries;

    // Stores text as a pattern or an id, once.
    void AddOne(const char* text);
    // Whether text is one of the ids or matches one of the patterns.
    [[nodiscard]] bool Contains(const char* text) const;

    const std::unique_ptr<CEntries> entries;
    const bool isAddingPrefixes;
};

} // namespace Mirren::AppEngine
