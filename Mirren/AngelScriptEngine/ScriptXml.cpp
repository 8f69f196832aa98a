// The XML module: scripts read XML text or files into a tree of XmlNode records (attributes in a
// dictionary, children in an array), change it freely and write it back; tinyxml2 parses and
// prints, and its documents live only inside one call.
#include "Mirren/AngelScriptEngine/ScriptModules.h"

#include "Mirren/AngelScriptEngine/ASRegistration.h"
#include "Mirren/AngelScriptEngine/NativeGuard.h"

#include <angelscript.h>
#include <angelscript/aswrappedcall.h>
#include <angelscript/scriptarray.h>
#include <angelscript/scriptdictionary.h>
#include <tinyxml2.h>

#include <algorithm>
#include <memory>
#include <atomic>
#include <string>
#include <vector>

namespace Mirren::AngelScriptEngine
{
namespace
{

enum XmlNodeType : int32_t
{
    kXmlElement = 0,
    kXmlComment = 1,
    kXmlText = 2,
};

// Trees deeper than this are neither read nor written: the conversions recurse.
constexpr int kMaxTreeDepth = 256;

// A script reference type without garbage collection; counted atomically, since a handle can
// reach a script thread inside an any. A node a script puts into its own children is never
// freed (writing refuses such a tree).
struct CXmlNode
{
    // Scripts write this field directly through its registered offset, so it can hold a value
    // outside the enum; the writer produces nothing for such a node.
    int32_t type = kXmlElement;
    // The tag of an element, or the content of a comment or text node.
    std::string name;
    // The node holds one reference to each of its two containers. Both are set once NewNode has
    // succeeded, and the writer uses them without a null check.
    CScriptDictionary* attributes = nullptr;
    CScriptArray* childNodes = nullptr;
    std::atomic<int32_t> refCount{1};

    // Relaxed order is enough here: the caller already holds a reference, so the node cannot
    // vanish meanwhile.
    void AddRef() { refCount.fetch_add(1, std::memory_order_relaxed); }
    void Release()
    {
        // fetch_sub gives the count before the decrement, so 1 means the last reference. Acquire
        // and release order makes other threads' writes to the node visible before it is deleted.
        if (refCount.fetch_sub(1, std::memory_order_acq_rel) != 1)
            return;
        // Null occurs when NewNode could not create this container.
        if (attributes != nullptr)
            attributes->Release();
        if (childNodes != nullptr)
            childNodes->Release();
        delete this;
    }
};

// The engine of the running script and what a conversion needs of it.
struct CXmlTypes
{
    asIScriptEngine* engine = nullptr;
    asITypeInfo* childArrayType = nullptr;
    int stringTypeId = 0;

    // Works only while a script is executing on this thread, because the engine comes from the
    // active context. Once an engine is found, the array type alone decides the result, so it has
    // to be registered.
    bool Find()
    {
        asIScriptContext* context = asGetActiveContext();
        engine = context != nullptr ? context->GetEngine() : nullptr;
        if (engine == nullptr)
            return false;
        childArrayType = engine->GetTypeInfoByDecl("array<XmlNode@>");
        stringTypeId = engine->GetTypeIdByDecl("string");
        return childArrayType != nullptr;
    }
};

CXmlNode* NewNode(const CXmlTypes& types)
{
    auto node = std::make_unique<CXmlNode>();
    node->attributes = CScriptDictionary::Create(types.engine);
    node->childNodes = CScriptArray::Create(types.childArrayType);
    if (node->attributes == nullptr || node->childNodes == nullptr)
    {
        // Release instead of a plain delete, so that a container that was created is given up too.
        node.release()->Release();
        return nullptr;
    }
    return node.release();
}

void CreateNode(asIScriptGeneric* call)
{
    CXmlNode* node = CallGuarded<CXmlNode*>(nullptr, [] {
        CXmlTypes types;
        return types.Find() ? NewNode(types) : nullptr;
    });
    // The creation reference passes to the script; null goes back when no engine or node was
    // available.
    call->SetReturnAddress(node);
}

// Copies a library node and everything below it into script nodes, recursively. The caller gets
// the one reference to the result, and a failure further down makes the whole conversion null. The
// root has depth 0, so depth 256 is still converted and 257 is not.
CXmlNode* ConvertIn(const tinyxml2::XMLNode& source, const CXmlTypes& types, int depth)
{
    if (depth > kMaxTreeDepth)
        return nullptr;
    CXmlNode* node = NewNode(types);
    if (node == nullptr)
        return nullptr;
    node->name = source.Value() != nullptr ? source.Value() : "";
    if (source.ToComment() != nullptr)
    {
        node->type = kXmlComment;
        return node;
    }
    if (source.ToText() != nullptr)
    {
        node->type = kXmlText;
        return node;
    }
    const tinyxml2::XMLElement* element = source.ToElement();
    if (element == nullptr)
        return node;
    for (const tinyxml2::XMLAttribute* a = element->FirstAttribute(); a != nullptr; a = a->Next())
    {
        std::string value = a->Value();
        // The dictionary stores its own copy, so the local string may go.
        node->attributes->Set(a->Name(), &value, types.stringTypeId);
    }
    for (const tinyxml2::XMLNode* child = element->FirstChild(); child != nullptr;
         child = child->NextSibling())
    {
        CXmlNode* converted = ConvertIn(*child, types, depth + 1);
        if (converted == nullptr)
        {
            // Releasing the parent also frees the children already inserted.
            node->Release();
            return nullptr;
        }
        // The array adds its own reference to the handle, taking the count from 1 to 2; the
        // Release after it drops ours, which leaves the array as sole owner.
        node->childNodes->InsertLast(&converted);
        converted->Release();
    }
    return node;
}

CXmlNode* ParseDocument(tinyxml2::XMLDocument& document, tinyxml2::XMLError loaded)
{
    if (loaded != tinyxml2::XML_SUCCESS)
        return nullptr;
    CXmlTypes types;
    // The first top-level element is the root; a declaration or comments outside it do not reach
    // the script.
    const tinyxml2::XMLElement* root = document.RootElement();
    if (!types.Find() || root == nullptr)
        return nullptr;
    return ConvertIn(*root, types, 0);
}

CXmlNode* XmlParse(const std::string& text)
{
    return CallGuarded<CXmlNode*>(nullptr, [&] {
        tinyxml2::XMLDocument document(true, tinyxml2::PRESERVE_WHITESPACE);
        return ParseDocument(document, document.Parse(text.c_str(), text.size()));
    });
}

CXmlNode* XmlParseFile(const std::string& file)
{
    return CallGuarded<CXmlNode*>(nullptr, [&] {
        tinyxml2::XMLDocument document(true, tinyxml2::PRESERVE_WHITESPACE);
        return ParseDocument(document, document.LoadFile(file.c_str()));
    });
}

// Builds the library's form of a script tree. A node met again on its own path, or nesting
// beyond kMaxTreeDepth, makes the whole write fail.
class CXmlWriter
{
public:
    CXmlWriter(tinyxml2::XMLDocument& document, const CXmlTypes& types, bool isSorted)
        : document(document), types(types), isSorted(isSorted)
    {
    }

