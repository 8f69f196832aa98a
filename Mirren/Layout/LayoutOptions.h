// How one child sits in its parent cell: alignment, an explicit position, a size relative to the
// parent and a share of the parent's free space. The parent keeps a copy per child and lays itself
// out again whenever the copy changes.
#pragma once

#include "Mirren/Core/Align.h"
#include "Mirren/Core/EventProvider.h"

#include <cstdint>

namespace Mirren::Layout
{

// The options of one child as its parent hands them out. Every setter notifies the changed
// events only when it changes something. GUI thread only.
class ILayoutOptions
{
public:
    virtual void SetVAlign(Core::Align::EVAlign vAlign) = 0;
    virtual void SetHAlign(Core::Align::EHAlign hAlign) = 0;
    // Stores the position, measured from the parent's outer top-left corner, and marks it set;
    // nothing unsets it. Setting the value it already has notifies only the first time.
    virtual void SetX(int32_t x) = 0;
    virtual void SetY(int32_t y) = 0;
    // A fraction of the parent's inner width (height; in a table, of the row height); negative
    // means the child keeps its own size.
    virtual void SetWidthFraction(float fraction) = 0;
    virtual void SetHeightFraction(float fraction) = 0;
    // The child's weight in sharing the parent's free space; 0 takes no share.
    virtual void SetFlex(float flex) = 0;
    [[nodiscard]] virtual Core::Align::EVAlign GetVAlign() const = 0;
    [[nodiscard]] virtual Core::Align::EHAlign GetHAlign() const = 0;
    [[nodiscard]] virtual int32_t GetX() const = 0;
    [[nodiscard]] virtual int32_t GetY() const = 0;
    [[nodiscard]] virtual float GetWidthFraction() const = 0;
    [[nodiscard]] virtual float GetHeightFraction() const = 0;
    [[nodiscard]] virtual float GetFlex() const = 0;
    // Notified after each effective change of any option.
    [[nodiscard]] virtual Core::IEventProvider& GetChangedEvents() = 0;
    virtual ~ILayoutOptions() {}
};

// The options by value: centred, no position, no fractions, no flex. A copy takes the values and
// gets a provider of its own, so listeners of the original never hear of the copy's changes.
class CLayoutOptions : public virtual ILayoutOptions
{
public:
    CLayoutOptions() = default;
    CLayoutOptions(const CLayoutOptions& other);
    // Takes the values and notifies once when any of them changed.
    CLayoutOptions& operator=(const CLayoutOptions& other);

    void SetVAlign(Core::Align::EVAlign vAlign) override;
    void SetHAlign(Core::Align::EHAlign hAlign) override;
    void SetX(int32_t newX) override;
    void SetY(int32_t newY) override;
    void SetWidthFraction(float fraction) override;
    void SetHeightFraction(float fraction) override;
    void SetFlex(float newFlex) override;
    [[nodiscard]] Core::Align::EVAlign GetVAlign() const override;
    [[nodiscard]] Core::Align::EHAlign GetHAlign() const override;
    [[nodiscard]] int32_t GetX() const override { return values.x; }
    [[nodiscard]] int32_t GetY() const override { return values.y; }
    [[nodiscard]] float GetWidthFraction() const override;
    [[nodiscard]] float GetHeightFraction() const override;
    [[nodiscard]] float GetFlex() const override;
    [[nodiscard]] Core::IEventProvider& GetChangedEvents() override { return changedEvents; }

    // Whether SetX (SetY) was ever called: only then does the parent use the position.
    [[nodiscard]] bool HasX() const { return values.hasX; }
    [[nodiscard]] bool HasY() const { return values.hasY; }

private:
    // The values that a copy takes, in one place so that copying cannot forget one.
    struct Values
    {
        int32_t hAlign = Core::Align::kHCenter;
        int32_t vAlign = Core::Align::kVCenter;
        int32_t x = 0;
        int32_t y = 0;
        bool hasX = false;
        bool hasY = false;
        double widthFraction = -1.0;
        double heightFraction = -1.0;
        double flex = 0.0;

        [[nodiscard]] bool operator==(const Values&) const = default;
    };

    template<typename T>
    void Store(T& member, T value);

    Values values;
    Core::CEventProvider changedEvents;
};

} // namespace Mirren::Layout
