// Formula trees written as one line of text, such as "MINUS(MINUS(1,2),3)", so that a test states
// the whole tree it expects at once and a wrong node shows in the failure message.
#pragma once

#include <antlr3.h>

#include <string>

namespace Mirren::Math::Testing
{

// The node kinds that print as their token type's name, by the type numbers that the formula
// builders switch on: written out here rather than taken from the generated recognizers, so that
// a renumbered token shows as a wrong tree.
inline const char* FormulaOperatorName(ANTLR3_UINT32 type)
{
    switch (type)
    {
    case 4: return "PARAM";
    case 5: return "NEGATE";
    case 7: return "OR";
    case 8: return "AND";
    case 9: return "EQUALS";
    case 10: return "NOTEQUALS";
    case 11: return "LTH";
    case 12: return "LTEQ";
    case 13: return "GT";
    case 14: return "GTEQ";
    case 15: return "PLUS";
    case 16: return "MINUS";
    case 17: return "MULT";
    case 18: return "DIV";
    case 19: return "MOD";
    case 20: return "POW";
    case 21: return "NOT";
    default: return nullptr;
    }
}

inline bool IsFormulaLiteral(ANTLR3_UINT32 type)
{
    constexpr ANTLR3_UINT32 kString = 6;
    constexpr ANTLR3_UINT32 kFirstNumber = 22; // INTEGER, FLOAT, DATETIME, BOOLEAN
    constexpr ANTLR3_UINT32 kLastNumber = 25;
    return type == kString || (type >= kFirstNumber && type <= kLastNumber);
}

inline std::string FormulaNodeText(pANTLR3_BASE_TREE node)
{
    const pANTLR3_STRING text = node->getText(node);
    if (text == nullptr || text->chars == nullptr)
        return {};
    return reinterpret_cast<const char*>(text->chars);
}

// Operators, PARAM and NEGATE print as their type's name with their children in parentheses;
// literals print as their text; an IDENT prints as its text, followed by its argument list
// when it stands as a call, so "PARAM(pi)" is a parameter and "pi()" a call without arguments.
// Any other node prints as "<type N:text>"; a missing tree prints as "null".
inline std::string FormulaTreeText(pANTLR3_BASE_TREE tree, bool isParameterName = false)
{
    constexpr ANTLR3_UINT32 kIdent = 26;
    constexpr ANTLR3_UINT32 kParam = 4;
    if (tree == nullptr)
        return "null";
    const ANTLR3_UINT32 type = tree->getType(tree);
    const ANTLR3_UINT32 childCount = tree->getChildCount(tree);
    std::string head;
    if (const char* name = FormulaOperatorName(type))
        head = name;
    else if (type == kIdent || IsFormulaLiteral(type))
        head = FormulaNodeText(tree);
    else
        head = "<type " + std::to_string(type) + ":" + FormulaNodeText(tree) + ">";
    const bool isCall = type == kIdent && !isParameterName;
    if (childCount == 0 && !isCall && FormulaOperatorName(type) == nullptr)
        return head;
    std::string result = head + "(";
    for (ANTLR3_UINT32 i = 0; i < childCount; ++i)
    {
        const auto child = static_cast<pANTLR3_BASE_TREE>(tree->getChild(tree, i));
        if (i != 0)
            result += ",";
        result += FormulaTreeText(child, type == kParam);
    }
    return result + ")";
}

} // namespace Mirren::Math::Testing
