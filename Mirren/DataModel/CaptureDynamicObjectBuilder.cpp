// The interface sets of the dynamic objects that stand for model values, groups, collections and
// actions.
#include "Mirren/DataModel/CaptureDynamicObjectBuilder.h"

#include "Mirren/DataModel/Action.h"
#include "Mirren/DataModel/Collection.h"
#include "Mirren/DataModel/CurveInfo.h"
#include "Mirren/DataModel/CustomPropertyDeSerializer.h"
#include "Mirren/DataModel/CustomPropertyFileLoader.h"
#include "Mirren/DataModel/CustomPropertyFileSaver.h"
#include "Mirren/DataModel/ModelTypedValueSerializer.h"
#include "Mirren/DataModel/ModelValueSerializer.h"
#include "Mirren/DataModel/ObjectInfo.h"
#include "Mirren/DataModel/ObjectsGroup.h"
#include "Mirren/DataModel/ObjectsGroupContentValueSerializer.h"
#include "Mirren/DataModel/ParamInfo.h"
#include "Mirren/DataModel/PostCreateCallBack.h"
#include "Mirren/DataModel/StringInfo.h"
#include "Mirren/DataModel/SurfaceInfo.h"
#include "Mirren/Math/BinaryFunction.h"
#include "Mirren/Math/Function.h"
#include "Mirren/Runtime/DynamicObject.h"
#include "Mirren/Serialization/ValueSerialize.h"

#include <algorithm>
#include <cstddef>
#include <memory>
#include <type_traits>

