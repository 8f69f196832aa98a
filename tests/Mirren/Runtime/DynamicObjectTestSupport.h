// Dynamic objects for the tests of dictionaries and lookups: objects that count their deletions
// and answer for a small set of test interfaces.
#pragma once

#include "Mirren/Runtime/DynamicObject.h"

namespace Mirren::Runtime::Testing
{

class IGauge
{
public:
    static constexpr const char* kInterfaceId = "{1435C2D4-1D5B-4878-8764-E9D146486BED}";
    static constexpr const char* kTypeName = "Testing::IGauge";

    [[nodiscard]] virtual int GetLevel() const = 0;
    virtual ~IGauge() {}
};

class ILabel
{
public:
    static constexpr const char* kInterfaceId = "{11570F6E-9BE6-4DED-A3D1-FF87AC7E8DBC}";

    [[nodiscard]] virtual const char* GetText() const = 0;
    virtual ~ILabel() {}
};

// A dynamic object that counts its deletions in a counter outside itself, so that the count can
// be read after it is gone. It answers for IDynamicObject only.
class CCountedObject : public virtual IDynamicObject
{
public:
    explicit CCountedObject(int& deletions) : deletions(deletions) {}
    ~CCountedObject() override { ++deletions; }

    [[nodiscard]] const void* GetInterface(const char* id) const override
    {
        return const_cast<CCountedObject*>(this)->GetInterface(id);
    }
    [[nodiscard]] void* GetInterface(const char* id) override
    {
        return AnswerInterface<IDynamicObject>(*this, id);
    }

private:
    int& deletions;
};

// A counted object that is also a gauge and a label. ILabel comes second among the bases, so a
// pointer to it differs from the object's address and a wrong cast shows.
class CGaugeObject : public CCountedObject, public virtual IGauge, public virtual ILabel
{
public:
    CGaugeObject(int& deletions, int level) : CCountedObject(deletions), level(level) {}

    [[nodiscard]] int GetLevel() const override { return level; }
    [[nodiscard]] const char* GetText() const override { return "gauge"; }

    using CCountedObject::GetInterface;
    [[nodiscard]] void* GetInterface(const char* id) override
    {
        return AnswerInterface<IDynamicObject, IGauge, ILabel>(*this, id);
    }

private:
    int level;
};

} // namespace Mirren::Runtime::Testing
