// One model object that takes data from a clipboard or a drop: an object clipboard entry of its
// applicative type and data type, or plain text or a file drop.
#pragma once

#include "Mirren/Core/CharString.h"
#include "Mirren/Core/Disconnect.h"
#include "Mirren/DataModel/ModelObjectLookup.h"
#include "Mirren/GUI/DragDrop.h"

namespace Mirren::Runtime
{
class IDynamicObject;
}

namespace Mirren::AppEngine::GUIActions
{

// The owner sets the paste context, the applicative type and the alive parameter, then the
// object. Every receive is one gesture of the user (see CObjectExchangeGesture). GUI thread.
class CObjectDataReceiver : public virtual GUI::IClipboardDataReceiver,
                            public virtual Core::IDisconnect
{
public:
    // Stores the object (not owned) and computes the format name.
    virtual void SetObject(Runtime::IDynamicObject* newObject);

    // The one format name.
    [[nodiscard]] Containers::IConstValueIterator<const char*>* GetSupportedTypes() override;
    [[nodiscard]] bool CanReceive(System::IClipboard& data) override;
    // False without object, when data holds nothing acceptable, or when the object lacks what
    // the form needs or refuses the value; the object is then unchanged.
    bool Receive(System::IClipboard& data) override;
    // The object and the alive parameter become null.
    void Disconnect() override;

    Core::CCharString pasteContext;
    Core::CCharString applicativeType;
    DataModel::ParamObject* alive = nullptr;

private:
    bool ReceiveText(System::IClipboard& data);
    bool ReceiveFilePath(System::IClipboard& data);

    Runtime::IDynamicObject* object = nullptr;
    Core::CCharString formatName;
};

} // namespace Mirren::AppEngine::GUIActions
