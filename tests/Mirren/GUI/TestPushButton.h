// A push button for the GUI core's tests: a framework child window that records what the default
// button machinery asks of it.
#pragma once

#include "Mirren/GUI/Button.h"
#include "Mirren/GUI/ChildWindowWidget.h"

#include <string>
#include <vector>

namespace Mirren::GUI::Testing
{

// "default" and "plain" for each SetDefault call, in order; clicks counted.
class CTestPushButton final : public CWidget, public IButton
{
public:
    CTestPushButton()
    {
        SetSize({60, 20});
    }

    bool CreateInParent(IWidget* parent) override
    {
        return CreateChildWindow(parent, true, false, 0);
    }
    void SetDefault(bool isDefault) override { looks.emplace_back(isDefault ? "default" : "plain"); }
    void Click() override { ++clickCount; }

    std::vector<std::string> looks;
    int clickCount = 0;
};

} // namespace Mirren::GUI::Testing
