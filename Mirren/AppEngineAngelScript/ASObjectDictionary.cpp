// A model object written into and read from a script dictionary through its serializers.
#include "Mirren/AppEngineAngelScript/ASObjectDictionary.h"

#include "Mirren/AngelScriptEngine/ASDictionaryDataStream.h"
#include "Mirren/AngelScriptEngine/NativeGuard.h"
#include "Mirren/Runtime/DynamicObject.h"
#include "Mirren/Serialization/DataStreamAttribute.h"
#include "Mirren/Serialization/ValueSerialize.h"

#include <angelscript.h>

namespace Mirren::AppEngineAngelScript
{

namespace ASObjectDictionary
{

// The engine of the running script, null when no script runs.
AngelScript::asIScriptEngine* RunningEngine()
{
    // AngelScript keeps the active context per thread, so this finds the engine whose script made
    // the call on this thread, and gives null on a thread that is not inside a script call.
    AngelScript::asIScriptContext* const context = AngelScript::asGetActiveContext();
    return context != nullptr ? context->GetEngine() : nullptr;
}

} // namespace ASObjectDictionary

bool SaveObjectToDictionary(Runtime::IDynamicObject* object,
                            AngelScript::CScriptDictionary& dictionary)
{
    // The serializer is looked up as const because saving only reads the object, while loading
    // needs a mutable deserializer.
    const auto* const serializer = Runtime::QueryInterface<Serialization::IValueSerialize>(object);
    AngelScript::asIScriptEngine* const engine = ASObjectDictionary::RunningEngine();
    // Both conditions are tested before a stream exists, so a false from here leaves the
    // dictionary as it was.
    if (serializer == nullptr || engine == nullptr)
        return false;
    return AngelScriptEngine::CallGuarded(false, [&] {
        AngelScriptEngine::CASDictionaryWriteDataStream stream(engine, &dictionary, nullptr);
        // The attribute holds a pointer to the stream, so it is declared after it and destroyed
        // before it. Both end with the lambda.
        Serialization::CWriteDataStreamAttribute holder(&stream, "");
        return serializer->Serialize(holder);
    });
}

bool LoadObjectFromDictionary(Runtime::IDynamicObject* object,
                              const AngelScript::CScriptDictionary& dictionary)
{
    auto* const deserializer = Runtime::QueryInterface<Serialization::IValueDeSerialize>(object);
    AngelScript::asIScriptEngine* const engine = ASObjectDictionary::RunningEngine();
    // Returning here leaves the object's present value untouched, since no reading has begun.
    if (deserializer == nullptr || engine == nullptr)
        return false;
    return AngelScriptEngine::CallGuarded(false, [&] {
        AngelScriptEngine::CASDictionaryReadDataStream stream(engine, &dictionary, nullptr);
        Serialization::CReadDataStreamAttribute holder(&stream, "");
        // The result of DeSerialize becomes the result of the guarded call, so a refusal by the
        // object reaches the caller as false.
        return deserializer->DeSerialize(holder);
    });
}

} // namespace Mirren::AppEngineAngelScript
