// One model object offered to a clipboard or a drag: as an object clipboard entry named after
// the applicative type and the object's data type, or as plain text or a file drop.
#pragma once

#include "Mirren/Core/CharString.h"
#include "Mirren/Core/Disconnect.h"
#include "Mirren/GUI/DragDrop.h"

namespace Mirren::Runtime
{
class IDynamicObject;
}

namespace Mirren::AppEngine
{

// The owner sets the copy context and the applicative type, then the object. GUI thread.
class CObjectDataProvider : public virtual GUI::IClipboardDataProvider,
                            public virtual Core::IDisconnect
{
public:
    // Stores the object (not owned) and computes the format name.
    virtual void SetObject(Runtime::IDynamicObject* newObject);

    // The one format name.
    [[nodiscard]] Containers::IConstValueIterator<const char*>* GetSupportedTypes() override;
    // Writes the object into data under the format name; false without object, for another
    // requested format (null requests none), or when the object lacks what the form needs.
    bool WriteData(System::IClipboard& data, const char* typeName) override;
    void Disconnect() override;

    Core::CCharString copyContext;
    Core::CCharString applicativeType;

private:
    Runtime::IDynamicObject* object = nullptr;
    Core::CCharString formatName;
};

} // namespace Mirren::AppEngine
