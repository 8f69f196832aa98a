// Building the tree of a skin's objects from their ids, and the "this" of script commands.
#include "Mirren/AppEngineAngelScript/ASScriptObjectTree.h"

#include "Mirren/Containers/Iterator.h"
#include "Mirren/Containers/ValueIterator.h"
#include "Mirren/Runtime/DynamicObjectsDictionary.h"

#include <charconv>
#include <cstring>

namespace Mirren::AppEngineAngelScript
{
namespace ScriptObjectTree
{

// A script member cannot be named after a reserved word.
constexpr const char* kReservedDefault = "default";
// The child is stored under this key, while its path keeps "default", because AddScriptObject
// builds paths from the unchanged name. The id "a.default" thus gives a member "defaultValue" with
// the path "a.default".
constexpr const char* kDefaultMember = "defaultValue";
constexpr const char* kThisWord = "this";
// Must stay the length of kThisWord: ReplaceScriptThis compares and skips this many characters.
constexpr std::size_t kThisLength = 4;

bool IsIdentifierChar(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

bool IsElementName(const std::string& name)
{
    // Only the leading bracket is tested, so "[3" counts as an element name too; AddChild is what
    // rejects it.
    return !name.empty() && name.front() == '[';
}

// The child of node called name, made when missing; null for a name that cannot be a child.
CScriptObjectNode* AddChild(CScriptObjectNode& node, std::string name,
                            Runtime::IDynamicObject* object, const std::string& path,
                            const std::string& className)
{
    if (name == kReservedDefault)
        name = kDefaultMember;
    // Empty names come from ids such as "a..b", "a." or "[3].x", where nothing stands before the
    // bracket. They are turned away before the map lookup below, so no entry is left behind.
    if (name.empty())
        return nullptr;
    const bool isElement = IsElementName(name);
    // The first "]" has to be the last character: "[3]" passes, "[3" has none, and "[3]x" has it
    // at 2 while the last position is 3.
    if (isElement && name.find(']') != name.size() - 1)
        return nullptr;
    auto& children = isElement ? node.elementChildren : node.namedChildren;
    // The lookup inserts a null entry for a new name, which the next branch must fill: the maps
    // are meant to hold nodes, not nulls.
    std::unique_ptr<CScriptObjectNode>& child = children[name];
    if (child == nullptr)
    {
        child = std::make_unique<CScriptObjectNode>();
        child->object = object;
        child->className = className;
    }
    else if (object != nullptr)
    {
        // Reached only with a real object, since a node that is merely passed through brings null.
        // The ids "a" and "a.b" therefore give the same tree in either order, and of two objects
        // with the same id the later one stays.
        child->object = object;
    }
    child->path = path;
    return child.get();
}

} // namespace ScriptObjectTree

std::vector<std::string> SplitScriptObjectId(const std::string& id)
{
    std::vector<std::string> names;
    std::size_t partStart = 0;
    while (true)
    {
        const std::size_t dot = id.find('.', partStart);
        // A dot at the very end leaves an empty last part, and an empty id gives a single empty
        // name, so the result is never an empty list.
        const std::string part =
            id.substr(partStart, dot == std::string::npos ? std::string::npos : dot - partStart);
        std::size_t pieceStart = 0;
        std::size_t bracket = part.find('[');
        // Without a bracket this is the whole part; with one it is the text before it, which is
        // empty when the part starts with "[".
        names.push_back(part.substr(0, bracket));
        while (bracket != std::string::npos)
        {
            pieceStart = bracket + 1;
            bracket = part.find('[', pieceStart);
            const std::size_t length =
                bracket == std::string::npos ? std::string::npos : bracket - pieceStart;
            // Each piece runs to the next "[" or the end of the part and gets back the bracket
            // that the search consumed: "grid[1][2]" gives grid, [1], [2].
            names.push_back("[" + part.substr(pieceStart, length));
        }
        if (dot == std::string::npos)
            return names;
        partStart = dot + 1;
    }
}

bool AddScriptObject(CScriptObjectNode& root, const std::string& id,
                     Runtime::IDynamicObject* object, const ScriptClassAssignments& classes)
{
    const std::vector<std::string> names = SplitScriptObjectId(id);
    CScriptObjectNode* node = &root;
    std::string path;
    for (std::size_t index = 0; index < names.size(); ++index)
    {
        const std::string& name = names[index];
        if (ScriptObjectTree::IsElementName(name))
            path += "[]";
        else
            path += (path.empty() ? "" : ".") + name;
        // All elements of a list share one path, so one assignment covers them: "list[3].x" is
        // looked up as "list", then "list[]", then "list[].x".
        const auto assigned = classes.find(path);
        const bool isLast = index + 1 == names.size();
        // Only the last name receives the object; the names before it are made or passed through
        // with null.
        node = ScriptObjectTree::AddChild(*node, name, isLast ? object : nullptr, path,
                                          assigned != classes.end() ? assigned->second
                                                                    : std::string());
        // Nodes made for the earlier names stay in the tree: "a.b..c" fails at its empty name but
        // leaves a and b.
        if (node == nullptr)
            return false;
    }
    return true;
}

std::unique_ptr<CScriptObjectNode>
BuildScriptObjectTree(const Runtime::IConstDynamicObjectsDictionary& objects,
                      const ScriptClassAssignments& classes)
{
    auto root = std::make_unique<CScriptObjectNode>();
    root->isRoot = true;
    const std::unique_ptr<Containers::IConstValueIterator<const char*>> names(
        objects.CreateNamesIterator());
    const std::unique_ptr<Containers::IIterator<Runtime::IDynamicObject>> entries(
        objects.CreateIterator());
    if (names == nullptr || entries == nullptr)
        return root;
    // Names and objects are paired purely by position, so both iterators have to advance together;
    // the loop ends with the shorter one.
    for (; !names->IsDone() && !entries->IsDone(); names->Next(), entries->Next())
    {
        const char* const name = names->GetCurrent();
        if (name != nullptr)
            static_cast<void>(AddScriptObject(*root, name, entries->GetCurrent(), classes));
    }
    return root;
}

int ReadScriptElementIndex(const std::string& name)
{
    // The shortest readable name is three characters, such as "[7]"; "[]" has no digits to parse.
    if (name.size() < 3 || name.front() != '[' || name.back() != ']')
        return -1;
    int index = -1;
    const char* const first = name.data() + 1;
    const char* const last = name.data() + name.size() - 1;
    const auto [end, error] = std::from_chars(first, last, index);
    // The parse has to consume everything between the brackets: "[12a]" stops early, "[-1]" parses
    // but is negative, and a number too large for int reports an error. All three give -1.
    return error == std::errc() && end == last && index >= 0 ? index : -1;
}

std::string ReplaceScriptThis(const std::string& code, const std::string& thisName)
{
    std::string result;
    result.reserve(code.size());
    std::size_t position = 0;
    while (position < code.size())
    {
        // Near the end of code, compare sees a shorter tail and fails, so the character after the
        // word is read only when the word fits. Neighbours are taken from code, not from result,
        // so inserted text cannot affect a later match: "this.x" changes, "thisValue" and "_this"
        // do not.
        const bool isWord =
            code.compare(position, ScriptObjectTree::kThisLength, ScriptObjectTree::kThisWord)
                == 0
            && (position == 0 || !ScriptObjectTree::IsIdentifierChar(code[position - 1]))
            && (position + ScriptObjectTree::kThisLength == code.size()
                || !ScriptObjectTree::IsIdentifierChar(
                    code[position + ScriptObjectTree::kThisLength]));
        if (isWord)
        {
            result += thisName;
            position += ScriptObjectTree::kThisLength;
        }
        else
        {
            result += code[position++];
        }
    }
    return result;
}

} // namespace Mirren::AppEngineAngelScript
