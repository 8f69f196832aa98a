// The count that every sequence view answers, shared by the element and value vectors, and the
// resizing of sequences whose length is set from outside.
#pragma once

namespace Mirren::Containers
{

class IConstCount
{
public:
    [[nodiscard]] virtual int GetCount() const = 0;
    virtual ~IConstCount() {}
};

// A sequence whose length its user chooses.
class ICount : public virtual IConstCount
{
public:
    // Resizes the sequence; what new elements hold and what happens to removed ones is the
    // container's own rule.
    virtual void SetCount(int count) = 0;
    virtual ~ICount() {}
};

} // namespace Mirren::Containers
