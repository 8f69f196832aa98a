// The fixed sequence of one formula parse over the generated recognizers, the recognizers kept
// from one parse for the next, and their release in the reverse order of creation.
#include "Mirren/Math/FormulaParse.h"

#include "FormulaLexer.h"
#include "FormulaParser.h"

#include <cstring>
#include <limits>
#include <mutex>

namespace Mirren::Math
{

namespace
{

// The pools of a thousand tokens, or trees, a kept set may have filled.
constexpr ANTLR3_INT32 kMostKeptPools = 4;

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

void FreeRecognizers(CFormulaParse::CRecognizers& recognizers)
{
    if (recognizers.parser != nullptr)
        recognizers.parser->free(recognizers.parser);
    if (recognizers.tokens != nullptr)
        recognizers.tokens->free(recognizers.tokens);
    if (recognizers.lexer != nullptr)
        recognizers.lexer->free(recognizers.lexer);
    if (recognizers.anchor != nullptr)
        recognizers.anchor->close(recognizers.anchor);
    recognizers = {};
}

// Whether the recognizers stand as fresh ones do once their input is set: the runtime's reset
// leaves a recognizer's exception and error flag as an error left them (a later parse would report
// its own error with the exception of an earlier text), so only a parse that met no error at all
// hands its recognizers on.
bool IsClean(const CFormulaParse::CRecognizers& recognizers)
{
    const pANTLR3_RECOGNIZER_SHARED_STATE parser = recognizers.parser->pParser->rec->state;
    const pANTLR3_RECOGNIZER_SHARED_STATE lexer = recognizers.lexer->pLexer->rec->state;
    return parser->errorCount == 0 && parser->exception == nullptr && parser->error == ANTLR3_FALSE &&
           lexer->errorCount == 0 && lexer->exception == nullptr && lexer->error == ANTLR3_FALSE;
}

// Whether the recognizers' pools hold little enough to keep: a long text's tokens and trees fill
// pools that a kept set would hold until it is freed.
bool IsSmall(const CFormulaParse::CRecognizers& recognizers)
{
    const pANTLR3_TOKEN_FACTORY tokens = recognizers.lexer->pLexer->rec->state->tokFactory;
    const auto* const adaptor =
        static_cast<const ANTLR3_COMMON_TREE_ADAPTOR*>(recognizers.parser->adaptor->super);
    return (tokens == nullptr || tokens->thisPool < kMostKeptPools) &&
           (adaptor == nullptr || adaptor->arboretum == nullptr ||
            adaptor->arboretum->thisPool < kMostKeptPools);
}

// The recognizers the last clean parse to end handed back: none while none waits or a parse holds
// them. Freed with the module.
class CKeptRecognizers
{
public:
    ~CKeptRecognizers() { FreeRecognizers(kept); }

    // The kept set, which is kept no more; an empty one when none waits.
    CFormulaParse::CRecognizers Take()
    {
        const std::lock_guard<std::mutex> guard(lock);
        const CFormulaParse::CRecognizers taken = kept;
        kept = {};
        return taken;
    }

    // Keeps a clean, small set with parses left when none is kept; frees it otherwise.
    void Give(CFormulaParse::CRecognizers& given)
    {
        if (given.parser != nullptr && given.parses < CFormulaParse::kParsesPerRecognizers &&
            IsClean(given) && IsSmall(given))
        {
            const std::lock_guard<std::mutex> guard(lock);
            if (kept.parser == nullptr)
            {
                kept = given;
                given = {};
                return;
            }
        }
        FreeRecognizers(given);
    }

private:
    std::mutex lock;
    CFormulaParse::CRecognizers kept;
};

CKeptRecognizers& GetKeptRecognizers()
{
    static CKeptRecognizers kept;
    return kept;
}

// Makes the three recognizers over an empty input of their own; false, with whatever was made
// freed, when one could not be created.
bool MakeRecognizers(CFormulaParse::CRecognizers& made)
{
    static char empty[] = "";
    const auto text = reinterpret_cast<pANTLR3_UINT8>(empty);
    made.anchor = antlr3StringStreamNew(text, ANTLR3_ENC_8BIT, 0, text);
    if (made.anchor != nullptr)
        made.lexer = FormulaLexerNew(made.anchor);
    if (made.lexer != nullptr)
        made.tokens = antlr3CommonTokenStreamSourceNew(ANTLR3_SIZE_HINT, TOKENSOURCE(made.lexer));
    if (made.tokens != nullptr)
        made.parser = FormulaParserNew(made.tokens);
    if (made.parser != nullptr)
        return true;
    FreeRecognizers(made);
    return false;
}

// Sets the recognizers on the text's input: the lexer at its start, the token stream empty, the
// parser's error state cleared. The lexer's token pool is not started again: the runtime gives a
// token it hands out anew the input of its first use only, so every token of this parse comes
// from a place never used before.
void AimRecognizers(CFormulaParse::CRecognizers& recognizers, pANTLR3_INPUT_STREAM input)
{
    const pANTLR3_LEXER lexer = recognizers.lexer->pLexer;
    lexer->setCharStream(lexer, input);
    recognizers.tokens->reset(recognizers.tokens);
    const pANTLR3_BASE_RECOGNIZER parser = recognizers.parser->pParser->rec;
    parser->reset(parser);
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
    recognizers = GetKeptRecognizers().Take();
    if (recognizers.parser == nullptr && !MakeRecognizers(recognizers))
        return;
    AimRecognizers(recognizers, input);
    ++recognizers.parses;
    FormulaParser_Ctx_struct* const parser = recognizers.parser;
    const FormulaParser_formula_return result = parser->formula(parser);
    const pANTLR3_BASE_RECOGNIZER recognizer = parser->pParser->rec;
    // After a syntax error the rules return error nodes: the tree must not reach a builder.
    if (recognizer->getNumberOfSyntaxErrors(recognizer) != 0)
        return;
    tree = result.tree;
}

CFormulaParse::~CFormulaParse()
{
    GetKeptRecognizers().Give(recognizers);
    if (input != nullptr)
        input->close(input);
}

} // namespace Mirren::Math
