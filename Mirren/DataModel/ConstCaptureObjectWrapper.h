// The face of a read-only model value that follows other model objects: the skin model registers
// it as a value and, when the model is cleared, cuts it loose from what it follows.
#pragma once

#include "Mirren/Core/Disconnect.h"
#include "Mirren/DataModel/CaptureObject.h"

namespace Mirren::DataModel
{

// A read-only model value of type T with description Info that can be disconnected from its
// sources; after Disconnect it still answers as a value.
template<typename T, typename Info>
class TIConstCaptureObjectWrapper : public virtual TIConstCaptureObject<T, Info>,
                                    public virtual Core::IDisconnect
{
public:
    ~TIConstCaptureObjectWrapper() override {}
};

} // namespace Mirren::DataModel
