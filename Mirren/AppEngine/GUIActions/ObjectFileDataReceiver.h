// A file dropped on a skin's widget, loaded into one model object: accepted by the extension of
// its name, stored relative to a root folder when one contains it, its path and name written into
// model strings.
#pragma once

#include "Mirren/AppEngine/GUIActions/ObjectExchange.h"
#include "Mirren/Core/CharString.h"
#include "Mirren/DataModel/ModelObjectLookup.h"
#include "Mirren/GUI/DragDrop.h"

#include <string>
#include <vector>

namespace Mirren::AppEngine
{

// The owner fills the fields, then adds it to a drop target. GUI thread.
class CObjectFileDataReceiver final : public virtual GUI::IClipboardDataReceiver
{
public:
    CObjectFileDataReceiver();

    // The file drop form only.
    [[nodiscard]] Containers::IConstValueIterator<const char*>* GetSupportedTypes() override;
    // A dropped file whose extension the file types accept: an empty list or "*.*" takes every
    // file, otherwise "*" and the extension (its dot included, as the name writes it) must be a
    // whole ","-separated word of the list, compared byte for byte.
    [[nodiscard]] bool CanReceive(System::IClipboard& data) override;
    // Loads the object from the path relative to the first root folder that contains it (the
    // folder, a "/", then the rest), else, or when that fails, from the full path; then the path
    // string takes the relative path (the full one without a containing root) and the name
    // string the file's name without folder and extension. False, with target and strings
    // unchanged, when no file is dropped, it is not accepted, or neither load succeeds.
    bool Receive(System::IClipboard& data) override;

    // Its target, type, context and alive parameter are the receiver's.
    GUIActions::CObjectFileLoader loader;
    // ","-separated patterns "*.<extension>".
    Core::CCharString fileTypes;
    // Folders without their last "/".
    std::vector<std::string> rootFolders;
    Core::CCharString dataTypeName;
    DataModel::StringObject* pathString = nullptr;
    DataModel::StringObject* nameString = nullptr;

private:
    [[nodiscard]] bool IsAccepted(const std::string& path) const;
};

} // namespace Mirren::AppEngine
