// The formula language as the builders meet it: the trees of accepted texts, the refusal of texts
// that are not formulas, the tokens of every lexical form and the fixed token numbers and names.
#include "Mirren/Math/FormulaParse.h"

#include "tests/Mirren/Math/FormulaTrees.h"

#include <gtest/gtest.h>

#include <latch>
#include <string>
#include <thread>
#include <vector>

// Last: the generated headers define short token macros and redefine EOF.
#include "FormulaLexer.h"
#include "FormulaParser.h"

namespace Mirren::Math
{
namespace
{

using Testing::FormulaNodeText;
using Testing::FormulaTreeText;

// The parse is a named local, so the tree it holds stays alive while it is turned into text. The
// returned string is a copy, and callers never hold a pointer into a finished parse.
std::string ParsedTree(const char* formula)
{
    const CFormulaParse parse(formula);
    return FormulaTreeText(parse.GetTree());
}

// The ANTLR stream reads the caller's bytes in place instead of copying them, so the text must
// outlive the stream. That is also why the const has to be cast away: the runtime takes a plain
// pointer. The length leaves out the closing null, and the text serves as the stream's name as
// well.
pANTLR3_INPUT_STREAM NewInput(const char* text)
{
    const auto bytes = reinterpret_cast<pANTLR3_UINT8>(const_cast<char*>(text));
    return antlr3StringStreamNew(
        bytes, ANTLR3_ENC_8BIT, static_cast<ANTLR3_UINT32>(std::char_traits<char>::length(text)),
        bytes);
}

// A plain copy of the three things a test compares about a token, independent of the lexer that
// made it.
struct SToken
{
    ANTLR3_UINT32 type;
    std::string text;
    // 0 is the channel the parser reads; 99 is the hidden one, where blanks go.
    ANTLR3_UINT32 channel;

    // Compares all three fields, which lets EXPECT_EQ compare whole vectors of tokens.
    bool operator==(const SToken&) const = default;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of SToken.
// Without it a failed comparison would print raw bytes instead of the fields.
void PrintTo(const SToken& token, std::ostream* out)
{
    *out << "{" << token.type << ", \"" << token.text << "\", " << token.channel << "}";
}

// Every token the lexer sends for the text, hidden ones included, up to the end of input.
std::vector<SToken> Lex(const char* text)
{
    std::vector<SToken> tokens;
    const pANTLR3_INPUT_STREAM input = NewInput(text);
    const pFormulaLexer lexer = FormulaLexerNew(input);
    // Tokens are pulled straight from the lexer's token source. A token stream in between would
    // serve the parser's channel and pass over the hidden tokens.
    const pANTLR3_TOKEN_SOURCE source = TOKENSOURCE(lexer);
    for (;;)
    {
        const pANTLR3_COMMON_TOKEN token = source->nextToken(source);
        // The end token stops the loop and is not recorded, so a text that leaves no token gives
        // an empty vector.
        if (token->getType(token) == ANTLR3_TOKEN_EOF)
            break;
        // The token and its string belong to the lexer, so the characters are copied into a
        // std::string before the lexer is freed.
        const pANTLR3_STRING tokenText = token->getText(token);
        tokens.push_back({token->getType(token),
            reinterpret_cast<const char*>(tokenText->chars), token->getChannel(token)});
    }
    // The lexer refers to the input, so it goes first and the input last.
    lexer->free(lexer);
    input->close(input);
    return tokens;
}

// The recognizers over an empty text, for what they tell about themselves.
class CRecognizers
{
public:
    // Each object is built on the one before it: the lexer reads the input, the token stream pulls
    // from the lexer, and the parser reads the token stream.
    CRecognizers()
        : input(NewInput(""))
        , lexer(FormulaLexerNew(input))
        , tokens(antlr3CommonTokenStreamSourceNew(ANTLR3_SIZE_HINT, TOKENSOURCE(lexer)))
        , parser(FormulaParserNew(tokens))
    {
    }
    // Frees in the reverse order of construction, so nothing is released while a later object
    // still refers to it.
    ~CRecognizers()
    {
        parser->free(parser);
        tokens->free(tokens);
        lexer->free(lexer);
        input->close(input);
    }
    // A copy would hold the same four pointers and free them a second time.
    CRecognizers(const CRecognizers&) = delete;
    CRecognizers& operator=(const CRecognizers&) = delete;

