// The count that every sequence view answers, shared by the element and value vectors.
#pragma once

namespace Mirren::Containers
{

class IConstCount
{
public:
    [[nodiscard]] virtual int GetCount() const = 0;
    virtual ~IConstCount() {}
};

} // namespace Mirren::Containers
