// A model object written into and read from a script dictionary, as the proxies' SaveTo and
// LoadFrom do it. Not RT: the script's thread, while a script runs.
#pragma once

namespace AngelScript
{
class CScriptDictionary;
}

namespace Mirren::Runtime
{
class IDynamicObject;
}

namespace Mirren::AppEngineAngelScript
{

// Writes the object's value into dictionary through its serializer; false without an object, a
// serializer or a running script, or when writing fails.
[[nodiscard]] bool SaveObjectToDictionary(Runtime::IDynamicObject* object,
                                          AngelScript::CScriptDictionary& dictionary);
// Reads the object's value from dictionary through its deserializer; false as above.
[[nodiscard]] bool LoadObjectFromDictionary(Runtime::IDynamicObject* object,
                                            const AngelScript::CScriptDictionary& dictionary);

} // namespace Mirren::AppEngineAngelScript
