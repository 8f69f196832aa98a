// A resizable vector of texts: the output string values of filters (connection states, file
// names, recording times).
#pragma once

#include "Mirren/Audio/DSP/WritableValueVector.h"
#include "Mirren/Core/CharString.h"
#include "Mirren/Core/DynamicVector.h"

namespace Mirren::Audio::DSP
{

// Each entry is a copy of the text stored. Indexes are the caller's to keep in
// [0, GetCount()); they are asserted, not checked. Not locked: the owner's lock guards a vector
// read by another thread.
class CDynamicStringsValues : public virtual IValueVector<const char*>
{
public:
    // count empty texts (none for 0 or less).
    explicit CDynamicStringsValues(int count = 0) : strings(count) {}
    CDynamicStringsValues(const CDynamicStringsValues& other) = default;
    CDynamicStringsValues& operator=(const CDynamicStringsValues& other) = default;
    ~CDynamicStringsValues() override = default;

    [[nodiscard]] int GetCount() const override { return strings.GetCount(); }
    // Never null: "" for an empty entry. Valid until the entry is set again or the vector is
    // resized or destroyed.
    [[nodiscard]] const char* GetAt(int index) const override { return strings[index].c_str(); }
    // Copies text; null empties the entry.
    void SetAt(int index, const char* text) override { strings[index] = text; }

    // Keeps the first texts; added entries are empty.
    void SetCount(int count, bool allowShrink);

private:
    Core::TDynamicVector<Core::CCharString> strings;
};

} // namespace Mirren::Audio::DSP
