// A flag that says an object changed since somebody last looked, for owners that save or redraw
// only when needed. Setting or clearing it notifies nobody.
#pragma once

namespace Mirren::Core
{

class IDirty
{
public:
    [[nodiscard]] virtual bool IsDirty() const = 0;
    virtual void ClearDirty() = 0;
    virtual void SetDirty() = 0;
    virtual ~IDirty() {}
};

// The plain dirty flag; objects that implement IDirty inherit it to share the one flag.
class CDirty : public virtual IDirty
{
public:
    CDirty() = default;
    explicit CDirty(bool isDirty) : dirty(isDirty) {}

    [[nodiscard]] bool IsDirty() const override { return dirty; }
    void ClearDirty() override { dirty = false; }
    void SetDirty() override { dirty = true; }

private:
    bool dirty = false;
};

} // namespace Mirren::Core
