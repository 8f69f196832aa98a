// One parse of a formula text: the generated lexer and parser run over the text, and the tree they
// build stays alive for the formula builders to walk until the parse object is destroyed.
#pragma once

#include <antlr3.h>

struct FormulaLexer_Ctx_struct;
struct FormulaParser_Ctx_struct;

namespace Mirren::Math
{

// The recognizers of one formula parse, held by this object for its whole life. Construction
// runs the whole parse on the calling thread; no two live parse objects share recognizers, so any
// number of threads may parse at once, each with its own object. Lexical errors are written to
// the standard error stream by the runtime and skipped; only syntax errors make a text refused.
//
// Making the recognizers costs far more than a short formula's parse (the lexer and the parser's
// tree adaptor each clear a pool of a thousand tokens): the process keeps the recognizers of the
// last parse that ended without an error, and the next parse runs them again over its own text,
// until kParsesPerRecognizers parses have run on them or their pools hold a few thousand tokens
// (their tokens and trees stay in their pools until they are freed). A parse that finds none kept
// makes its own.
class CFormulaParse
{
public:
    // Texts whose brackets nest deeper than this are refused.
    static constexpr int kMaxBracketDepth = 200;
    // Parses run on one set of recognizers before it is freed.
    static constexpr int kParsesPerRecognizers = 256;

    // The text is not copied (the tokens point into it): it must stay alive and unchanged while
    // this object lives.
    explicit CFormulaParse(const char* formula);
    // Hands the recognizers back to be kept, or frees them; then closes the text's input stream.
    // The tree and every token are not to be used after.
    ~CFormulaParse();
    CFormulaParse(const CFormulaParse&) = delete;
    CFormulaParse& operator=(const CFormulaParse&) = delete;

    // The formula's tree, owned by this object. Null when the text is null, nests too deeply, is
    // not a formula (the parser counted a syntax error) or a recognizer could not be created.
    [[nodiscard]] pANTLR3_BASE_TREE GetTree() const { return tree; }

    // A lexer, its token stream and a parser over them, made over an empty input of their own
    // that stays open while they live: the runtime keeps the string factory of the first input a
    // lexer reads for its own texts and the parser's, so that factory must outlive every parse.
    struct CRecognizers
    {
        pANTLR3_INPUT_STREAM anchor = nullptr;
        FormulaLexer_Ctx_struct* lexer = nullptr;
        pANTLR3_COMMON_TOKEN_STREAM tokens = nullptr;
        FormulaParser_Ctx_struct* parser = nullptr;
        int parses = 0;
    };

private:
    pANTLR3_INPUT_STREAM input = nullptr;
    CRecognizers recognizers;
    pANTLR3_BASE_TREE tree = nullptr;
};

} // namespace Mirren::Math
