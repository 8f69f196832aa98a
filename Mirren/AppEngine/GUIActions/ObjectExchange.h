// The object exchange record: one model object written as a file, or read back from one, with
// the applicative type that tells matching writers and readers apart and the object's data type.
// Also the pieces the clipboard provider and receiver share with the file forms.
#pragma once

#include "Mirren/Containers/NamedAttributes.h"
#include "Mirren/Core/Capture.h"
#include "Mirren/Core/CharString.h"
#include "Mirren/Core/Disconnect.h"
#include "Mirren/DataModel/ModelObjectLookup.h"
#include "Mirren/Serialization/Serialize.h"

namespace Mirren::Runtime
{
class IDynamicObject;
}

namespace Mirren::Core
{
class IMessageLog;
}

namespace Mirren::AppEngine
{
class IAppModelConnect;
}

namespace Mirren::AppEngine::GUIActions
{

// Applicative types that choose the system's own forms instead of the record.
inline constexpr const char* kSystemTextApplicativeType = "system::text";
inline constexpr const char* kSystemFilePathApplicativeType = "system::filepath";
// The start of the type part of a clipboard entry's format name; the object's data type follows.
inline constexpr const char* kObjectDataTypeKeyPrefix = "{A94BDC9F-2AAA-4E3B-B357-9653AF2678CC}";

// The record's root element as written; any name is accepted when read.
inline constexpr const char* kObjectFileRootName = "Export";

// The object under id, of any kind; a missing one is logged as
// "<id>: Unknown identifier (object does not exist).".
[[nodiscard]] Runtime::IDynamicObject* FindExchangedObject(IAppModelConnect& connector,
                                                           const Core::CCharString& id,
                                                           Core::IMessageLog* log);
// The engine's "alive" parameter, looked up with the kind word "object".
[[nodiscard]] DataModel::ParamObject* FindAliveParam(IAppModelConnect& connector,
                                                     Core::IMessageLog* log);

// The data type key of the object: the prefix followed by its data type (nothing for none).
[[nodiscard]] Core::CCharString MakeObjectDataTypeKey(const Runtime::IDynamicObject* object);
// The clipboard format of an exchange: the Unicode text format for "system::text", the file
// drop format for "system::filepath", otherwise the object clipboard's name built from the
// applicative type and the object's data type key.
[[nodiscard]] Core::CCharString MakeObjectExchangeFormatName(const Core::CCharString& applicativeType,
                                                             const Runtime::IDynamicObject* object);

// The entry "content" of a record: the object's metadata and value as the model state stores
// one object, with the default persistence policy.
class CObjectContentSerializer final : public virtual Serialization::ISerialize
{
public:
    explicit CObjectContentSerializer(const Runtime::IDynamicObject& object) : object(object) {}
    [[nodiscard]] bool Serialize(Serialization::IWriteDataStream& stream) const override;

private:
    const Runtime::IDynamicObject& object;
};

class CObjectContentDeSerializer final : public virtual Serialization::IDeSerialize
{
public:
    explicit CObjectContentDeSerializer(Runtime::IDynamicObject& object) : object(object) {}
    [[nodiscard]] bool DeSerialize(Serialization::IReadDataStream& stream) override;

private:
    Runtime::IDynamicObject& object;
};

// Stream attributes holding "ApplicativeContext" = the context; Get answers null for an empty
// context, which sets no attribute.
class CApplicativeContextAttributes
{
public:
    explicit CApplicativeContextAttributes(const Core::CCharString& context);
    [[nodiscard]] const Containers::IConstNamedAttributes* Get() const noexcept
    {
        return isEmpty ? nullptr : &attributes;
    }

private:
    Containers::CNamedAttributes attributes;
    bool isEmpty = true;
};

// One load or paste as one gesture of the user: from construction to destruction the object is
// inside a capture gesture (when it has one) and the alive parameter, when set and not 0, reads
// 0 and is put back to 1 afterwards.
class CObjectExchangeGesture
{
public:
    CObjectExchangeGesture(Runtime::IDynamicObject& object, DataModel::ParamObject* alive);
    CObjectExchangeGesture(const CObjectExchangeGesture&) = delete;
    CObjectExchangeGesture& operator=(const CObjectExchangeGesture&) = delete;
    ~CObjectExchangeGesture();

private:
    Core::ICapture* capture = nullptr;
    DataModel::ParamObject* restoredAlive = nullptr;
};

// Loads files into one model object. Its owners fill the fields directly.
class CObjectFileLoader : public virtual Core::IDisconnect
{
public:
    // The path as given (UTF-8): "system::filepath" writes it into a writable string; an object
    // with its own file format reads it; otherwise the record is read, refused when its
    // "applicative_type" or "data_type" differs from the loader's (an empty loader type and a
    // missing entry check nothing). False without target, for a missing or malformed file, a
    // refused record or a failed read.
    [[nodiscard]] bool LoadFromFile(const char* path);
    // Target and alive parameter become null.
    void Disconnect() override;

    Core::CCharString applicativeType;
    Core::CCharString loadContext;
    Runtime::IDynamicObject* object = nullptr;
    DataModel::ParamObject* alive = nullptr;
};

// Writes the object to path: by its own file format when it has one and that succeeds, else as a
// record whose three entries ("applicative_type", "data_type", "content") must all be written
// before the file is. The result of the file's writing; false, and no file, otherwise.
[[nodiscard]] bool SaveObjectToFile(Runtime::IDynamicObject* object, const char* path,
                                    const char* applicativeType, const char* saveContext);

} // namespace Mirren::AppEngine::GUIActions
