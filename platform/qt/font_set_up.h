#pragma once

namespace tolvarn::platform::qt {

// Reading the system's font configuration is the largest single cost of start-up: every
// configuration file of the font set-up is parsed before the first text can be measured.
// It runs on a helper thread while the toolkit connects to the display, the window is built
// and the map is loaded; the window waits for it just before it first measures text.
void StartFontSetUp();
// Returns once the font configuration is read; at once if it was never started.
void AwaitFontSetUp();

}  // namespace tolvarn::platform::qt
