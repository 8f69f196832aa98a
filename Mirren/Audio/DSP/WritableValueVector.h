// The writable side of a value vector: input and output values of filters are handed across as
// vectors that their owner fills entry by entry.
#pragma once

#include "Mirren/Containers/ValueVector.h"

namespace Mirren::Audio::DSP
{

// Indexes run from 0 to GetCount() - 1; an implementation says whether it checks them. Setting
// a value notifies nobody: values are plain data.
template<class T>
class IValueVector : public virtual Containers::IConstValueVector<T>
{
public:
    virtual void SetAt(int index, T value) = 0;
    virtual ~IValueVector() {}
};

} // namespace Mirren::Audio::DSP
