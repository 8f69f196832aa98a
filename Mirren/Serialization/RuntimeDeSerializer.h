// Reading a typed-value record back into a value whose class is known only from the record: the
// reader keeps the caller's object when the record names its class and creates one of the named
// class through the object factory otherwise.
#pragma once

#include "Mirren/Core/CharString.h"
#include "Mirren/Core/Command.h"
#include "Mirren/Core/StringFunctions.h"
#include "Mirren/Runtime/ObjectFactory.h"
#include "Mirren/Runtime/TypeIds.h"
#include "Mirren/Serialization/DataStream.h"
#include "Mirren/Serialization/Serialize.h"
#include "Mirren/Serialization/TypeRecordEntries.h"
#include "Mirren/Serialization/TypeSerializer.h"

#include <memory>
#include <type_traits>

namespace Mirren::Serialization
{

// Reads the record that CTypeSerializer writes into the caller's slot, a T* (curves, surfaces,
// constants, custom property values).
//
// T must have:
//  - an interface id through Runtime::TTypeIds<T> (T::kInterfaceId), under which the classes
//    that the record may name are registered in the object factory;
//  - a virtual destructor, since a new object that fails to read is deleted as a T;
//  - objects that are ITypeSerializable: T derives from it, or every class behind T implements
//    it as well (it is then reached by a cross cast). GetTypeId gives an object's class id and
//    the IDeSerialize face reads its content. An object without it can be neither reused nor
//    read into.
//
// The reader never deletes the object that the slot held before: when it puts another object
// or null in the slot, the previous object stays with whoever owns it. Objects that it creates
// and puts in the slot belong to the caller.
template<class T>
class TRuntimeDeSerializer : public virtual IDeSerialize
{
    static_assert(std::has_virtual_destructor_v<T>,
                  "objects created by the reader are deleted through T");

public:
    // Told about every object that the reader creates, before the object reads its content, so
    // that it can connect the object first (a value that finishes loading later, for example).
    using IPostCreateListener = Core::TIArgCommand<T*>;

    // slot (null: every read fails) and postCreate (null: nobody is told) are borrowed and must
    // outlive the reader.
    explicit TRuntimeDeSerializer(T** slot, IPostCreateListener* postCreate = nullptr) noexcept
        : slot(slot), postCreate(postCreate)
    {
    }

    // - "isNull" true: the slot is set to null; true.
    // - "isNull" missing from a complete stream: false, slot untouched.
    // - no "type": an incremental stream reads the content into the slot's object (false when
    //   the slot is empty); a complete stream fails, slot untouched.
    // - "type" equal to the class id of the slot's object: that object reads the content, and
    //   stays in the slot whatever the result.
    // - another "type": a new object of that class is created as T, the listener is told, and
    //   the object reads the content; on success it goes into the slot. The slot is set to null
    //   when no object could be created or the new one failed to read (it is then deleted).
    // The content is read from the object named after "content" and the class id (see
    // CTypeSerializer::GetContentEntryName), or, when that read fails, from "content".
    [[nodiscard]] bool DeSerialize(IReadDataStream& stream) override
    {
        if (slot == nullptr)
            return false;
        bool isNull = false;
        if (stream.ReadBool(kTypeRecordIsNullEntry, isNull))
        {
            if (isNull)
            {
                *slot = nullptr;
                return true;
            }
        }
        else if (!stream.IsIncremental())
        {
            return false;
        }
        char* typeText = nullptr;
        // A missing entry leaves typeText null, as does a type stored as null.
        static_cast<void>(stream.ReadString(kTypeRecordTypeEntry, typeText));
        const std::unique_ptr<char[]> typeId(typeText);
        if (typeId == nullptr)
            return stream.IsIncremental() && ReadInPlace(stream);
        T* const current = *slot;
        if (current != nullptr && Core::StringEquals(GetTypeId(current), typeId.get()))
            return ReadContent(stream, current, typeId.get());
        return CreateAndRead(stream, typeId.get());
    }

private:
    [[nodiscard]] static ITypeSerializable* AsTypeSerializable(T* object)
    {
        if constexpr (std::is_convertible_v<T*, ITypeSerializable*>)
            return object;
        else
            return dynamic_cast<ITypeSerializable*>(object);
    }

    [[nodiscard]] static const char* GetTypeId(T* object)
    {
        const ITypeSerializable* const serializable = AsTypeSerializable(object);
        return serializable == nullptr ? nullptr : serializable->GetTypeId();
    }

    // The content of a record without "type", read into the slot's object under its own class id.
    [[nodiscard]] bool ReadInPlace(IReadDataStream& stream)
    {
        T* const current = *slot;
        if (current == nullptr)
            return false;
        return ReadContent(stream, current, GetTypeId(current));
    }

    [[nodiscard]] static bool ReadContent(IReadDataStream& stream, T* object, const char* typeId)
    {
        ITypeSerializable* const serializable = AsTypeSerializable(object);
        if (serializable == nullptr)
            return false;
        Core::CCharString contentName;
        CTypeSerializer::GetContentEntryName(typeId, contentName);
        if (stream.ReadObject(contentName.c_str(), *serializable))
            return true;
        return stream.ReadObject(kTypeRecordContentEntry, *serializable);
    }

    [[nodiscard]] bool CreateAndRead(IReadDataStream& stream, const char* typeId)
    {
        // The factory hands the object out as a T converted to void*.
        std::unique_ptr<T> created(
            static_cast<T*>(Runtime::CreateObject(typeId, Runtime::TTypeIds<T>::GetInterfaceId())));
        if (created == nullptr)
        {
            *slot = nullptr;
            return false;
        }
        if (postCreate != nullptr)
            postCreate->Execute(created.get());
        if (!ReadContent(stream, created.get(), typeId))
        {
            *slot = nullptr;
            return false;
        }
        *slot = created.release();
        return true;
    }

    T** const slot;
    IPostCreateListener* const postCreate;
};

} // namespace Mirren::Serialization
