#pragma once
// The colours, widths and scales of the receptor block, the entry letters and the output
// elements. Two colour forms occur: byte channels and float channels; the float ones are
// converted to the renderer's bytes by rounding, so 0.8 reads 204 and 0.35 reads 89.

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "platform/math_types.hpp"

namespace nw {

// A float colour in the renderer's byte form: each channel clamped to 0..1, then rounded.
inline Rgba8 toRgba8(RgbaF c) {
    auto byte = [](float v) {
        const float clamped = std::clamp(v, 0.0f, 1.0f);
        return static_cast<std::uint8_t>(std::lround(clamped * 255.0f));
    };
    return {byte(c.r), byte(c.g), byte(c.b), byte(c.a)};
}

namespace io_look {

// Receptor block: its sprite and its three labels.
inline constexpr Rgba8 kHighlight{240, 240, 89, 204};
inline constexpr Rgba8 kUnlit{255, 255, 255, 30};

// Receptor elements.
inline constexpr Rgba8 kFiring{240, 240, 20, 255};
inline constexpr Rgba8 kReceptorLineRest{255, 255, 255, 38};
inline constexpr Vec3 kReceptorScale{40, 40, 1};
inline constexpr Vec3 kReceptorSelectedScale{45, 45, 1};
// At rest the sprite's opacity shows the force: a receptor that never fires stays faint.
inline RgbaF receptorRest(float force) {
    return {1, 1, 1, 0.15f + 0.85f * force};
}

// Entry letters.
inline constexpr RgbaF kLetterLit{0.94f, 0.94f, 0.35f, 0.8f};
inline constexpr RgbaF kLetterUnlitSprite{1, 1, 1, 0.4f};
inline constexpr RgbaF kLetterUnlitLine{1, 1, 1, 0.6f};
inline constexpr float kLetterLitWidth = 0.5f;
inline constexpr float kLetterUnlitWidth = 0.2f;

// Output elements: yellow while the watched neuron is active, fading to white as the blue
// channel climbs back to 1.
inline RgbaF outputFade(float yellowFon) {
    return {1, 1, yellowFon, 0.5f};
}

}  // namespace io_look
}  // namespace nw
