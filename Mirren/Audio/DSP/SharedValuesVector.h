// A vector of values shared by reference count (texts, curves, surfaces, custom property
// values): the value sets of filters pass values between threads by sharing the items, never
// by copying the values.
#pragma once

#include "Mirren/Audio/DSP/WritableValueVector.h"
#include "Mirren/Core/DynamicVector.h"
#include "Mirren/Core/RefCountItem.h"

namespace Mirren::Audio::DSP
{

// Each entry holds one reference to its item, or nothing (null). GetAt hands out the item
// without a reference of its own: a reader that keeps it takes one. Indexes are the caller's
// to keep in [0, GetCount()); they are asserted, not checked. Not locked: one thread at a time;
// the items themselves may be shared with other threads when their count is atomic.
template<class T>
class TSharedValuesVector : public virtual IValueVector<Core::IRefCountItem<T>*>
{
public:
    using Item = Core::IRefCountItem<T>;

    TSharedValuesVector() = default;
    // Shares every item of other.
    TSharedValuesVector(const TSharedValuesVector& other) = default;
    TSharedValuesVector& operator=(const TSharedValuesVector& other) = default;
    ~TSharedValuesVector() override = default;

    [[nodiscard]] int GetCount() const override { return items.GetCount(); }
    [[nodiscard]] Item* GetAt(int index) const override { return items[index].GetItem(); }
    // RT when the item's count is atomic: takes a reference to item (null empties the entry),
    // then releases the previous item, which the last release deletes.
    void SetAt(int index, Item* item) override { items[index] = Core::RefCountItemPtr<T>(item); }

    // Entries beyond the new count release their items; added entries are empty. Not RT when
    // the count exceeds the capacity.
    void SetCount(int count, bool allowShrink)
    {
        for (int index = count < 0 ? 0 : count; index < items.GetCount(); ++index)
            items[index].Reset();
        items.SetCount(count, allowShrink);
    }

    // Releases every item and leaves the entries empty; the count stays.
    void ReleaseAll() noexcept
    {
        for (Core::RefCountItemPtr<T>& item : items)
            item.Reset();
    }

private:
    Core::TDynamicVector<Core::RefCountItemPtr<T>> items;
};

} // namespace Mirren::Audio::DSP
