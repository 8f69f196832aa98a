// The common part of the aggregates: curves made of an ordered list of curves, which formulas
// and multiple curve links chain or fold into one curve.
#pragma once

#include "Mirren/Containers/Count.h"
#include "Mirren/Math/Function.h"
#include "Mirren/Serialization/Serialize.h"

#include <cstddef>
#include <vector>

namespace Mirren::Math
{

// T is IFunction. An entry may be null; each kind of aggregate says what a null entry means.
// An aggregate either owns all its entries (deletes them with itself, when they are removed or
// replaced) or only refers to them (somebody else keeps them alive, such as the shared library
// instances); an owning aggregate needs distinct entries. It never deletes or reads into an
// entry it does not own: reading first takes clones. After a successful DeSerialize and in a
// Clone it owns all its entries.
// Evaluation only reads the entries; SetCount, SetFunctionAt, reading and destruction must not
// overlap with it.
template<class T>
class TNFunctionsAggregate : public virtual T, public virtual Containers::ICount
{
public:
    // count null entries; owned says whether the entries stored later are taken over.
    TNFunctionsAggregate(int count, bool owned);
    // Clones every entry of other (null entries stay null); the copy owns them.
    TNFunctionsAggregate(const TNFunctionsAggregate& other);
    TNFunctionsAggregate& operator=(const TNFunctionsAggregate&) = delete;
    ~TNFunctionsAggregate() override;

    [[nodiscard]] int GetCount() const override;
    // Shrinking deletes the removed entries when owned; growing appends null entries. A
    // negative count reads as 0.
    void SetCount(int count) override;
    // The entry at index, or null for a null entry or an index outside the list.
    [[nodiscard]] const T* GetFunctionAt(int index) const noexcept;
    // Stores function (null allowed) at index; an index outside the list is ignored. When owned,
    // the aggregate takes function over and deletes the entry it replaces (unless it is function
    // itself); otherwise function stays the caller's.
    void SetFunctionAt(int index, const T* function);
    [[nodiscard]] bool IsOwned() const noexcept { return owned; }

    // A new object of the concrete class, copied as the copy constructor does; the caller owns it.
    [[nodiscard]] virtual TNFunctionsAggregate* Copy() const = 0;
    [[nodiscard]] T* Clone() const override { return Copy(); }

    // Writes the entries as the object "functions": "itemCount", then one typed-value record per
    // entry, "item0", "item1", ... (a null entry as a null record). Every write is attempted; true
    // only when all succeeded.
    [[nodiscard]] bool Serialize(Serialization::IWriteDataStream& stream) const override;
    // Reads "functions". On success the list takes the stored count; an entry whose record reads
    // in place or names another class is updated or replaced, one whose record says null or is
    // absent from an incremental stream stays as it was; the aggregate then owns all entries. On
    // failure a complete stream empties the aggregate and the result is false; an incremental
    // stream leaves the list and the result is true.
    [[nodiscard]] bool DeSerialize(Serialization::IReadDataStream& stream) override;

protected:
    // The entries in list order, for the evaluation of the concrete class.
    [[nodiscard]] const std::vector<const T*>& GetFunctions() const noexcept { return functions; }

private:
    // Makes every entry the aggregate's own: borrowed entries are replaced by clones.
    void TakeOwnership();
    // Deletes the entries from index on when owned, and removes them from the list.
    void RemoveFrom(std::size_t index);

    std::vector<const T*> functions;
    bool owned;
};

extern template class TNFunctionsAggregate<IFunction>;

} // namespace Mirren::Math