namespace Mirren::DataModel
{
namespace
{

using Runtime::CDynamicObject;

// What the interface sets below add to the caller's extra count: the read-only set registers
// four faces and its serializer, the writable set two faces and its reader's two, a writable
// custom property a file loader as well.
constexpr int kReadOnlyFaceCount = 4;
constexpr int kWritableFaceCount = 2;
constexpr int kWritableCustomPropertyFaceCount = 3;
// Counts the one serializer that goes with the read-only faces. A read-only parameter created with
// extraCount 2 asks for room for 2 + 4 + 1 = 7 interfaces.
constexpr int kSerializerCount = 1;

// Makes the empty object that the functions below fill. The total is clamped at zero before the
// cast, because a negative int turned into std::size_t becomes a huge capacity: a read-only value
// with extraCount -10 comes to -5 and asks for 0, while extraCount -3 still asks for 2.
[[nodiscard]] std::unique_ptr<CDynamicObject> NewDynamicObject(int interfaceCount)
{
    return std::make_unique<CDynamicObject>(static_cast<std::size_t>(std::max(interfaceCount, 0)));
}

// Parameters and strings are plain values; curves, surfaces and custom properties typed records.
template<typename T>
inline constexpr bool kIsPlainValue = std::is_same_v<T, double> || std::is_same_v<T, const char*>;

// Picks the writer at compile time from the type through which the value is read: double and const
// char* take the plain serializer, a type such as const Math::IFunction& the typed one. Both names
// are spelled out, but only the chosen template is instantiated, so the other need not compile for
// that kind.
template<typename T, typename Info>
using TSerializer =
    std::conditional_t<kIsPlainValue<T>, ModelValueSerializer<TIConstCaptureObject<T, Info>>,
                       ModelTypedValueSerializer<TIConstCaptureObject<T, Info>>>;

// The reading counterpart of TSerializer. It must branch on the same kIsPlainValue test, so that a
// value is read back by the partner of the class that wrote it. It works on the writable capture,
// since reading stores into the object.
template<typename T, typename Info>
using TDeSerializer =
    std::conditional_t<kIsPlainValue<T>, ModelValueDeSerializer<TICaptureObject<T, Info>>,
                       ModelTypedValueDeSerializer<TICaptureObject<T, Info>>>;

// The faces shared by a value and a group: the object itself as Face, its value-changed and
// capture faces and its description.
template<typename Face>
[[nodiscard]] std::unique_ptr<CDynamicObject> NewReadOnlyObject(Face* object, bool takeOwnership,
                                                                int interfaceCount)
{
    // The callers pass the complete count, with their own additions already included; nothing is
    // added to it here.
    std::unique_ptr<CDynamicObject> dynamicObject = NewDynamicObject(interfaceCount);
    // The only registration in this function that can carry ownership. One object is registered
    // under several faces, so a second owning entry would have it deleted twice.
    static_cast<void>(dynamicObject->AddInterface<Face>(object, takeOwnership));
    static_cast<void>(
        dynamicObject->AddInterface<Core::IValueChangedEventProvider>(object, false));
    // The upcast from Face to each of these interfaces is implicit, so a new Face must derive from
    // them to be usable here.
    static_cast<void>(dynamicObject->AddInterface<Core::IConstCapture>(object, false));
    // The description belongs to the object and is returned by reference; its address is
    // registered without ownership and is valid only as long as the object lives. The pointer type
    // converts the description of each kind to the common base, so that all kinds answer under the
    // same interface.
    const IConstObjectInfo* const info = &object->GetInfo();
    static_cast<void>(dynamicObject->AddInterface<const IConstObjectInfo>(info, false));
    return dynamicObject;
}

// Adds the serializer to the shared faces. It is also the base layer of the writable values, which
// pass their own share of the count in through extraCount.
template<typename T, typename Info>
[[nodiscard]] std::unique_ptr<CDynamicObject>
NewReadOnlyValue(TIConstCaptureObject<T, Info>* capture, bool takeOwnership, int extraCount)
{
    // T and Info are deduced from the capture pointer, and Face becomes the read-only capture
    // interface, which is therefore the one that holds the ownership of the object, for writable
    // values too.
    std::unique_ptr<CDynamicObject> dynamicObject = NewReadOnlyObject(
        capture, takeOwnership, extraCount + kReadOnlyFaceCount + kSerializerCount);
    // The serializer is made for this object alone and owned by it whatever takeOwnership says. It
    // works on the borrowed capture pointer, so it must not be used after the capture is gone.
    static_cast<void>(dynamicObject->AddInterface<Serialization::IValueSerialize>(
        new TSerializer<T, Info>(capture), true));
    return dynamicObject;
}

// The reader answers IValueSerializable, which owns it, and IValueDeSerialize.
void AddReader(CDynamicObject& dynamicObject,
               std::unique_ptr<Serialization::IValueSerializable> reader)
{
    // Ownership leaves the unique_ptr here and is taken up by the first registration below. The
    // second one passes false, as both refer to the same reader. Its pointer converts implicitly,
    // so IValueSerializable has to derive from IValueDeSerialize.
    Serialization::IValueSerializable* const serializable = reader.release();
    static_cast<void>(
        dynamicObject.AddInterface<Serialization::IValueSerializable>(serializable, true));
    static_cast<void>(
        dynamicObject.AddInterface<Serialization::IValueDeSerialize>(serializable, false));
}

// Serves parameters, strings, curves and surfaces. Custom properties don't come through here,
// because their reader needs a callback and an invoker that TDeSerializer does not supply.
template<typename T, typename Info>
[[nodiscard]] std::unique_ptr<CDynamicObject> NewWritableValue(TICaptureObject<T, Info>* capture,
                                                               bool takeOwnership, int extraCount)
{
    // The reader is made before the dynamic object. If its construction throws, nothing has taken
    // the capture over yet, so a caller who passed takeOwnership still owns it.
    std::unique_ptr<Serialization::IValueSerializable> reader =
        std::make_unique<TDeSerializer<T, Info>>(capture);
    // The explicit arguments select the read-only layer for the same kind, and the writable
    // pointer converts to its read-only base. Ownership is settled in that call.
    std::unique_ptr<CDynamicObject> dynamicObject = NewReadOnlyValue<T, Info>(
        capture, takeOwnership, extraCount + kWritableFaceCount + kSerializerCount);
    // The capture is already registered, with its ownership, by the read-only layer, so the
    // writable faces are added as borrowed pointers.
    static_cast<void>(dynamicObject->AddInterface<TICaptureObject<T, Info>>(capture, false));
    static_cast<void>(dynamicObject->AddInterface<Core::ICapture>(capture, false));
    // Hands the reader over last; from here on the dynamic object deletes it.
    AddReader(*dynamicObject, std::move(reader));
    return dynamicObject;
}

// The read-only faces of a group and its content serializer.
[[nodiscard]] std::unique_ptr<CDynamicObject>
NewReadOnlyGroup(IConstObjectsGroup* group, bool takeOwnership, int extraCount,
                 const IDataModelPersistencyPolicy* policy)
{
    // Face is IConstObjectsGroup here, so the group is owned, if at all, through its read-only
    // interface, just as a value is.
    std::unique_ptr<CDynamicObject> dynamicObject =
        NewReadOnlyObject(group, takeOwnership, extraCount + kReadOnlyFaceCount + kSerializerCount);
    // The serializer gets the group and the policy as borrowed pointers; the policy must therefore
    // outlive the dynamic object, not only the builder. It may be null and is passed on as it is.
    static_cast<void>(dynamicObject->AddInterface<Serialization::IValueSerialize>(
        new CObjectsGroupContentValueSerializer(group, policy), true));
    return dynamicObject;
}

} // namespace

// Each call asks the factory again, so two users never share a callback through this method.
// Without a factory the loader and the reader are simply built with a null callback.
Objects::IPostCreateCallBack* CCaptureDynamicObjectBuilder::CreateCallback() const
{
    return callbackFactory == nullptr ? nullptr : callbackFactory->Create();
}

// Values. A null object gives no dynamic object: its faces could not be reached.

Runtime::CDynamicObject* CCaptureDynamicObjectBuilder::CreateExtensibleCaptureDynamicObject(
    Param* capture, bool takeOwnership, int extraCount) const
{
    // The test comes before any other step because building the faces calls GetInfo on the object.
    if (capture == nullptr)
        return nullptr;
    // T and Info are deduced from the alias Param, which selects the plain serializer and reader.
    // release() gives the finished object to the caller as a raw pointer that the caller must
    // delete.
    return NewWritableValue(capture, takeOwnership, extraCount).release();
}

Runtime::CDynamicObject* CCaptureDynamicObjectBuilder::CreateExtensibleCaptureDynamicObject(
    String* capture, bool takeOwnership, int extraCount) const
{
    if (capture == nullptr)
        return nullptr;
    // const char* counts as a plain value, so strings share the serializer templates of
    // parameters.
    return NewWritableValue(capture, takeOwnership, extraCount).release();
}

Runtime::CDynamicObject* CCaptureDynamicObjectBuilder::CreateExtensibleCaptureDynamicObject(
    Curve* capture, bool takeOwnership, int extraCount) const
{
    if (capture == nullptr)
        return nullptr;
    // The value type is a reference to a function object, not a plain value, so the typed
    // serializer and reader are chosen.
    return NewWritableValue(capture, takeOwnership, extraCount).release();
}

Runtime::CDynamicObject* CCaptureDynamicObjectBuilder::CreateExtensibleCaptureDynamicObject(
    Surface* capture, bool takeOwnership, int extraCount) const
{
    if (capture == nullptr)
        return nullptr;
    // Takes the same typed route as a curve, with the two-argument function as its value.
    return NewWritableValue(capture, takeOwnership, extraCount).release();
}

// Built by hand instead of through NewWritableValue: the reader is a class of its own, and a file
// loader is added. Both set the property through the same capture pointer.
Runtime::CDynamicObject* CCaptureDynamicObjectBuilder::CreateExtensibleCaptureDynamicObject(
    CustomProperty* capture, bool takeOwnership, int extraCount) const
{
    // Returning here also keeps the factory from being asked for callbacks that nobody would own.
    if (capture == nullptr)
        return nullptr;
    // The loader and the reader each get their own callback from a separate CreateCallback call,
    // while the invoker is shared and stays borrowed. Both are made before the dynamic object, so
    // a failure here leaves the ownership of the property with the caller.
    auto loader = std::make_unique<CCustomPropertyFileLoader>(capture, CreateCallback(), invoker);
    std::unique_ptr<Serialization::IValueSerializable> reader =
        std::make_unique<CCustomPropertyDeSerializer>(capture, CreateCallback(), invoker);
    // The template arguments name the value and description types of CustomProperty, so the
    // read-only layer registers it under ConstCustomProperty. A change to that alias in the header
    // has to be repeated here.
    std::unique_ptr<CDynamicObject> dynamicObject =
        NewReadOnlyValue<const Objects::IDynamicPropertyValue&, Objects::IConstCustomPropertyInfo>(
            capture, takeOwnership,
            extraCount + kWritableCustomPropertyFaceCount + kSerializerCount);
    static_cast<void>(dynamicObject->AddInterface<CustomProperty>(capture, false));
    static_cast<void>(dynamicObject->AddInterface<Core::ICapture>(capture, false));
    // The loader is owned through this single face, unlike the reader, which is registered under
    // two.
    static_cast<void>(dynamicObject->AddInterface<IFileLoader>(loader.release(), true));
    AddReader(*dynamicObject, std::move(reader));
    return dynamicObject.release();
}

Runtime::CDynamicObject* CCaptureDynamicObjectBuilder::CreateExtensibleCaptureDynamicObject(
    ConstParam* capture, bool takeOwnership, int extraCount) const
{
    if (capture == nullptr)
        return nullptr;
    // A read-only capture gets no reader and no ICapture, so a holder of the dynamic object finds
    // no interface here through which to set the value.
    return NewReadOnlyValue(capture, takeOwnership, extraCount).release();
}

Runtime::CDynamicObject* CCaptureDynamicObjectBuilder::CreateExtensibleCaptureDynamicObject(
    ConstString* capture, bool takeOwnership, int extraCount) const
{
    if (capture == nullptr)
        return nullptr;
    return NewReadOnlyValue(capture, takeOwnership, extraCount).release();
}

Runtime::CDynamicObject* CCaptureDynamicObjectBuilder::CreateExtensibleCaptureDynamicObject(
    ConstCurve* capture, bool takeOwnership, int extraCount) const
{
    if (capture == nullptr)
        return nullptr;
    return NewReadOnlyValue(capture, takeOwnership, extraCount).release();
}

Runtime::CDynamicObject* CCaptureDynamicObjectBuilder::CreateExtensibleCaptureDynamicObject(
    ConstSurface* capture, bool takeOwnership, int extraCount) const
{
    if (capture == nullptr)
        return nullptr;
    return NewReadOnlyValue(capture, takeOwnership, extraCount).release();
}

Runtime::CDynamicObject* CCaptureDynamicObjectBuilder::CreateExtensibleCaptureDynamicObject(
    ConstCustomProperty* capture, bool takeOwnership, int extraCount) const
{
    if (capture == nullptr)
        return nullptr;
    // The saver is added on top of the finished read-only object. Only this overload does so; a
    // writable custom property reaches NewReadOnlyValue directly and gets a loader in its place.
    std::unique_ptr<CDynamicObject> dynamicObject =
        NewReadOnlyValue(capture, takeOwnership, extraCount);
    static_cast<void>(
        dynamicObject->AddInterface<IFileSaver>(new CCustomPropertyFileSaver(capture), true));
    return dynamicObject.release();
}

// The CreateCaptureDynamicObject overloads for values forward to the extensible ones and only
// narrow the result to the interface; a null stays null. The static type of the pointer picks the
// overload, so a writable parameter passed as ConstParam* answers the read-only faces alone.
Runtime::IDynamicObject*
CCaptureDynamicObjectBuilder::CreateCaptureDynamicObject(Param* capture, bool takeOwnership,
                                                         int extraCount) const
{
    return CreateExtensibleCaptureDynamicObject(capture, takeOwnership, extraCount);
}

Runtime::IDynamicObject*
CCaptureDynamicObjectBuilder::CreateCaptureDynamicObject(String* capture, bool takeOwnership,
                                                         int extraCount) const
{
    return CreateExtensibleCaptureDynamicObject(capture, takeOwnership, extraCount);
}

Runtime::IDynamicObject*
CCaptureDynamicObjectBuilder::CreateCaptureDynamicObject(Curve* capture, bool takeOwnership,
                                                         int extraCount) const
{
    return CreateExtensibleCaptureDynamicObject(capture, takeOwnership, extraCount);
}

Runtime::IDynamicObject*
CCaptureDynamicObjectBuilder::CreateCaptureDynamicObject(Surface* capture, bool takeOwnership,
                                                         int extraCount) const
{
    return CreateExtensibleCaptureDynamicObject(capture, takeOwnership, extraCount);
}

// Forwards to the overload that also makes the file loader, so the factory's callbacks are used up
// by this route as well.
Runtime::IDynamicObject*
CCaptureDynamicObjectBuilder::CreateCaptureDynamicObject(CustomProperty* capture,
                                                         bool takeOwnership, int extraCount) const
{
    return CreateExtensibleCaptureDynamicObject(capture, takeOwnership, extraCount);
}

Runtime::IDynamicObject*
CCaptureDynamicObjectBuilder::CreateCaptureDynamicObject(ConstParam* capture, bool takeOwnership,
                                                         int extraCount) const
{
    return CreateExtensibleCaptureDynamicObject(capture, takeOwnership, extraCount);
}

Runtime::IDynamicObject*
CCaptureDynamicObjectBuilder::CreateCaptureDynamicObject(ConstString* capture, bool takeOwnership,
                                                         int extraCount) const
{
    return CreateExtensibleCaptureDynamicObject(capture, takeOwnership, extraCount);
}

Runtime::IDynamicObject*
CCaptureDynamicObjectBuilder::CreateCaptureDynamicObject(ConstCurve* capture, bool takeOwnership,
                                                         int extraCount) const
{
    return CreateExtensibleCaptureDynamicObject(capture, takeOwnership, extraCount);
}

Runtime::IDynamicObject*
CCaptureDynamicObjectBuilder::CreateCaptureDynamicObject(ConstSurface* capture, bool takeOwnership,
                                                         int extraCount) const
{
    return CreateExtensibleCaptureDynamicObject(capture, takeOwnership, extraCount);
}

Runtime::IDynamicObject*
CCaptureDynamicObjectBuilder::CreateCaptureDynamicObject(ConstCustomProperty* capture,
                                                         bool takeOwnership, int extraCount) const
{
    return CreateExtensibleCaptureDynamicObject(capture, takeOwnership, extraCount);
}

// Groups: the faces of a value, with the group's content as the serialized value.

Runtime::IDynamicObject*
CCaptureDynamicObjectBuilder::CreateCaptureDynamicObject(IConstObjectsGroup* group,
                                                         bool takeOwnership, int extraCount) const
{
    // Groups have no extensible variant, so the null test stands here instead of in a forwarded
    // call.
    if (group == nullptr)
        return nullptr;
    return NewReadOnlyGroup(group, takeOwnership, extraCount, policy).release();
}

Runtime::IDynamicObject*
CCaptureDynamicObjectBuilder::CreateCaptureDynamicObject(IObjectsGroup* group, bool takeOwnership,
                                                         int extraCount) const
{
    if (group == nullptr)
        return nullptr;
    // As with values, the reader exists before anything can take the group over. It gets the same
    // policy as the serializer, so both sides of the group's content follow one set of rules.
    std::unique_ptr<Serialization::IValueSerializable> reader =
        std::make_unique<CObjectsGroupContentValueDeSerializer>(group, policy);
    // The writable share is added to extraCount, and NewReadOnlyGroup adds the read-only share to
    // that. The group converts to IConstObjectsGroup, which carries the ownership.
    std::unique_ptr<CDynamicObject> dynamicObject = NewReadOnlyGroup(
        group, takeOwnership, extraCount + kWritableFaceCount + kSerializerCount, policy);
    // Borrowed, since the read-only face already holds the group.
    static_cast<void>(dynamicObject->AddInterface<IObjectsGroup>(group, false));
    static_cast<void>(dynamicObject->AddInterface<Core::ICapture>(group, false));
    AddReader(*dynamicObject, std::move(reader));
    return dynamicObject.release();
}

// Collections and actions: the object itself, a writable collection also as its read-only face.

Runtime::IDynamicObject*
CCaptureDynamicObjectBuilder::CreateCaptureDynamicObject(ICollection* collection,
                                                         bool takeOwnership, int extraCount) const
{
    // The two faces registered below; with extraCount 1 the object is made with room for 3.
    constexpr int kFaceCount = 2;
    std::unique_ptr<CDynamicObject> dynamicObject = NewDynamicObject(extraCount + kFaceCount);
    // Here the read-only face is the borrowed one and ICollection carries the ownership, the
    // reverse of values and groups. Just one of the two may own, as both point to the same
    // collection.
    static_cast<void>(dynamicObject->AddInterface<IConstCollection>(collection, false));
    static_cast<void>(dynamicObject->AddInterface<ICollection>(collection, takeOwnership));
    return dynamicObject.release();
}

Runtime::IDynamicObject*
CCaptureDynamicObjectBuilder::CreateCaptureDynamicObject(IConstCollection* collection,
                                                         bool takeOwnership, int extraCount) const
{
    // One face is registered, so it also carries the ownership; no serializer or description is
    // added for a collection.
    std::unique_ptr<CDynamicObject> dynamicObject = NewDynamicObject(extraCount + 1);
    static_cast<void>(dynamicObject->AddInterface<IConstCollection>(collection, takeOwnership));
    return dynamicObject.release();
}

Runtime::IDynamicObject*
CCaptureDynamicObjectBuilder::CreateCaptureDynamicObject(Objects::IConstAction* action,
                                                         bool takeOwnership, int extraCount) const
{
    // An action answers only IConstAction, which carries the ownership when it is handed over.
    std::unique_ptr<CDynamicObject> dynamicObject = NewDynamicObject(extraCount + 1);
    static_cast<void>(dynamicObject->AddInterface<Objects::IConstAction>(action, takeOwnership));
    return dynamicObject.release();
}

} // namespace Mirren::DataModel
