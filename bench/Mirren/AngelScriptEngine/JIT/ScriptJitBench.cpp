// Numeric scripts run by the interpreter and as compiled code in the same run: each pair prints
// interpreted time / compiled time (the goal is 5 or more) once both runs gave the same result,
// and the compiler's own time is printed per thousand byte-code words.
#include "Mirren/AngelScriptEngine/JIT/JITCompiler.h"

#include "bench/Support/RatioReport.h"

#include <angelscript.h>
#include <angelscript/scriptarray.h>
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace
{

using namespace AngelScript;
using Mirren::AngelScriptEngine::JIT::asCJITCompiler;

// The compiled-to-interpreted speed the scripts aim at.
constexpr double kGoalRatio = 5.0;

struct ScriptCase
{
    const char* name;
    const char* script;
};

// Each script's int64 run() returns a figure that both runs must agree on.
constexpr ScriptCase kScripts[] = {
    {"IntegerLoop",
     "int64 run() { int64 s = 0; uint32 x = 12345;\n"
     "for (int i = 0; i < 200000; i++) { s += i % 7; x ^= x << 13; x ^= x >> 17; x ^= x << 5;\n"
     "s += int64(x & 255) - (i >> 3); }\n"
     "return s; }"},
    {"DoubleLoop",
     "int64 run() { double acc = 0;\n"
     "for (int i = 0; i < 20000; i++) { double x = i * 0.001;\n"
     "acc += ((3.5 * x - 2.25) * x + 1.125) * x - 0.5; }\n"
     "int escapes = 0;\n"
     "for (int py = 0; py < 24; py++) for (int px = 0; px < 32; px++) {\n"
     "double cr = -2.0 + px * 2.5 / 32; double ci = -1.25 + py * 2.5 / 24;\n"
     "double zr = 0, zi = 0; int n = 0;\n"
     "while (n < 64 && zr * zr + zi * zi < 4.0) { double t = zr * zr - zi * zi + cr;\n"
     "zi = 2 * zr * zi + ci; zr = t; n++; }\n"
     "escapes += n; }\n"
     "return int64(acc) + escapes; }"},
    {"NestedArrayLoops",
     "int64 run() { array<int> values(256);\n"
     "for (uint i = 0; i < values.length(); i++) values[i] = int(i * 7 % 31);\n"
     "int64 s = 0;\n"
     "for (int pass = 0; pass < 40; pass++) for (uint i = 0; i < values.length(); i++)\n"
     "for (uint j = 0; j < 8; j++) s += values[(i + j) & 255] * int(j + 1);\n"
     "return s; }"},
    {"SwitchLoop",
     "int64 run() { int64 s = 0;\n"
     "for (int i = 0; i < 200000; i++) { switch (i & 7) {\n"
     "case 0: s += 3; break; case 1: s -= 1; break; case 2: s ^= i; break;\n"
     "case 3: s += i >> 2; break; case 4: s *= 3; s %= 1000003; break;\n"
     "case 5: s += 17; break; default: s -= i & 15; } }\n"
     "return s; }"},
    {"RecursiveFib",
     "int64 fib(int64 n) { return n < 2 ? n : fib(n - 1) + fib(n - 2); }\n"
     "int64 run() { return fib(24); }"},
};

// One engine with the script built (compiled by compiler when given) and a context to run it.
class CScriptRunner
{
public:
    CScriptRunner(const char* script, asIJITCompiler* compiler) : engine(asCreateScriptEngine())
    {
        engine->SetEngineProperty(asEP_INCLUDE_JIT_INSTRUCTIONS, true);
        if (compiler)
            engine->SetJITCompiler(compiler);
        RegisterScriptArray(engine, true);
        asIScriptModule* const module = engine->GetModule("bench", asGM_ALWAYS_CREATE);
        module->AddScriptSection("bench", script);
        isBuilt = module->Build() >= 0;
        run = isBuilt ? module->GetFunctionByDecl("int64 run()") : nullptr;
        context = engine->CreateContext();
    }
    ~CScriptRunner()
    {
        context->Release();
        engine->ShutDownAndRelease();
    }
    CScriptRunner(const CScriptRunner&) = delete;
    CScriptRunner& operator=(const CScriptRunner&) = delete;

    // False when the script did not build or run to its end.
    bool Run(int64_t& result)
    {
        if (!run || context->Prepare(run) < 0 || context->Execute() != asEXECUTION_FINISHED)
            return false;
        result = static_cast<int64_t>(context->GetReturnQWord());
        return true;
    }

    asIScriptEngine* engine;
    bool isBuilt = false;

private:
    asIScriptFunction* run = nullptr;
    asIScriptContext* context = nullptr;
};

std::string Name(const ScriptCase& c, bool isCompiled)
{
    return std::string(c.name) + (isCompiled ? "/Compiled" : "/Interpreted");
}

// Times run() interpreted or compiled, after checking that both give the same figure.
void RunScript(benchmark::State& state, const ScriptCase* c, bool isCompiled)
{
    asCJITCompiler compiler(0);
    CScriptRunner interpreted(c->script, nullptr);
    CScriptRunner compiled(c->script, &compiler);
    int64_t interpretedResult = 0;
    int64_t compiledResult = 0;
    if (!interpreted.Run(interpretedResult) || !compiled.Run(compiledResult))
    {
        state.SkipWithError("the script did not run to its end");
        return;
    }
    if (interpretedResult != compiledResult)
    {
        state.SkipWithError("compiled and interpreted results differ");
        return;
    }
    CScriptRunner& runner = isCompiled ? compiled : interpreted;
    for (auto _ : state)
    {
        int64_t result = 0;
        runner.Run(result);
        benchmark::DoNotOptimize(result);
    }
}

// The byte code of every script compiled and released each iteration; the figure is the time per
// byte-code word (counter "words" gives the total).
constexpr const char* kCompileName = "CompileAllScripts";
size_t sCompiledWords = 0;

void CompileScripts(benchmark::State& state)
{
    struct Function
    {
        asIScriptFunction* function;
        std::vector<asDWORD> byteCode;
    };
    std::vector<std::unique_ptr<CScriptRunner>> runners;
    std::vector<Function> functions;
    size_t words = 0;
    for (const ScriptCase& c : kScripts)
    {
        runners.push_back(std::make_unique<CScriptRunner>(c.script, nullptr));
        asIScriptModule* const module = runners.back()->engine->GetModule("bench");
        for (asUINT i = 0; i < module->GetFunctionCount(); ++i)
        {
            asIScriptFunction* const function = module->GetFunctionByIndex(i);
            asUINT length = 0;
            const asDWORD* const code = function->GetByteCode(&length);
            functions.push_back({function, std::vector<asDWORD>(code, code + length)});
            words += length;
        }
    }
    asCJITCompiler compiler(0);
    std::vector<std::vector<asDWORD>> copies(functions.size());
    std::vector<asJITFunction> outputs(functions.size());
    for (auto _ : state)
    {
        // As a module is built: every function compiled into the shared blocks, then the whole
        // module released.
        state.PauseTiming();
        for (size_t i = 0; i < functions.size(); ++i)
            copies[i] = functions[i].byteCode;
        state.ResumeTiming();
        for (size_t i = 0; i < functions.size(); ++i)
        {
            if (compiler.CompileByteCode(functions[i].function, copies[i].data(),
                                         static_cast<uint32_t>(copies[i].size()),
                                         &outputs[i]) != 0)
            {
                state.SkipWithError("a function did not compile");
                return;
            }
        }
        for (const asJITFunction output : outputs)
            compiler.ReleaseJITFunction(output);
    }
    state.counters["words"] = static_cast<double>(words);
    sCompiledWords = words;
}

void RegisterBenchmarks()
{
    for (const ScriptCase& c : kScripts)
    {
        for (const bool isCompiled : {false, true})
            benchmark::RegisterBenchmark(Name(c, isCompiled).c_str(), RunScript, &c, isCompiled)
                ->Unit(benchmark::kMillisecond);
    }
    benchmark::RegisterBenchmark(kCompileName, CompileScripts)->Unit(benchmark::kMicrosecond);
}

void PrintRatios(const BenchSupport::CRatioReporter& reporter)
{
    std::printf("\nInterpreted / compiled time (goal %.0f or more):\n", kGoalRatio);
    for (const ScriptCase& c : kScripts)
    {
        const double ratio = reporter.GetRatio(Name(c, false), Name(c, true));
        if (ratio > 0.0)
            std::printf("  %-18s %6.1f %s\n", c.name, ratio, ratio >= kGoalRatio ? "" : "(below)");
    }
    const double compileNs = reporter.GetTime(kCompileName);
    if (compileNs > 0.0 && sCompiledWords > 0)
        std::printf("Compile time per 1000 byte-code words: %.1f us\n",
                    compileNs / static_cast<double>(sCompiledWords));
}

} // namespace

int main(int argc, char** argv)
{
    RegisterBenchmarks();
    return BenchSupport::RunWithRatios(argc, argv, PrintRatios);
}
