#pragma once
// An sRGB colour with straight alpha. Every field lies in 0...1: every
// constructor and operation passes each field through the unit clamp (not
// finite or at most 0 gives 0, above 1 gives 1), so no value outside the
// range, no NaN and no infinity is ever stored.

#include <cstdint>
#include <string>
#include <string_view>

#include "base/JSONValue.h"
#include "kit/KitHash.h"

namespace corvel {

class KitDecoder;

class VelinRGBA {
  public:
    VelinRGBA(double red, double green, double blue, double alpha);
    /// Red from bits 16-23, green from 8-15, blue from 0-7 (bits 24-31 ignored).
    static VelinRGBA fromRGB(uint32_t rgb, double alpha = 1);
    /// "#RGB", "#RRGGBB" or "#RRGGBBAA", the "#" optional, white space and
    /// line breaks around it ignored; throws VelinColorError otherwise.
    static VelinRGBA fromHex(std::string_view text);

    static const VelinRGBA& white();
    static const VelinRGBA& black();

    double red() const { return red_; }
    double green() const { return green_; }
    double blue() const { return blue_; }
    double alpha() const { return alpha_; }

    /// The red, green and blue bytes as 0xRRGGBB.
    uint32_t rgbValue() const;
    /// "#RRGGBB" when opaque, "#RRGGBBAA" otherwise, upper-case digits.
    std::string hexString() const;
    /// The alpha byte is 255.
    bool isOpaque() const;
    /// The WCAG relative luminance (alpha ignored).
    double relativeLuminance() const;

    VelinRGBA opacity(double alpha) const;
    /// Painted over the background taken as opaque; alpha 1.
    VelinRGBA composited(const VelinRGBA& background) const;
    /// From this colour towards the other by the clamped fraction, alpha included.
    VelinRGBA mixed(const VelinRGBA& other, double fraction) const;
    /// This colour as foreground on the background, 1 to 21.
    double contrastRatio(const VelinRGBA& background) const;

    JSONValue toJSON() const;
    static VelinRGBA decode(const KitDecoder& json);

    friend bool operator==(const VelinRGBA&, const VelinRGBA&) = default;
    std::size_t hashValue() const { return hashOfFields(red_, green_, blue_, alpha_); }

  private:
    double red_;
    double green_;
    double blue_;
    double alpha_;
};

} // namespace corvel