    // The converted node, or null when the node gives none; isRefused tells a refused tree.
    tinyxml2::XMLNode* Convert(const CXmlNode& node)
    {
        // path holds the ancestors of this node, so a cycle is refused while a node shared by two
        // branches is simply written twice. Its size is the current depth: a node with 256
        // ancestors is refused.
        if (path.size() >= static_cast<size_t>(kMaxTreeDepth)
            || std::find(path.begin(), path.end(), &node) != path.end())
        {
            isRefused = true;
            return nullptr;
        }
        switch (node.type)
        {
        case kXmlComment:
            // The document owns the nodes it creates, so those left out of the tree after a
            // refusal go with it.
            return document.NewComment(node.name.c_str());
        case kXmlText:
            return document.NewText(node.name.c_str());
        case kXmlElement:
            break;
        default:
            // An unknown type gives null without a refusal: as a child it is skipped, as the root
            // it fails the write.
            return nullptr;
        }
        tinyxml2::XMLElement* element = document.NewElement(node.name.c_str());
        WriteAttributes(node, *element);
        path.push_back(&node);
        for (asUINT i = 0; i < node.childNodes->GetSize() && !isRefused; ++i)
        {
            // At gives the address of the array slot, and the slot holds the handle. A script may
            // have left it null; null children are skipped.
            const CXmlNode* child = *static_cast<CXmlNode* const*>(node.childNodes->At(i));
            tinyxml2::XMLNode* converted = child != nullptr ? Convert(*child) : nullptr;
            if (converted != nullptr)
                element->InsertEndChild(converted);
        }
        path.pop_back();
        // Even after a refusal further down an element comes back, so the caller has to ask
        // IsRefused as well.
        return element;
    }

    [[nodiscard]] bool IsRefused() const { return isRefused; }

private:
    void WriteAttributes(const CXmlNode& node, tinyxml2::XMLElement& element)
    {
        std::vector<std::string> keys;
        // The keys are gathered first so that they can be sorted; unsorted, they follow the
        // dictionary's own order.
        for (auto it = node.attributes->begin(); it != node.attributes->end(); ++it)
            keys.push_back(it.GetKey());
        if (isSorted)
            std::sort(keys.begin(), keys.end());
        for (const std::string& key : keys)
        {
            std::string value;
            // Get fails for a value that is not a string, so such an entry, say a number, is left
            // out; so is an empty key, which cannot name an attribute.
            if (!key.empty() && node.attributes->Get(key, &value, types.stringTypeId))
                element.SetAttribute(key.c_str(), value.c_str());
        }
    }

