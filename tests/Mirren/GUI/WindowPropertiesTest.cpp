// Per-module names and the handle-to-object lookup: two modules of the GUI core in one process
// never find each other's objects but share the null-window mark; the class registry records a
// class once and unregisters it when its module goes.
#include "Mirren/GUI/WindowProperties.h"

#include "GuiTestSupport.h"
#include "ProbeModule/ProbeModule.h"

#include "Mirren/GUI/ModuleIdentity.h"
#include "Mirren/GUI/WindowClassManager.h"
#include "Mirren/GUI/WindowClassNames.h"
#include "Mirren/System/ModuleFileInfo.h"
#include "Platform/Styles.h"
#include "Platform/WindowTree.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace Mirren::GUI
{
namespace
{

using Platform::WindowHandle;

// The probe module, loaded for one test and closed at its end (the loader may keep it).
class CProbeModule
{
public:
    // RTLD_LOCAL keeps the module's symbols out of later lookups by others, which suits a test
    // about two separate copies of the GUI core. RTLD_NOW resolves functions at load time, so an
    // unresolved one makes loading fail here and not in the middle of a test.
    CProbeModule() : handle(dlopen(CORVEX_GUI_PROBE_MODULE, RTLD_NOW | RTLD_LOCAL)) {}
    // Two copies would each close the same handle.
    CProbeModule(const CProbeModule&) = delete;
    CProbeModule& operator=(const CProbeModule&) = delete;
    ~CProbeModule() { Unload(); }

    [[nodiscard]] bool IsLoaded() const { return handle != nullptr; }
    // Clearing the handle makes a second call harmless, which matters because the destructor calls
    // this again after an explicit Unload.
    void Unload()
    {
        if (handle != nullptr)
            dlclose(handle);
        handle = nullptr;
    }
    template<typename F>
    F Find(const char* name) const
    {
        // F must match the exported function's real signature, as the cast checks nothing. An
        // unknown name gives null, so callers test the result before using it.
        return reinterpret_cast<F>(dlsym(handle, name));
    }

private:
    void* handle;
};

class WindowPropertiesTest : public Testing::CGuiTest
{
protected:
    // Registers this module's frame class and makes a window of it.
    static WindowHandle MakeOwnFrame()
    {
        // Built once and kept for the life of the process, so the pointer handed to the registry
        // and to window creation stays valid after this function returns.
        static const Core::CCharString name = MakeModuleName(kFrameWindowClassLiteral);
        Platform::CWindowClass frameClass;
        frameClass.procedure = &Platform::DefWindowProc;
        frameClass.module = GetGuiModule().GetHandle();
        frameClass.name = name.c_str();
        // The result is ignored on purpose: on a second call the class is already recorded and
        // registration is refused, yet the window can still be made from it.
        CWin32WindowClassManager::Get().RegisterWindowClass(frameClass);
        return Platform::CreateWindowEx(0, name.c_str(), "", Platform::Style::Popup, 0, 0, 10,
            10, Platform::kNoWindow, 0, frameClass.module, nullptr);
    }
};

TEST_F(WindowPropertiesTest, PrefixIsTheModuleBaseAddressInSixteenHexDigits)
{
    const auto base = reinterpret_cast<std::uintptr_t>(GetGuiModule().GetHandle());
    // Sixteen digits and the terminating zero. The base address is padded on the left:
    // 0x7F0000400000 would read 00007F0000400000.
    char expected[17] = {};
    std::snprintf(expected, sizeof(expected), "%016llX", static_cast<unsigned long long>(base));
    EXPECT_STREQ(GetModulePrefix(), expected);
    EXPECT_EQ(std::string(GetWidgetPropertyName()), std::string(expected) + "::_CWidgetBase::Ptr_");
    EXPECT_EQ(std::string(GetWindowPropertyName()), std::string(expected) + "::_CWindowBase::Ptr_");
}

TEST_F(WindowPropertiesTest, TwoModulesKeepTheirObjectsApartAndShareTheNullWindowMark)
{
    CProbeModule probe;
    ASSERT_TRUE(probe.IsLoaded()) << dlerror();
    const auto getPrefix = probe.Find<ProbeGetPrefix>("GuiProbeGetPrefix");
    const auto getPropertyName = probe.Find<ProbeGetPropertyName>("GuiProbeGetPropertyName");
    const auto registerFrame = probe.Find<ProbeRegisterFrameClass>("GuiProbeRegisterFrameClass");
    // Stops here if an export is missing, before a null function pointer could be called.
    ASSERT_TRUE(getPrefix && getPropertyName && registerFrame);
    const std::string theirPrefix = getPrefix();
    EXPECT_NE(theirPrefix, GetModulePrefix());
    EXPECT_EQ(theirPrefix.size(), 16u);

    // Each module registers the frame class under its own name, once.
    bool isRegistered = false;
    const char* const theirClass = registerFrame(&isRegistered);
    EXPECT_EQ(std::string(theirClass), theirPrefix + kFrameWindowClassLiteral);
    // The second registration must overwrite the flag with false, as the name is already taken by
    // the first.
    registerFrame(&isRegistered);
    EXPECT_FALSE(isRegistered);
    const WindowHandle window = MakeOwnFrame();
    ASSERT_NE(window, Platform::kNoWindow);
    EXPECT_EQ(Platform::GetClassName(window),
        std::string(GetModulePrefix()) + kFrameWindowClassLiteral);

    // Their pointer properties have names of their own: neither module finds the other's object.
    const char* const theirWidget = getPropertyName(0);
    const char* const theirWindow = getPropertyName(1);
    EXPECT_STRNE(theirWidget, GetWidgetPropertyName());
    EXPECT_STRNE(theirWindow, GetWindowPropertyName());
    // These integers serve only as two distinct addresses. The pointers made from them are
    // compared but never dereferenced here, so their type does not matter.
    int ownObject = 0;
    int theirObject = 0;
    ASSERT_TRUE(SetWidgetProperty(window, reinterpret_cast<IWidgetBase*>(&ownObject)));
    // Our pointer is already on the window, yet looking under the other module's name finds
    // nothing.
    EXPECT_EQ(GetObjectFromHandle(window, theirWidget), nullptr);
    ASSERT_TRUE(SetObjectProperty(window, theirWidget, &theirObject));
    ASSERT_TRUE(SetObjectProperty(window, theirWindow, &theirObject));
    // Storing their pointers has neither replaced our widget nor supplied a window object, since
    // only a name with our prefix is looked up.
    EXPECT_EQ(GetWidgetFromHandle(window), reinterpret_cast<IWidgetBase*>(&ownObject));
    EXPECT_EQ(GetWindowFromHandle(window), nullptr);
    EXPECT_EQ(GetObjectFromHandle(window, theirWidget), &theirObject);

    // The null-window mark is the same property for both.
    EXPECT_STREQ(getPropertyName(2), kNullWindowPropertyName);
    ASSERT_TRUE(SetNullWindow(window, true));
    // Set under our constant and found under the name the other module reports, so either module
    // can recognise a window marked by the other.
    EXPECT_NE(GetObjectFromHandle(window, getPropertyName(2)), nullptr);
    ASSERT_TRUE(SetNullWindow(window, false));
    EXPECT_FALSE(IsNullWindow(window));
    // The mark is already gone, so clearing it again reports false.
    EXPECT_FALSE(SetNullWindow(window, false));
}

TEST_F(WindowPropertiesTest, RegisteringAClassTwiceRecordsItOnceAndRefusesTheSecond)
{
    CWin32WindowClassManager& registry = CWin32WindowClassManager::Get();
    // The registry is shared by the whole process. Emptying it first removes classes left by other
    // tests, so the count below can be exactly 1.
    registry.UnregisterAll();
    const Core::CCharString name = MakeModuleName("::RegistryTestClass");
    Platform::CWindowClass windowClass;
    windowClass.procedure = &Platform::DefWindowProc;
    windowClass.module = GetGuiModule().GetHandle();
    windowClass.name = name.c_str();
    EXPECT_TRUE(registry.RegisterWindowClass(windowClass));
    EXPECT_FALSE(registry.RegisterWindowClass(windowClass));
    EXPECT_TRUE(registry.IsRecorded(name.c_str()));
    EXPECT_EQ(registry.GetRecordedCount(), 1);

    registry.UnregisterAll();
    Platform::CWindowClass found;
    // Asks the platform itself, which shows that the class is really unregistered and not merely
    // dropped from the registry's own list.
    EXPECT_FALSE(Platform::GetClassInfo(name.c_str(), windowClass.module, found));
    EXPECT_EQ(registry.GetRecordedCount(), 0);
}

TEST_F(WindowPropertiesTest, DestroyedOrNullWindowsLeadToNoObject)
{
    const WindowHandle window = MakeWindow(Platform::Style::Popup, Platform::kNoWindow, 0, 0, 5, 5);
    // Used only for its address, which is compared and never read through.
    int object = 0;
    ASSERT_TRUE(SetWindowProperty(window, reinterpret_cast<IWindow*>(&object)));
    EXPECT_EQ(GetWindowFromHandle(window), reinterpret_cast<IWindow*>(&object));
    // The widget and window pointers are separate properties.
    EXPECT_EQ(GetWidgetFromHandle(window), nullptr);
    ASSERT_TRUE(Platform::DestroyWindow(window));
    // The handle value is unchanged but its window is gone, so the lookup gives null just as for
    // no window at all. Setting a property on it fails as well.
    EXPECT_EQ(GetWindowFromHandle(window), nullptr);
    EXPECT_EQ(GetWindowFromHandle(Platform::kNoWindow), nullptr);
    EXPECT_FALSE(IsNullWindow(window));
    EXPECT_FALSE(SetWindowProperty(window, nullptr));
}

TEST_F(WindowPropertiesTest, MessageWindowsAreTheMessageClass)
{
    const WindowHandle window = MakeWindow(Platform::Style::Popup, Platform::kNoWindow, 0, 0, 5, 5);
    // The message parent makes this a message-only window, which is never shown and so needs no
    // size.
    const WindowHandle messageOnly = MakeWindow(0, Platform::kMessageParent, 0, 0, 0, 0);
    ASSERT_NE(messageOnly, Platform::kNoWindow);
    // The parent is what gets tested, not the new window: the message class belongs to the parent
    // of message-only windows. An ordinary popup and the null handle both answer false.
    EXPECT_TRUE(IsMessageWindow(Platform::GetAncestor(messageOnly, Platform::Ga::Parent)));
    EXPECT_FALSE(IsMessageWindow(window));
    EXPECT_FALSE(IsMessageWindow(Platform::kNoWindow));
}

} // namespace
} // namespace Mirren::GUI
