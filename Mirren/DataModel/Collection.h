// Collections of model objects, seen only as the faces under which dynamic objects hand them out.
#pragma once

namespace Mirren::DataModel
{

class IConstCollection
{
public:
    // Dynamic objects answer this face by the id; lookups name it, so it never changes.
    static constexpr const char* kInterfaceId = "{678763D0-382C-4946-A1B9-5F13ACD72127}";

    virtual ~IConstCollection() {}
};

class ICollection : public virtual IConstCollection
{
public:
    static constexpr const char* kInterfaceId = "{933F7F5A-E9E7-41f1-BD26-D139A3175F33}";

    virtual ~ICollection() {}
};

} // namespace Mirren::DataModel