    // Members are initialised in the order of declaration, whatever the constructor's list says,
    // so these four must stay in this order.
    const pANTLR3_INPUT_STREAM input;
    const pFormulaLexer lexer;
    const pANTLR3_COMMON_TOKEN_STREAM tokens;
    const pFormulaParser parser;
};

// A formula and its expected tree in the notation of FormulaTreeText: an operator shows its token
// name with its operands in brackets, a literal shows its own text, a call its function name with
// the arguments, and a parameter stands inside PARAM.
struct STreeCase
{
    const char* formula;
    const char* tree;
};

// Shared by three tests: the plain one, the one that mixes in refused texts and the one with
// several threads. A new row runs in all of them. The trees fix the meaning: 2^3^2 groups as
// (2^3)^2, which is 64 and not 512, and -2^2 as (-2)^2, which is 4 and not -4.
constexpr STreeCase kAcceptedCases[] = {
    // Every infix level is left-associative, the power included.
    {"1 - 2 - 3", "MINUS(MINUS(1,2),3)"},
    {"1 - 2 + 3", "PLUS(MINUS(1,2),3)"},
    {"2^3^2", "POW(POW(2,3),2)"},
    {"a % b / c * d", "MULT(DIV(MOD(PARAM(a),PARAM(b)),PARAM(c)),PARAM(d))"},
    {"a == b != c", "NOTEQUALS(EQUALS(PARAM(a),PARAM(b)),PARAM(c))"},
    {"a < b < c", "LTH(LTH(PARAM(a),PARAM(b)),PARAM(c))"},
    {"a <= b > c >= d", "GTEQ(GT(LTEQ(PARAM(a),PARAM(b)),PARAM(c)),PARAM(d))"},
    {"a or b or c", "OR(OR(PARAM(a),PARAM(b)),PARAM(c))"},
    {"a && b and c", "AND(AND(PARAM(a),PARAM(b)),PARAM(c))"},
    // The prefixes take a primary only, so they bind tighter than the power.
    {"-2^2", "POW(NEGATE(2),2)"},
    {"2^-1", "POW(2,NEGATE(1))"},
    {"-x * 2", "MULT(NEGATE(PARAM(x)),2)"},
    {"a - -b", "MINUS(PARAM(a),NEGATE(PARAM(b)))"},
    {"-(-1)", "NEGATE(NEGATE(1))"},
    {"not (not x)", "NOT(NOT(PARAM(x)))"},
    {"!x", "NOT(PARAM(x))"},
    {"not(x)", "NOT(PARAM(x))"},
    {"not a = b", "EQUALS(NOT(PARAM(a)),PARAM(b))"},
    // Precedence from the loosest level to the tightest.
    {"a or b and c", "OR(PARAM(a),AND(PARAM(b),PARAM(c)))"},
    {"a || b && c", "OR(PARAM(a),AND(PARAM(b),PARAM(c)))"},
    {"a and b = c", "AND(PARAM(a),EQUALS(PARAM(b),PARAM(c)))"},
    {"a = b < c", "EQUALS(PARAM(a),LTH(PARAM(b),PARAM(c)))"},
    {"1 + 2 * 3 > 4", "GT(PLUS(1,MULT(2,3)),4)"},
    {"2 * 3 ^ 2", "MULT(2,POW(3,2))"},
    {"(1 + 2) * 3", "MULT(PLUS(1,2),3)"},
    {"((1))", "1"},
    {"x = 1", "EQUALS(PARAM(x),1)"},
    {"x == 1", "EQUALS(PARAM(x),1)"},
    {"x <> 1", "NOTEQUALS(PARAM(x),1)"},
    {"x != 1", "NOTEQUALS(PARAM(x),1)"},
    // Parameters and calls.
    {"pi", "PARAM(pi)"},
    {"pi()", "pi()"},
    {"max(a, b)", "max(PARAM(a),PARAM(b))"},
    {"if(x > 0, 1, 0)", "if(GT(PARAM(x),0),1,0)"},
    {"f(g(1), -x, (2))", "f(g(1),NEGATE(PARAM(x)),2)"},
    {"min(a, b) >= 0.5 and not c", "AND(GTEQ(min(PARAM(a),PARAM(b)),0.5),NOT(PARAM(c)))"},
    {"x or(y)", "OR(PARAM(x),PARAM(y))"},
    // Every token that can begin an expression begins an argument.
    {"f('s', #d#, true, .5, not x, -1, 2, g, (3))",
        "f('s',#d#,true,.5,NOT(PARAM(x)),NEGATE(1),2,PARAM(g),3)"},
    // Keywords are lower case and end where no identifier character follows.
    {"order", "PARAM(order)"},
    {"true1", "PARAM(true1)"},
    {"not.x", "PARAM(not.x)"},
    {"and[0]", "PARAM(and[0])"},
    {"OR", "PARAM(OR)"},
    {"True", "PARAM(True)"},
    {"notify", "PARAM(notify)"},
    {"or1 or or2", "OR(PARAM(or1),PARAM(or2))"},
    {"a.b[2]", "PARAM(a.b[2])"},
    {"$v + _w", "PLUS(PARAM($v),PARAM(_w))"},
    // Literals keep their text as written.
    {"true", "true"},
    {"false or x", "OR(false,PARAM(x))"},
    {".5", ".5"},
    {"12.25", "12.25"},
    {"'a\\nb'", "'a\\nb'"},
    {"'\\u00e9\\t\\'\\\\'", "'\\u00e9\\t\\'\\\\'"},
    {"'\xC3\xA9'", "'\xC3\xA9'"},
    {"#2020-01-01#", "#2020-01-01#"},
    {"#a\tb 'c'#", "#a\tb 'c'#"},
    // Blanks separate tokens and leave nothing.
    {"\t1\n+\r2\f ", "PLUS(1,2)"},
};

TEST(FormulaGrammarTest, AcceptedTextsBuildTheirTrees)
{
    for (const auto& c : kAcceptedCases)
    {
        // Every row fails at the same source line, so the trace is what names the formula.
        SCOPED_TRACE(c.formula);
        EXPECT_EQ(ParsedTree(c.formula), c.tree);
    }
}

// Spellings that share a token type, such as "or" and "||", give the same tree in the table above,
// so only the node text can show which one was written. NEGATE and PARAM are nodes the grammar
// adds, with no spelling in the formula, and carry their own names.
TEST(FormulaGrammarTest, NodesKeepTheTextAsWritten)
{
    const struct
    {
        const char* formula;
        const char* rootText;
    } kCases[] = {
        {"a or b", "or"},
        {"a || b", "||"},
        {"a and b", "and"},
        {"a && b", "&&"},
        {"x = 1", "="},
        {"x == 1", "=="},
        {"x <> 1", "<>"},
        {"x != 1", "!="},
        {"a <= b", "<="},
        {"a % b", "%"},
        {"!x", "!"},
        {"not x", "not"},
        {"-x", "NEGATE"},
        {"x", "PARAM"},
        {"max(1)", "max"},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.formula);
        const CFormulaParse parse(c.formula);
        // The root is read next, so a missing tree ends the whole test here, and the remaining
        // rows do not run.
        ASSERT_NE(parse.GetTree(), nullptr);
        EXPECT_EQ(FormulaNodeText(parse.GetTree()), c.rootText);
    }
}

// The types are written as plain numbers, so a renumbered grammar fails here even though its
// macros would still agree with each other. A call without arguments is a bare IDENT node, 26,
// which sets f() apart from the parameter f, an IDENT under PARAM.
TEST(FormulaGrammarTest, LiteralLeavesHaveTheirTokenTypes)
{
    const struct
    {
        const char* formula;
        ANTLR3_UINT32 type;
    } kCases[] = {
        {"'s'", 6},
        {"42", 22},
        {"4.2", 23},
        {"#today#", 24},
        {"true", 25},
        {"false", 25},
        {"f()", 26},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.formula);
        const CFormulaParse parse(c.formula);
        const pANTLR3_BASE_TREE tree = parse.GetTree();
        ASSERT_NE(tree, nullptr);
        EXPECT_EQ(tree->getType(tree), c.type);
        EXPECT_EQ(tree->getChildCount(tree), 0u);
    }
}

// Dots and square brackets belong to the identifier, so "gain.db[1]" is one leaf and not a path or
// an index operation.
TEST(FormulaGrammarTest, ParameterIsAnIdentLeafUnderParam)
{
    const CFormulaParse parse("gain.db[1]");
    const pANTLR3_BASE_TREE tree = parse.GetTree();
    ASSERT_NE(tree, nullptr);
    ASSERT_EQ(tree->getType(tree), static_cast<ANTLR3_UINT32>(PARAM));
    ASSERT_EQ(tree->getChildCount(tree), 1u);
    // The runtime returns a child as an untyped pointer, hence the cast. The count checked just
    // above guarantees that child 0 exists.
    const auto name = static_cast<pANTLR3_BASE_TREE>(tree->getChild(tree, 0));
    EXPECT_EQ(name->getType(name), static_cast<ANTLR3_UINT32>(IDENT));
    EXPECT_EQ(FormulaNodeText(name), "gain.db[1]");
    EXPECT_EQ(name->getChildCount(name), 0u);
}

// Some refusals follow from rules seen elsewhere. A prefix takes a primary only, so "--1" fails
// where "-(-1)" passes. "1e5" becomes the integer 1 and the identifier e5, two operands with no
// operator. In "5.x" the lexer loses all three characters, which leaves an empty text, and that is
// refused too.
TEST(FormulaGrammarTest, RefusedTextsYieldNoTree)
{
    const char* const kCases[] = {
        // Syntax errors.
        "",
        " \t\r\n",
        "1 2",
        "(1",
        "1)",
        "()",
        "f(1,)",
        "f(,1)",
        "f(1 2)",
        "1 +",
        "+1",
        "a < ",
        "a b",
        "pi 1",
        "x not y",
        "--1",
        "!!x",
        "not not x",
        "not -x",
        "-!x",
        "or",
        "not",
        "1e5",
        "a = = b",
        // Lexical errors that leave nothing, or nothing that parses.
        "5.",
        ".",
        "5.x",
        "'\t'",
        "'open",
        "#2020-01-01",
        "'\\q'",
        "'\\u00g9'",
        "x + \xC3\xA9",
        "@",
        "x ? 1 : 0",
    };
    for (const char* formula : kCases)
    {
        SCOPED_TRACE(formula);
        const CFormulaParse parse(formula);
        EXPECT_EQ(parse.GetTree(), nullptr);
    }
}

// A null pointer is a valid argument and ends like a refused text: the constructor returns and the
// tree is null.
TEST(FormulaGrammarTest, NullTextYieldsNoTree)
{
    const CFormulaParse parse(nullptr);
    EXPECT_EQ(parse.GetTree(), nullptr);
}

// A lexical error does not refuse a formula by itself; what counts is whether the remaining tokens
// parse. In "3 + ~4" only the tilde is dropped and 3 + 4 remains, while in "a & b + 1" the b goes
// with the ampersand and a + 1 remains.
TEST(FormulaGrammarTest, LexicalErrorsAreSkippedWhenTheRestParses)
{
    const STreeCase kCases[] = {
        {"3 + ~4", "PLUS(3,4)"},
        {"\"x\"", "PARAM(x)"},
        {"a;", "PARAM(a)"},
        {"1 + 2 `", "PLUS(1,2)"},
        // A single bar or ampersand fails inside a fixed string, which skips a character itself:
        // the blank and the b after it are lost too.
        {"a | b", "PARAM(a)"},
        {"a & b + 1", "PLUS(PARAM(a),1)"},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.formula);
        EXPECT_EQ(ParsedTree(c.formula), c.tree);
    }
}

