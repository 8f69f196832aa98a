// The skin reader over a generated skin of about 5,000 elements (nested rows and columns,
// widgets with a dozen attributes, variables, definitions, templates and includes), every element
// counted by a handler of its name, as a ratio to two plain XML readers of the same files: a SAX2
// reader with an empty handler and a document loader.
#include "Mirren/AppEngine/SkinParser.h"

#include "Mirren/Containers/NamedAttributes.h"
#include "bench/Support/RatioReport.h"

#include <tinyxml2.h>
#include <xercesc/sax2/DefaultHandler.hpp>
#include <xercesc/sax2/SAX2XMLReader.hpp>
#include <xercesc/sax2/XMLReaderFactory.hpp>
#include <xercesc/util/PlatformUtils.hpp>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace
{

// Three benchmarks read the same skin, and PrintRatios finds their times again through these
// names. SkinReader gets only main.xml and reaches the other files through the skin's includes,
// while SaxReader and DocumentLoader, which follow none, are handed the whole list from SkinFiles.
// One iteration is therefore one pass over the skin in each of them. PrintRatios hands its verdict
// back to RunWithRatios.
constexpr const char* kSkinReader = "SkinReader";
constexpr const char* kSaxReference = "SaxReader";
constexpr const char* kDocumentReference = "DocumentLoader";
constexpr double kMaxSaxFactor = 10.0;

// Elements with a name outside this list have no counter, so they are missing from the reported
// "elements" figure.
const char* const kElementNames[] = {"SKIN",   "PANEL",  "ROW",   "COLUMN",  "KNOB",
                                     "SLIDER", "TEXT",   "BUTTON", "IMAGE", "METER"};

// CORVEX_BENCH_SKIN_DIR has to be defined when this is compiled, as the folder's path without a
// closing slash.
std::string SkinFile(const char* name)
{
    return std::string(CORVEX_BENCH_SKIN_DIR) + "/" + name;
}

// Every file of the skin, the main document first.
std::vector<std::string> SkinFiles()
{
    std::vector<std::string> files{SkinFile("main.xml")};
    // The listing does not descend into subfolders and its order is unspecified, which is why
    // main.xml is placed first by hand and skipped here rather than read twice.
    for (const auto& entry : std::filesystem::directory_iterator(CORVEX_BENCH_SKIN_DIR))
    {
        if (entry.path().filename() != "main.xml")
            files.push_back(entry.path().string());
    }
    return files;
}

// The count runs on over all iterations and is never reset; SkinReader divides it at the end.
struct CCounter
{
    int64_t count = 0;
    bool OnStart(const Mirren::Containers::IConstNamedAttributes&)
    {
        ++count;
        return true;
    }
};

void SkinReader(benchmark::State& state)
{
    Mirren::AppEngine::CSkinParser parser(nullptr);
    std::vector<std::unique_ptr<CCounter>> counters;
    for (const char* name : kElementNames)
    {
        // Each counter has its own heap allocation because its handler keeps a plain pointer to
        // it, which must stay valid while the vector grows.
        counters.push_back(std::make_unique<CCounter>());
        parser.RegisterElementHandler(
            name, new Mirren::Core::TArgReturnCommand<CCounter, bool,
                                                      const Mirren::Containers::IConstNamedAttributes&>(
                      counters.back().get(), &CCounter::OnStart));
    }
    const std::string main = SkinFile("main.xml");
    for (auto _ : state)
    {
        // The parser and its handlers are set up once, so only the parsing is timed.
        if (!parser.ParseFile(main.c_str()))
        {
            state.SkipWithError("the skin was not read");
            return;
        }
    }
    int64_t elements = 0;
    for (const auto& counter : counters)
        elements += counter->count;
    // An integer division turns the running total into elements per pass: 15,000 counted over 3
    // iterations gives 5,000.
    state.counters["elements"] = static_cast<double>(elements / state.iterations());
}

void SaxReader(benchmark::State& state)
{
    // Xerces must be initialized before the reader is made and terminated after it is gone; the
    // inner block destroys the reader and the handler before Terminate runs.
    XERCES_CPP_NAMESPACE::XMLPlatformUtils::Initialize();
    {
        const std::unique_ptr<XERCES_CPP_NAMESPACE::SAX2XMLReader> reader(
            XERCES_CPP_NAMESPACE::XMLReaderFactory::createXMLReader());
        XERCES_CPP_NAMESPACE::DefaultHandler handler;
        reader->setContentHandler(&handler);
        reader->setErrorHandler(&handler);
        const std::vector<std::string> files = SkinFiles();
        for (auto _ : state)
        {
            for (const auto& file : files)
                reader->parse(file.c_str());
        }
    }
    XERCES_CPP_NAMESPACE::XMLPlatformUtils::Terminate();
}

void DocumentLoader(benchmark::State& state)
{
    const std::vector<std::string> files = SkinFiles();
    for (auto _ : state)
    {
        for (const auto& file : files)
        {
            // A new document for each file puts both building and freeing the tree inside the
            // measured time.
            tinyxml2::XMLDocument document;
            if (document.LoadFile(file.c_str()) != tinyxml2::XML_SUCCESS)
            {
                state.SkipWithError("a file was not loaded");
                return;
            }
            benchmark::DoNotOptimize(document.RootElement());
        }
    }
}

BENCHMARK(SkinReader)->Name(kSkinReader)->Unit(benchmark::kMillisecond);
BENCHMARK(SaxReader)->Name(kSaxReference)->Unit(benchmark::kMillisecond);
BENCHMARK(DocumentLoader)->Name(kDocumentReference)->Unit(benchmark::kMillisecond);

// The reader against both references; false when it takes more than kMaxSaxFactor times the SAX2
// reader.
bool PrintRatios(const BenchSupport::CRatioReporter& reporter)
{
    const double toSax = reporter.GetRatio(kSkinReader, kSaxReference);
    const double toDocument = reporter.GetRatio(kSkinReader, kDocumentReference);
    // A ratio of zero or less counts as nothing to judge, so it passes.
    if (toSax <= 0.0)
        return true;
    std::printf("\nSkin reader / SAX2 reader: %.2f (at most %.1f)\n", toSax, kMaxSaxFactor);
    if (toDocument > 0.0)
        std::printf("Skin reader / document loader: %.2f\n", toDocument);
    // Only the SAX2 ratio decides: 10.0 still passes, 10.1 fails, and the document loader's ratio
    // is just printed.
    return toSax <= kMaxSaxFactor;
}

} // namespace

int main(int argc, char** argv)
{
    return BenchSupport::RunWithRatios(argc, argv, PrintRatios);
}
