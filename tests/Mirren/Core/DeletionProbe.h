// A test object that counts its own deletions, for checking who deletes a held object and how
// often. The counter lives outside the object so that it can be read after the deletion.
#pragma once

#include <atomic>

namespace Mirren::Core::Testing
{

class IProbe
{
public:
    [[nodiscard]] virtual int GetValue() const = 0;
    virtual ~IProbe() {}
};

class CProbe final : public virtual IProbe
{
public:
    explicit CProbe(std::atomic<int>& deletions, int value = 0) : deletions(deletions), value(value)
    {
    }

    ~CProbe() override { deletions.fetch_add(1, std::memory_order_relaxed); }

    [[nodiscard]] int GetValue() const override { return value; }

private:
    std::atomic<int>& deletions;
    int value;
};

} // namespace Mirren::Core::Testing