// Checks the lexer without the parser, so the expected lists show blanks and the gaps errors
// leave. The longest operator wins: "===" is "==" and then "=". A keyword ends only where no
// identifier character follows, so "true(" starts with a BOOLEAN but "true_" is one IDENT.
TEST(FormulaLexerTest, TokensOfEachLexicalForm)
{
    const struct
    {
        const char* text;
        std::vector<SToken> tokens;
    } kCases[] = {
        {"(", {{31, "(", 0}}},
        {")", {{32, ")", 0}}},
        {",", {{33, ",", 0}}},
        {"||", {{7, "||", 0}}},
        {"or", {{7, "or", 0}}},
        {"&&", {{8, "&&", 0}}},
        {"and", {{8, "and", 0}}},
        {"=", {{9, "=", 0}}},
        {"==", {{9, "==", 0}}},
        {"===", {{9, "==", 0}, {9, "=", 0}}},
        {"!=", {{10, "!=", 0}}},
        {"<>", {{10, "<>", 0}}},
        {"<", {{11, "<", 0}}},
        {"<=", {{12, "<=", 0}}},
        {">", {{13, ">", 0}}},
        {">=", {{14, ">=", 0}}},
        {"+-*/%^", {{15, "+", 0}, {16, "-", 0}, {17, "*", 0}, {18, "/", 0}, {19, "%", 0},
                       {20, "^", 0}}},
        {"!", {{21, "!", 0}}},
        {"not", {{21, "not", 0}}},
        {"!x", {{21, "!", 0}, {26, "x", 0}}},
        {"0123", {{22, "0123", 0}}},
        {"1e5", {{22, "1", 0}, {26, "e5", 0}}},
        {"3.25", {{23, "3.25", 0}}},
        {".5", {{23, ".5", 0}}},
        {"#1/2/2020 10:00#", {{24, "#1/2/2020 10:00#", 0}}},
        {"true", {{25, "true", 0}}},
        {"false", {{25, "false", 0}}},
        {"''", {{6, "''", 0}}},
        {"'it\\'s'", {{6, "'it\\'s'", 0}}},
        {"'\\u12aF'", {{6, "'\\u12aF'", 0}}},
        {"'\"\x7F\xFF'", {{6, "'\"\x7F\xFF'", 0}}},
        {"true(", {{25, "true", 0}, {31, "(", 0}}},
        {"true_", {{26, "true_", 0}}},
        {"false$", {{26, "false$", 0}}},
        {"or.x", {{26, "or.x", 0}}},
        {"not]", {{26, "not]", 0}}},
        {"False", {{26, "False", 0}}},
        {"AND", {{26, "AND", 0}}},
        {"x[0].y", {{26, "x[0].y", 0}}},
        {"a b", {{26, "a", 0}, {30, " ", 99}, {26, "b", 0}}},
        {"\t\n\f\r ", {{30, "\t", 99}, {30, "\n", 99}, {30, "\f", 99}, {30, "\r", 99},
                          {30, " ", 99}}},
        // A lexical error loses what the failed token had read and one more character.
        {"3 + ~4", {{22, "3", 0}, {30, " ", 99}, {15, "+", 0}, {30, " ", 99}, {22, "4", 0}}},
        {"5.", {}},
        {"5.x 1", {{30, " ", 99}, {22, "1", 0}}},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.text);
        // Compares the number and order of the tokens as well as their fields, so an extra or lost
        // token fails too.
        EXPECT_EQ(Lex(c.text), c.tokens);
    }
}

