// One parse of a formula text: the generated lexer and parser run over the text, and the tree they
// build stays alive for the formula builders to walk until the parse object is destroyed.
#pragma once

#include <antlr3.h>

struct FormulaLexer_Ctx_struct;
struct FormulaParser_Ctx_struct;

namespace Mirren::Math
{

// The recognizers of one formula parse, owned by this object for its whole life. Construction
// runs the whole parse on the calling thread; nothing is shared with other parses, so any number
// of threads may parse at once, each with its own object. Lexical errors are written to the
// standard error stream by the runtime and skipped; only syntax errors make a text refused.
class CFormulaParse
{
public:
    // Texts whose brackets nest deeper than this are refused.
    static constexpr int kMaxBracketDepth = 200;

    // The text is not copied (the tokens point into it): it must stay alive and unchanged while
    // this object lives.
    explicit CFormulaParse(const char* formula);
    // Frees the parser, the token stream, the lexer and the input stream, in this order; the tree
    // and every token die with them.
    ~CFormulaParse();
    CFormulaParse(const CFormulaParse&) = delete;
    CFormulaParse& operator=(const CFormulaParse&) = delete;

    // The formula's tree, owned by this object. Null when the text is null, nests too deeply, is
    // not a formula (the parser counted a syntax error) or a recognizer could not be created.
    [[nodiscard]] pANTLR3_BASE_TREE GetTree() const { return tree; }

private:
    pANTLR3_INPUT_STREAM input = nullptr;
    FormulaLexer_Ctx_struct* lexer = nullptr;
    pANTLR3_COMMON_TOKEN_STREAM tokens = nullptr;
    FormulaParser_Ctx_struct* parser = nullptr;
    pANTLR3_BASE_TREE tree = nullptr;
};

} // namespace Mirren::Math
