#pragma once
// The fixed sizes of controls per platform, in points; iOS and iPadOS share them.

#include "kit/KitHash.h"
#include "kit/VelinControlSize.h"
#include "kit/VelinPlatform.h"

namespace corvel {

class VelinControlMetrics {
  public:
    explicit VelinControlMetrics(VelinPlatform platform) : platform_(platform) {}

    VelinPlatform platform() const { return platform_; }

    double minimumHitTarget() const;
    double height(VelinControlSize size) const;
    double horizontalPadding(VelinControlSize size) const;
    double iconSize(VelinControlSize size) const;

    friend bool operator==(const VelinControlMetrics&, const VelinControlMetrics&) = default;
    std::size_t hashValue() const { return hashOfFields(platform_); }

  private:
    VelinPlatform platform_;
};

} // namespace corvel