// Other tests here state token types as plain numbers, and the table of names below is indexed by
// them. Grammar types start at 4 because 0 to 3 are taken by the runtime, as the first four names
// below show.
TEST(FormulaGrammarTest, TokenTypesKeepTheirNumbers)
{
    const struct
    {
        int type;
        int number;
    } kCases[] = {
        {PARAM, 4}, {NEGATE, 5}, {STRING, 6}, {OR, 7}, {AND, 8}, {EQUALS, 9}, {NOTEQUALS, 10},
        {LTH, 11}, {LTEQ, 12}, {GT, 13}, {GTEQ, 14}, {PLUS, 15}, {MINUS, 16}, {MULT, 17},
        {DIV, 18}, {MOD, 19}, {POW, 20}, {NOT, 21}, {INTEGER, 22}, {FLOAT, 23}, {DATETIME, 24},
        {BOOLEAN, 25}, {IDENT, 26}, {EscapeSequence, 27}, {UnicodeEscape, 28}, {HexDigit, 29},
        {WS, 30}, {T__31, 31}, {T__32, 32}, {T__33, 33},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.number);
        EXPECT_EQ(c.type, c.number);
    }
}

// The position in kNames is the token type: entry 4 is PARAM and entry 33 the comma. A token added
// to the grammar needs its name at the matching place.
TEST(FormulaGrammarTest, ParserInstallsTheTokenNamesByType)
{
    const char* const kNames[] = {"<invalid>", "<EOR>", "<DOWN>", "<UP>", "PARAM", "NEGATE",
        "STRING", "OR", "AND", "EQUALS", "NOTEQUALS", "LTH", "LTEQ", "GT", "GTEQ", "PLUS", "MINUS",
        "MULT", "DIV", "MOD", "POW", "NOT", "INTEGER", "FLOAT", "DATETIME", "BOOLEAN", "IDENT",
        "EscapeSequence", "UnicodeEscape", "HexDigit", "WS", "'('", "')'", "','"};
    const CRecognizers recognizers;
    ASSERT_NE(recognizers.parser, nullptr);
    const pANTLR3_UINT8* names = recognizers.parser->pParser->rec->state->tokenNames;
    ASSERT_NE(names, nullptr);
    // The installed table is a bare pointer without a length, so the size of kNames bounds the
    // loop.
    for (size_t type = 0; type < std::size(kNames); ++type)
    {
        SCOPED_TRACE(type);
        EXPECT_STREQ(reinterpret_cast<const char*>(names[type]), kNames[type]);
    }
}