    tinyxml2::XMLDocument& document;
    const CXmlTypes& types;
    bool isSorted;
    bool isRefused = false;
    std::vector<const CXmlNode*> path;
};

// The document of a tree, declaration first; false when the tree gives no node or is refused.
bool BuildDocument(const CXmlNode& root, tinyxml2::XMLDocument& document, bool isSorted)
{
    CXmlTypes types;
    if (!types.Find())
        return false;
    CXmlWriter writer(document, types, isSorted);
    tinyxml2::XMLNode* converted = writer.Convert(root);
    if (converted == nullptr || writer.IsRefused())
        return false;
    document.InsertEndChild(document.NewDeclaration());
    document.InsertEndChild(converted);
    return true;
}

bool XmlWrite(const CXmlNode& root, std::string& text, bool isSorted)
{
    return CallGuarded(false, [&] {
        tinyxml2::XMLDocument document(true, tinyxml2::PRESERVE_WHITESPACE);
        if (!BuildDocument(root, document, isSorted))
            return false;
        // No file means printing into memory; true selects the compact form, without line breaks
        // and indentation.
        tinyxml2::XMLPrinter printer(nullptr, true);
        document.Print(&printer);
        // The printer's buffer ends with this lambda, so the hand-over happens here; a refused
        // tree returns earlier and leaves text untouched.
        AssignScriptString(text, printer.CStr());
        return true;
    });
}

bool XmlWriteFile(const CXmlNode& root, const std::string& file, bool isSorted)
{
    return CallGuarded(false, [&] {
        tinyxml2::XMLDocument document(true, tinyxml2::PRESERVE_WHITESPACE);
        if (!BuildDocument(root, document, isSorted))
            return false;
        // false selects the indented form, unlike the compact text of XmlWrite.
        return document.SaveFile(file.c_str(), false) == tinyxml2::XML_SUCCESS;
    });
}

} // namespace

bool RegisterXmlModule(asIScriptEngine* engine, bool isGeneric)
{
    CASRegistration r(engine, isGeneric);
    r.Check(engine->RegisterEnum("XmlNodeType"), "XmlNodeType");
    r.Check(engine->RegisterEnumValue("XmlNodeType", "kXmlElement", kXmlElement), "kXmlElement");
    r.Check(engine->RegisterEnumValue("XmlNodeType", "kXmlComment", kXmlComment), "kXmlComment");
    r.Check(engine->RegisterEnumValue("XmlNodeType", "kXmlText", kXmlText), "kXmlText");
    // Has to precede the factory, properties and functions, whose declarations name this type.
    r.Check(engine->RegisterObjectType("XmlNode", 0, asOBJ_REF), "XmlNode");
    // CreateNode is written against the generic interface, so it is registered that way in both
    // modes.
    r.Check(engine->RegisterObjectBehaviour("XmlNode", asBEHAVE_FACTORY, "XmlNode@ f()",
                                            asFUNCTION(CreateNode), asCALL_GENERIC),
            "XmlNode@ f()");
    const asECallConvTypes method = isGeneric ? asCALL_GENERIC : asCALL_THISCALL;
    r.Check(engine->RegisterObjectBehaviour("XmlNode", asBEHAVE_ADDREF, "void f()",
                                            isGeneric ? WRAP_MFN(CXmlNode, AddRef)
                                                      : asMETHOD(CXmlNode, AddRef),
                                            method),
            "XmlNode ADDREF");
    r.Check(engine->RegisterObjectBehaviour("XmlNode", asBEHAVE_RELEASE, "void f()",
                                            isGeneric ? WRAP_MFN(CXmlNode, Release)
                                                      : asMETHOD(CXmlNode, Release),
                                            method),
            "XmlNode RELEASE");
    r.Check(engine->RegisterObjectProperty("XmlNode", "XmlNodeType type", asOFFSET(CXmlNode, type)),
            "XmlNodeType type");
    r.Check(engine->RegisterObjectProperty("XmlNode", "string name", asOFFSET(CXmlNode, name)),
            "string name");
    // The field is a pointer, and the & makes the engine follow it: scripts change the contents,
    // while the pointer stays the node's own.
    r.Check(engine->RegisterObjectProperty("XmlNode", "dictionary& attributes",
                                           asOFFSET(CXmlNode, attributes)),
            "dictionary& attributes");
    r.Check(engine->RegisterObjectProperty("XmlNode", "array<XmlNode@>& childNodes",
                                           asOFFSET(CXmlNode, childNodes)),
            "array<XmlNode@>& childNodes");
    const CASFunction kGlobals[] = {
        {"XmlNode@ XmlParseFile(const string& file)", asFUNCTION(XmlParseFile),
         WRAP_FN(XmlParseFile)},
        {"XmlNode@ XmlParse(const string& str)", asFUNCTION(XmlParse), WRAP_FN(XmlParse)},
        {"bool XmlWriteFile(const XmlNode& in xml,const string& file,bool sortAttributes=false)",
         asFUNCTION(XmlWriteFile), WRAP_FN(XmlWriteFile)},
        {"bool XmlWrite(const XmlNode& in xml,string& out str,bool sortAttributes=false)",
         asFUNCTION(XmlWrite), WRAP_FN(XmlWrite)},
    };
    r.RegisterGlobalFunctions(kGlobals);
    return r.IsOk();
}

} // namespace Mirren::AngelScriptEngine
