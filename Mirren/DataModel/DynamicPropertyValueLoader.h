// Readers and writers of custom-property values in files of one format, created by name from a
// property description's metadata ("wav_file_loader", "ANY_file_saver"...).
#pragma once

namespace Mirren::DataModel::Objects
{

class IDynamicPropertyValue;

class IDynamicPropertyValueLoader
{
public:
    // The metadata entries are created as this interface by the id, so it never changes.
    static constexpr const char* kInterfaceId = "{B65A11D7-5588-436B-9418-4E0C965068B1}";

    // A new value read from the file at path (UTF-8), owned by the caller; null when the file
    // could not be read.
    [[nodiscard]] virtual IDynamicPropertyValue* Load(const char* path) = 0;
    virtual ~IDynamicPropertyValueLoader() {}
};

class IDynamicPropertyValueSaver
{
public:
    static constexpr const char* kInterfaceId = "{07868611-591A-4A07-8231-FCC096AFD03C}";

    // Writes value into the file at path (UTF-8). False when it could not.
    [[nodiscard]] virtual bool Save(const IDynamicPropertyValue& value, const char* path) = 0;
    virtual ~IDynamicPropertyValueSaver() {}
};

} // namespace Mirren::DataModel::Objects