TEST(FormulaGrammarTest, RecognizersNameTheirGrammarFile)
{
    const CRecognizers recognizers;
    ASSERT_NE(recognizers.lexer, nullptr);
    ASSERT_NE(recognizers.parser, nullptr);
    EXPECT_STREQ(recognizers.lexer->getGrammarFileName(), "Formula.g");
    EXPECT_STREQ(recognizers.parser->getGrammarFileName(), "Formula.g");
}

// Nesting is bounded before parsing, so a pathological text cannot exhaust the stack.
TEST(FormulaGrammarTest, BracketNestingIsBounded)
{
    const int limit = CFormulaParse::kMaxBracketDepth;
    // Repeats the opening text, then closes one bracket per level. The opening text must therefore
    // hold exactly one open bracket: depth 2 with "sin(" and "x" gives "sin(sin(x))".
    const auto nested = [](int depth, const std::string& open, const std::string& inner) {
        std::string text;
        for (int level = 0; level < depth; ++level)
            text += open;
        return text + inner + std::string(static_cast<size_t>(depth), ')');
    };
    const std::string deepest = nested(limit, "(", "1");
    // The temporary parse lives until the end of the full expression, so its tree is still valid
    // while it is turned into text.
    EXPECT_EQ(FormulaTreeText(CFormulaParse(deepest.c_str()).GetTree()), "1");
    // The limit itself is accepted and one level more is refused, which pins the bound exactly.
    const std::string tooDeep = nested(limit + 1, "(", "1");
    EXPECT_EQ(CFormulaParse(tooDeep.c_str()).GetTree(), nullptr);
    // The brackets of calls count like plain ones. At this depth the answer must be a null tree
    // and not a stack overflow.
    const std::string tooDeepCalls = nested(100000, "sin(", "x");
    EXPECT_EQ(CFormulaParse(tooDeepCalls.c_str()).GetTree(), nullptr);
    // Closed brackets do not add up: only the depth counts.
    std::string wide;
    // Twice the limit in groups, side by side: with a limit of 2 the text would be
    // "(1)+(1)+(1)+(1)+1", whose depth never exceeds 1. A counter that did not go down at a
    // closing bracket would refuse it.
    for (int group = 0; group < 2 * limit; ++group)
        wide += "(1)+";
    wide += "1";
    EXPECT_NE(CFormulaParse(wide.c_str()).GetTree(), nullptr);
}

