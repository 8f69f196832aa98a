// The serving-invoker inboxes that one wait of a thread serves: those whose target is the waiting
// thread. Only the thread waiter uses it.
#pragma once

#include "Mirren/System/ServingThreadInvoker.h"

#include <memory>
#include <vector>

namespace Mirren::System
{

class CThreadWaiter;

// Lives on the stack of one wait. While it lives, a synchronous call put into one of these
// inboxes signals the waiter; nested waits each hold their own and restore the outer one's.
class CServingInboxesScope
{
public:
    explicit CServingInboxesScope(const std::shared_ptr<CThreadWaiter>& waiter);
    CServingInboxesScope(const CServingInboxesScope&) = delete;
    CServingInboxesScope& operator=(const CServingInboxesScope&) = delete;
    ~CServingInboxesScope();

    // Runs every call waiting in the inboxes; true when it ran any.
    bool Serve();

private:
    std::vector<std::shared_ptr<CServingThreadInvoker::CInbox>> inboxes;
    std::vector<std::shared_ptr<CThreadWaiter>> previousWaiters;
};

} // namespace Mirren::System
