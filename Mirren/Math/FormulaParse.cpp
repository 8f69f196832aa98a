// The fixed sequence of one formula parse over the generated recognizers, and their release in
// the reverse order of creation.
#include "Mirren/Math/FormulaParse.h"

#include "FormulaLexer.h"
#include "FormulaParser.h"

#include <cstring>
#include <limits>

namespace Mirren::Math
{

namespace
{

// Each bracket level (a parenthesised expression or a call) costs the recursive-descent parser a
// dozen stack frames. Far beyond anything a person writes, a text nested deeper could exhaust the
// stack of the thread that parses it, so it is refused before parsing. Brackets inside strings
// and dates are counted too, which only ever refuses more.
bool IsNestedTooDeep(const char* formula)
{
    int depth = 0;
    for (const char* character = formula; *character != '\0'; ++character)
    {
        if (*character == '(' && ++depth > CFormulaParse::kMaxBracketDepth)
            return true;
        if (*character == ')' && depth > 0)
            --depth;
    }
    return false;
}

} // namespace

CFormulaParse::CFormulaParse(const char* formula)
{
    if (formula == nullptr || IsNestedTooDeep(formula))
        return;
    const size_t lengthBytes = std::strlen(formula);
    // The runtime counts characters in 32 bits; a longer text cannot be a formula.
    if (lengthBytes > std::numeric_limits<ANTLR3_UINT32>::max())
        return;
    // The 8-bit in-place stream reads the text where it lies and never writes to it; the text
    // also names the source in the runtime's diagnostics.
    const auto text = reinterpret_cast<pANTLR3_UINT8>(const_cast<char*>(formula));
    input = antlr3StringStreamNew(
        text, ANTLR3_ENC_8BIT, static_cast<ANTLR3_UINT32>(lengthBytes), text);
    if (input == nullptr)
        return;
    lexer = FormulaLexerNew(input);
    if (lexer == nullptr)
        return;
    tokens = antlr3CommonTokenStreamSourceNew(ANTLR3_SIZE_HINT, TOKENSOURCE(lexer));
    if (tokens == nullptr)
        return;
    parser = FormulaParserNew(tokens);
    if (parser == nullptr)
        return;
    const FormulaParser_formula_return result = parser->formula(parser);
    const pANTLR3_BASE_RECOGNIZER recognizer = parser->pParser->rec;
    // After a syntax error the rules return error nodes: the tree must not reach a builder.
    if (recognizer->getNumberOfSyntaxErrors(recognizer) != 0)
        return;
    tree = result.tree;
}

CFormulaParse::~CFormulaParse()
{
    if (parser != nullptr)
        parser->free(parser);
    if (tokens != nullptr)
        tokens->free(tokens);
    if (lexer != nullptr)
        lexer->free(lexer);
    if (input != nullptr)
        input->close(input);
}

} // namespace Mirren::Math