// The recognizers one parse ends with run the next: whatever came before (a refused text, one with
// a lexical error, a tree), each text parses as it does alone, past the parses one set runs.
TEST(FormulaGrammarTest, EachTextParsesAsAloneWhateverWasParsedBefore)
{
    const char* const kRefused[] = {"1 2", "f(1,)", "'open", "@", "x ? 1 : 0", "+1", "(1"};
    const STreeCase kSkippedErrors[] = {{"3 + ~4", "PLUS(3,4)"}, {"a | b", "PARAM(a)"}};
    std::size_t refused = 0;
    int parses = 0;
    // The condition is tested only between full passes over the table, so the last pass always
    // finishes and the total may exceed the bound. Going to three times the limit makes the test
    // cross the change of recognizers more than once.
    while (parses < 3 * CFormulaParse::kParsesPerRecognizers)
    {
        for (const auto& c : kAcceptedCases)
        {
            SCOPED_TRACE(c.formula);
            // The counter runs on from one pass to the next, so a row can meet a different refused
            // text each time.
            const char* const before = kRefused[refused++ % std::size(kRefused)];
            EXPECT_EQ(CFormulaParse(before).GetTree(), nullptr) << before;
            EXPECT_EQ(ParsedTree(c.formula), c.tree);
            const STreeCase& skipped = kSkippedErrors[parses % std::size(kSkippedErrors)];
            EXPECT_EQ(ParsedTree(skipped.formula), skipped.tree);
            // The same row again, now right after a text with a lexical error instead of a refused
            // one.
            EXPECT_EQ(ParsedTree(c.formula), c.tree);
            parses += 4;
        }
    }
}

