// Writing and reading the object exchange record as a file, and the gesture that brackets every
// load and paste.
#include "Mirren/AppEngine/GUIActions/ObjectExchange.h"

#include "Mirren/AppEngine/AppModelConnect.h"
#include "Mirren/Core/MessageLog.h"
#include "Mirren/DataModel/CaptureObject.h"
#include "Mirren/DataModel/DataModelPersistencyPolicy.h"
#include "Mirren/DataModel/FileLoader.h"
#include "Mirren/DataModel/FileSaver.h"
#include "Mirren/DataModel/MetadataKeys.h"
#include "Mirren/DataModel/MetadataSerialization.h"
#include "Mirren/DataModel/ObjectDataType.h"
#include "Mirren/Runtime/DynamicObject.h"
#include "Mirren/Serialization/ObjectClipboard.h"
#include "Mirren/Serialization/XmlDataObject.h"
#include "Mirren/System/ClipboardFormats.h"

#include <memory>
#include <string>

namespace Mirren::AppEngine::GUIActions
{

namespace
{

// Carries one model object to and from the exchange record and provides the pieces that files and
// the clipboard share. SaveObjectToFile and CObjectFileLoader let an object use its own file
// format before they fall back to an XML record with the three entries named here. The content
// entry is also what the clipboard serializers write and read, so a changed name must change for
// writer and reader alike. Loads and pastes run inside a CObjectExchangeGesture, which undoes its
// changes when it goes out of scope.
constexpr const char* kApplicativeTypeEntry = "applicative_type";
constexpr const char* kDataTypeEntry = "data_type";
constexpr const char* kContentEntry = "content";

// The string entry of the stream; false when it has none.
bool ReadRecordText(Serialization::IReadDataStream& stream, const char* name, std::string& text)
{
    char* read = nullptr;
    if (!stream.ReadString(name, read))
        return false;
    // ReadString hands over an array, freed here with delete[]; a null one counts as present but
    // empty.
    const std::unique_ptr<char[]> owned(read);
    text = owned != nullptr ? owned.get() : "";
    return true;
}

// The record of the file read into the object; false when it is refused or not read.
bool ReadObjectRecord(Serialization::CXmlDataObject& record, Runtime::IDynamicObject& object,
                      const Core::CCharString& applicativeType)
{
    std::string text;
    // The entry is compared only when it is present and the loader names a type. A record marked
    // "a" is refused by a loader for "b" but accepted by a loader with an empty type.
    if (ReadRecordText(record, kApplicativeTypeEntry, text) && !applicativeType.IsEmpty() &&
        !applicativeType.Equals(text.c_str()))
        return false;
    const char* const dataType = DataModel::GetObjectDataType(&object);
    // An object without a data type accepts any record. For one that has a type, a present but
    // empty entry is a mismatch as well, and that is what SaveObjectToFile writes for an object
    // without a type.
    if (ReadRecordText(record, kDataTypeEntry, text) && dataType != nullptr &&
        text != dataType)
        return false;
    return DataModel::ReadDynamicObject(record, kContentEntry, &object,
                                        &DataModel::CDataModelPersistencyPolicy::GetInstance());
}

} // namespace

Runtime::IDynamicObject* FindExchangedObject(IAppModelConnect& connector,
                                             const Core::CCharString& id, Core::IMessageLog* log)
{
    Runtime::IDynamicObject* const object = connector.GetObject(id.c_str());
    if (object == nullptr && log != nullptr)
        log->Log(Core::kMessageTypeError,
                 (std::string(id.c_str()) + ": Unknown identifier (object does not exist).")
                     .c_str(),
                 0);
    return object;
}

DataModel::ParamObject* FindAliveParam(IAppModelConnect& connector, Core::IMessageLog* log)
{
    return FindParamObject(connector, "alive", log, "object");
}

Core::CCharString MakeObjectDataTypeKey(const Runtime::IDynamicObject* object)
{
    std::string key(kObjectDataTypeKeyPrefix);
    // Objects without a data type all share the bare prefix as their key.
    if (const char* const dataType = DataModel::GetObjectDataType(object))
        key += dataType;
    return Core::CCharString(key.c_str());
}

Core::CCharString MakeObjectExchangeFormatName(const Core::CCharString& applicativeType,
                                               const Runtime::IDynamicObject* object)
{
    // The two system forms take the platform's format names, in which the object's data type plays
    // no part.
    if (applicativeType.Equals(kSystemTextApplicativeType))
        return Core::CCharString(Win32::GetUnicodeTextFormatName());
    if (applicativeType.Equals(kSystemFilePathApplicativeType))
        return Core::CCharString(Win32::GetFileDropFormatName());
    Core::CCharString formatName;
    Serialization::MakeFormatName(MakeObjectDataTypeKey(object).c_str(), applicativeType.c_str(),
                                  formatName);
    return formatName;
}

bool CObjectContentSerializer::Serialize(Serialization::IWriteDataStream& stream) const
{
    return DataModel::WriteDynamicObject(stream, kContentEntry, &object,
                                         &DataModel::CDataModelPersistencyPolicy::GetInstance());
}

bool CObjectContentDeSerializer::DeSerialize(Serialization::IReadDataStream& stream)
{
    return DataModel::ReadDynamicObject(stream, kContentEntry, &object,
                                        &DataModel::CDataModelPersistencyPolicy::GetInstance());
}

CApplicativeContextAttributes::CApplicativeContextAttributes(const Core::CCharString& context)
    : isEmpty(context.IsEmpty())
{
    if (!isEmpty)
        attributes.SetValue(DataModel::kApplicativeContextAttribute, context.c_str());
}

CObjectExchangeGesture::CObjectExchangeGesture(Runtime::IDynamicObject& object,
                                               DataModel::ParamObject* alive)
    : capture(Runtime::QueryInterface<Core::ICapture>(&object))
{
    // The capture opens before alive drops, and the destructor goes in reverse, so both changes of
    // alive fall inside the object's capture.
    if (capture != nullptr)
        capture->BeginCapture();
    // Remembered only if this gesture lowered it. A parameter that was already 0, as in a nested
    // gesture, stays 0 afterwards; one that read 0.5 comes back as 1.
    if (alive != nullptr && alive->GetValue() != 0.0)
    {
        alive->SetValue(0.0);
        restoredAlive = alive;
    }
}

CObjectExchangeGesture::~CObjectExchangeGesture()
{
    if (restoredAlive != nullptr)
        restoredAlive->SetValue(1.0);
    if (capture != nullptr)
        capture->EndCapture();
}

bool CObjectFileLoader::LoadFromFile(const char* path)
{
    if (object == nullptr || path == nullptr)
        return false;
    const CObjectExchangeGesture gesture(*object, alive);
    if (applicativeType.Equals(kSystemFilePathApplicativeType))
    {
        // A target that is not a writable string falls through and is treated as for any other
        // applicative type.
        if (auto* const string = Runtime::QueryInterface<DataModel::StringObject>(object))
        {
            string->SetValue(path);
            return true;
        }
    }
    // A failed Load is not final: the same path is then tried as a record.
    if (auto* const loader = Runtime::QueryInterface<DataModel::IFileLoader>(object))
    {
        if (loader->Load(path))
            return true;
    }
    Serialization::CXmlDataObject record("Root");
    const CApplicativeContextAttributes context(loadContext);
    record.SetAttributes(context.Get());
    if (!record.LoadFile(path))
        return false;
    return ReadObjectRecord(record, *object, applicativeType);
}

void CObjectFileLoader::Disconnect()
{
    object = nullptr;
    alive = nullptr;
}

bool SaveObjectToFile(Runtime::IDynamicObject* object, const char* path,
                      const char* applicativeType, const char* saveContext)
{
    if (object == nullptr || path == nullptr)
        return false;
    // The object's own format comes first; the record is built only if the object has none or Save
    // fails.
    if (auto* const saver = Runtime::QueryInterface<DataModel::IFileSaver>(object))
    {
        if (saver->Save(path))
            return true;
    }
    Serialization::CXmlDataObject record(kObjectFileRootName);
    const CApplicativeContextAttributes context(
        Core::CCharString(saveContext != nullptr ? saveContext : ""));
    record.SetAttributes(context.Get());
    const char* const dataType = DataModel::GetObjectDataType(object);
    const bool isTypeWritten = record.WriteString(
        kApplicativeTypeEntry, applicativeType != nullptr ? applicativeType : "");
    const bool isDataTypeWritten =
        record.WriteString(kDataTypeEntry, dataType != nullptr ? dataType : "");
    const bool isContentWritten = CObjectContentSerializer(*object).Serialize(record);
    // All three writes have been attempted by now. Checking them before SaveFile keeps an
    // incomplete record from reaching the path.
    if (!isTypeWritten || !isDataTypeWritten || !isContentWritten)
        return false;
    return record.SaveFile(path);
}

} // namespace Mirren::AppEngine::GUIActions
