#pragma once

namespace tolvarn::platform {

inline constexpr float kTwipsPerPixel = 15.0f;

// The largest position or length, in pixels, that a native control takes on every backend.
inline constexpr int kLargestPixels = (1 << 24) - 1;

// A position in twips as whole pixels, rounded to the nearest (halves away from zero).
// Values beyond kLargestPixels either way are clamped to it, and NaN becomes 0.
int TwipsToPixels(float twips);
// A length in twips as whole pixels: as TwipsToPixels, but never below 0.
int TwipsToLength(float twips);
inline float PixelsToTwips(int pixels) { return static_cast<float>(pixels) * kTwipsPerPixel; }

}  // namespace tolvarn::platform