// Two parses alive at once on one thread each have recognizers and a tree of their own.
TEST(FormulaGrammarTest, ParsesAliveAtOnceKeepTheirOwnTrees)
{
    (void)ParsedTree("1");
    // The earlier parse has finished, so its recognizers are free for this one. The next parse
    // starts while this one is still alive and must not take them over.
    const CFormulaParse first("a + b");
    const CFormulaParse second("c * d");
    EXPECT_EQ(FormulaTreeText(first.GetTree()), "PLUS(PARAM(a),PARAM(b))");
    EXPECT_EQ(FormulaTreeText(second.GetTree()), "MULT(PARAM(c),PARAM(d))");
    {
        // This parse begins and ends while the other two live.
        const CFormulaParse third("e - f");
        EXPECT_EQ(FormulaTreeText(third.GetTree()), "MINUS(PARAM(e),PARAM(f))");
    }
    // Read again after the third parse has gone: if its start or end had touched storage of the
    // first, this tree would have changed.
    EXPECT_EQ(FormulaTreeText(first.GetTree()), "PLUS(PARAM(a),PARAM(b))");
    EXPECT_EQ(ParsedTree("g / h"), "DIV(PARAM(g),PARAM(h))");
}

TEST(FormulaGrammarTest, ConcurrentParsesBuildTheirOwnTrees)
{
    constexpr int kThreads = 4;
    constexpr int kRounds = 3;
    // One counter per thread, sized before the threads start, so each thread writes only its own
    // element and no lock is needed.
    std::vector<int> wrongTrees(kThreads, 0);
    // Holds every thread until all four have arrived, so that the parses overlap instead of
    // running one after another.
    std::latch start(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
    {
        // The index is captured by value because the loop goes on changing it. The rest is
        // captured by reference and outlives the threads, which are joined below.
        threads.emplace_back([&, t] {
            start.arrive_and_wait();
            // Error recovery runs alongside the other threads' parses too.
            if (CFormulaParse("f(1,)").GetTree() != nullptr)
                ++wrongTrees[t];
            for (int round = 0; round < kRounds; ++round)
            {
                for (const auto& c : kAcceptedCases)
                {
                    if (ParsedTree(c.formula) != c.tree)
                        ++wrongTrees[t];
                }
            }
        });
    }
    // The joins come before the counters are read, so every write is finished and visible. A
    // thread still joinable at its destruction would also end the program.
    for (auto& thread : threads)
        thread.join();
    for (int t = 0; t < kThreads; ++t)
    {
        SCOPED_TRACE(t);
        EXPECT_EQ(wrongTrees[t], 0);
    }
}

} // namespace
} // namespace Mirren::Math
