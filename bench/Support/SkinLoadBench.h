// What the skin loading benchmarks share: a skin file loaded and closed again by a skin widget
// without a window, on the headless desktop, and their reference, a SAX2 reader with an empty
// handler reading the same file.
#pragma once

#include "Mirren/AppEngine/GUISkinWidget.h"
#include "Platform/Headless/Desktop.h"

#include <benchmark/benchmark.h>
#include <xercesc/sax2/DefaultHandler.hpp>
#include <xercesc/sax2/SAX2XMLReader.hpp>
#include <xercesc/sax2/XMLReaderFactory.hpp>
#include <xercesc/util/PlatformUtils.hpp>

#include <memory>
#include <string>

namespace BenchSupport
{

// Each iteration loads the file and closes the skin; a load that fails or complains ends the
// benchmark with an error, since it measured something else than the skin as written.
inline void RunSkinWidgetLoads(benchmark::State& state, const std::string& file)
{
    Platform::Headless::Reset();
    {
        Mirren::AppEngine::CGUISkinWidget widget;
        widget.SetShowMessages(false);
        for (auto _ : state)
        {
            if (!widget.LoadFile(file.c_str(), 1.0))
            {
                state.SkipWithError("the skin was not loaded");
                break;
            }
            if (widget.GetMessageLog().GetTotalCount() != 0)
            {
                state.SkipWithError("the skin logged messages");
                break;
            }
            widget.Close();
        }
    }
    Platform::Headless::Reset();
}

// Each iteration reads the file with a SAX2 reader whose handler does nothing.
inline void RunSaxReads(benchmark::State& state, const std::string& file)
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

} // namespace BenchSupport
