// The shape of a skin's objects as scripts see them: every id split into names, the names made a
// tree of nodes whose paths select the script classes the skin assigned.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace Mirren::Runtime
{
class IDynamicObject;
class IConstDynamicObjectsDictionary;
} // namespace Mirren::Runtime

namespace Mirren::AppEngineAngelScript
{

// One id component. Children are ordered by the bytes of their names as unsigned values, so the
// element [10] comes before [2]. Built afresh from a dictionary whenever it is needed.
struct CScriptObjectNode
{
    std::map<std::string, std::unique_ptr<CScriptObjectNode>> namedChildren;
    std::map<std::string, std::unique_ptr<CScriptObjectNode>> elementChildren;
    // Null for a component that is not itself an object (a in a.b). Not owned.
    Runtime::IDynamicObject* object = nullptr;
    // The id with every element name [n] written "[]".
    std::string path;
    // The class the skin assigned to the path when the node was made; empty for none.
    std::string className;
    bool isRoot = false;
};

// Path → class name, as SetObjectClass fills it.
using ScriptClassAssignments = std::unordered_map<std::string, std::string>;

// The names of id: split at every "."; every "[" starts a further name that keeps its "[" (the
// closing bracket stays too), so "list[3].x" gives list, [3], x.
[[nodiscard]] std::vector<std::string> SplitScriptObjectId(const std::string& id);

// Places object under id below root. False, with the rest of the id skipped and the object not
// stored, when a name is empty or a bracketed name does not end at its first "]".
bool AddScriptObject(CScriptObjectNode& root, const std::string& id,
                     Runtime::IDynamicObject* object, const ScriptClassAssignments& classes);

// A tree of every entry of objects (entry names as ids); ids that cannot be placed are ignored.
[[nodiscard]] std::unique_ptr<CScriptObjectNode>
BuildScriptObjectTree(const Runtime::IConstDynamicObjectsDictionary& objects,
                      const ScriptClassAssignments& classes);

// The element number between the brackets of name ("[12]" gives 12); -1 when it is not a
// decimal number that fits an int.
[[nodiscard]] int ReadScriptElementIndex(const std::string& name);

// code with every whole-word "this" replaced by thisName: the characters around it, where there
// are any, are not identifier characters (letters, digits, "_").
[[nodiscard]] std::string ReplaceScriptThis(const std::string& code, const std::string& thisName);

} // namespace Mirren::AppEngineAngelScript
