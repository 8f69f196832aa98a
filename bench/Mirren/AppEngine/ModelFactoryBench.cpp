// The model factory loading a generated model file of 2,000 elements (parameters, some persistent
// or exposed, and links between them) with its pre-parse, as a ratio to a SAX2 reader with an
// empty handler reading the same file in the same run; and the stored-value creators building a
// generated model of 2,000 described parameters with groups and persistence lists, as a ratio to
// the same reader on that file.
#include "Mirren/AppEngine/ConnectCommand.h"
#include "Mirren/AppEngine/SkinModelFactory.h"
#include "Mirren/AppEngine/SkinModelFactoryHooks.h"
#include "Mirren/AppEngine/SkinModelImpl.h"
#include "Mirren/AppEngine/SkinParser.h"
#include "Mirren/DataModel/CaptureParam.h"
#include "Mirren/DataModel/CaptureParamLink.h"
#include "Mirren/System/MessageLoop.h"
#include "Mirren/System/MutexThreadInvoker.h"
#include "bench/Support/RatioReport.h"

#include <xercesc/sax2/DefaultHandler.hpp>
#include <xercesc/sax2/SAX2XMLReader.hpp>
#include <xercesc/sax2/XMLReaderFactory.hpp>
#include <xercesc/util/PlatformUtils.hpp>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace
{

using namespace Mirren;
using Base = DataModel::TBaseCaptureObjectLink<DataModel::Objects::ParamLinkSource,
                                               DataModel::Objects::ParamLinkTarget>;

constexpr const char* kModelFactory = "ModelFactory";
constexpr const char* kSaxReference = "SaxReader";
constexpr const char* kModelElements = "ModelElements";
constexpr const char* kSaxElementsReference = "SaxReaderElements";
constexpr int kDescribedParams = 2000;
constexpr int kGroupSize = 50;
constexpr int kParams = 1200;
// With the MODEL element, 2,000 elements.
constexpr int kLinks = 799;

// Written once per run into the temporary folder.
std::string ModelFile()
{
    static const std::string path = []
    {
        const std::string file =
            (std::filesystem::temp_directory_path() / "corvex-model-factory-bench.model").string();
        std::ofstream out(file);
        out << "<MODEL id=\"bench\">\n";
        for (int i = 0; i < kParams; ++i)
        {
            out << "  <PARAM id=\"p" << i << "\" name=\"Parameter " << i
                << "\" min=\"0\" max=\"1\" default=\"0.5\"";
            if (i % 4 == 0)
                out << " persistent=\"true\"";
            if (i % 8 == 0)
                out << " exposed=\"true\"";
            out << "/>\n";
        }
        for (int i = 0; i < kLinks; ++i)
            out << "  <PARAM_LINK from=\"p" << i << "\" to=\"p" << i + 1 << "\"/>\n";
        out << "</MODEL>\n";
        return file;
    }();
    return path;
}

// 2,000 parameters with full descriptions (some enumerations), a group per 50 of them by list and
// one by pattern, and the persistence lists.
// The pattern ids ("fx0.*", and "fx1*" of the persistence list, which the pre-parse also counts
// as referenced) refer to every id under a parameter, so each parameter brings its whole set of
// automatic sub-objects and its referenced text sub-objects with theirs: 96,002 dictionary
// entries in all, 48 per parameter. Without the two kinds of pattern the elements build
// 2,001 entries, in about 15 times the reader's time.
std::string ElementsFile()
{
    static const std::string path = []
    {
        const std::string file =
            (std::filesystem::temp_directory_path() / "corvex-model-elements-bench.model")
                .string();
        std::ofstream out(file);
        out << "<MODEL id=\"elements\" refresh_time_ms=\"40\">\n";
        for (int i = 0; i < kDescribedParams; ++i)
        {
            out << "  <PARAM id=\"fx" << i / kGroupSize << ".p" << i << "\" name=\"Parameter "
                << i << "\" comment=\"Generated\" unit=\"dB\" default=\"0\" "
                << "value_format=\".2\" locked=\"never\"";
            if (i % 5 == 0)
                out << " type=\"enumeration\" enum_values=\"Off;Low;Mid;High\" min=\"0\"";
            else
                out << " min=\"-24\" max=\"24\"";
            out << "/>\n";
        }
        for (int g = 0; g < kDescribedParams / kGroupSize; ++g)
        {
            out << "  <GROUP id=\"listed" << g << "\" object_ids=\"";
            for (int i = g * kGroupSize; i < (g + 1) * kGroupSize; ++i)
                out << (i == g * kGroupSize ? "" : ";") << "fx" << g << ".p" << i;
            out << "\"/>\n";
            out << "  <GROUP id=\"pattern" << g << "\" object_ids=\"fx" << g
                << ".*\" object_aliases=\"*\"/>\n";
        }
        out << "  <PERSISTENT_PARAMS param_ids=\"fx1*;fx3*\"/>\n";
        out << "  <EXPOSED_OBJECTS object_ids=\"listed0;pattern0\"/>\n";
        out << "</MODEL>\n";
        return file;
    }();
    return path;
}

bool CreateParam(AppEngine::CSkinModelFactory& factory,
                 const Containers::IConstNamedAttributes& attributes)
{
    const char* const id = attributes.GetValue("id");
    if (id == nullptr)
        return false;
    factory.RegisterObjectFlags(id, attributes);
    auto* const param = new DataModel::Objects::CCaptureParam();
    param->GetWritableInfo().SetMax(attributes.GetDoubleValue("max", 1.0));
    return factory.GetModel()->AddCaptureParam(id, param, factory.GetRequiredIds(), true);
}

bool CreateLink(AppEngine::CSkinModelFactory& factory,
                const Containers::IConstNamedAttributes& attributes)
{
    Core::CCharString from;
    Core::CCharString to;
    if (!factory.CheckLink(attributes, from, to))
        return false;
    auto* const link = new DataModel::Objects::CCaptureParamLink();
    factory.GetTargetModel()->AddDisconnectAndPause(link, true);
    factory.AddLinkCommand(
        new AppEngine::TConnectCommand<Base, DataModel::Objects::ParamLinkSource>(
            factory.GetObjects(), link, &Base::Connect, from.c_str(), true));
    factory.AddLinkCommand(
        new AppEngine::TConnectCommand<Base, DataModel::Objects::ParamLinkTarget>(
            factory.GetObjects(), link, &Base::ConnectTarget, to.c_str(), true));
    return true;
}

void ModelFactory(benchmark::State& state)
{
    const AppEngine::CModelElementCreatorRegistration params("PARAM", &CreateParam);
    const AppEngine::CModelElementCreatorRegistration links("PARAM_LINK", &CreateLink);
    System::CMutexThreadInvoker invoker;
    System::CMessageLoop timers;
    AppEngine::CSkinParser parser(nullptr);
    const std::string file = ModelFile();
    for (auto _ : state)
    {
        AppEngine::CSkinModel model(&timers, &invoker, nullptr, nullptr);
        AppEngine::CSkinModelFactory factory(nullptr, &parser, &model, nullptr);
        if (!factory.ParseModel(file.c_str(), true))
        {
            state.SkipWithError("the model was not built");
            return;
        }
    }
}

// The element creators the framework registers, with their pre-parse.
void ModelElements(benchmark::State& state)
{
    System::CMutexThreadInvoker invoker;
    System::CMessageLoop timers;
    AppEngine::CSkinParser parser(nullptr);
    const std::string file = ElementsFile();
    for (auto _ : state)
    {
        AppEngine::CSkinModel model(&timers, &invoker, nullptr, nullptr);
        AppEngine::CSkinModelFactory factory(nullptr, &parser, &model, nullptr);
        if (!factory.ParseModel(file.c_str(), true))
        {
            state.SkipWithError("the model was not built");
            return;
        }
    }
}

void ReadWithSax(benchmark::State& state, const std::string& file)
{
    XERCES_CPP_NAMESPACE::XMLPlatformUtils::Initialize();
    {
        const std::unique_ptr<XERCES_CPP_NAMESPACE::SAX2XMLReader> reader(
            XERCES_CPP_NAMESPACE::XMLReaderFactory::createXMLReader());
        XERCES_CPP_NAMESPACE::DefaultHandler handler;
        reader->setContentHandler(&handler);
        reader->setErrorHandler(&handler);
        for (auto _ : state)
            reader->parse(file.c_str());
    }
    XERCES_CPP_NAMESPACE::XMLPlatformUtils::Terminate();
}

void SaxReader(benchmark::State& state)
{
    ReadWithSax(state, ModelFile());
}

void SaxReaderElements(benchmark::State& state)
{
    ReadWithSax(state, ElementsFile());
}

BENCHMARK(ModelFactory)->Name(kModelFactory)->Unit(benchmark::kMillisecond);
BENCHMARK(SaxReader)->Name(kSaxReference)->Unit(benchmark::kMillisecond);
BENCHMARK(ModelElements)->Name(kModelElements)->Unit(benchmark::kMillisecond);
BENCHMARK(SaxReaderElements)->Name(kSaxElementsReference)->Unit(benchmark::kMillisecond);

void PrintRatios(const BenchSupport::CRatioReporter& reporter)
{
    const double ratio = reporter.GetRatio(kModelFactory, kSaxReference);
    if (ratio > 0.0)
        std::printf("\nModel factory (pre-parse and full pass) / SAX2 reader: %.2f\n", ratio);
    const double elements = reporter.GetRatio(kModelElements, kSaxElementsReference);
    if (elements > 0.0)
        std::printf("Stored-value elements (2,000 described parameters, groups, persistence) / "
                    "SAX2 reader: %.2f\n",
                    elements);
}

} // namespace

int main(int argc, char** argv)
{
    return BenchSupport::RunWithRatios(argc, argv, PrintRatios);
}
