#pragma once

namespace tolvarn::platform::qt {

// Reading the system's font configuration is the largest single cost of start-up: every
// configuration file of the font set-up is parsed before the first text can be measured,
// and then the toolkit lists every font. Both run on a helper thread while the toolkit
// connects to the display, the window is built and the map is loaded; the window waits for
// them just before it first measures text.
//
// Reads the configuration; before the toolkit starts.
void StartFontSetUp();
// Then has the toolkit list the fonts; once its application object exists.
void ContinueFontSetUp();
// Returns once the fonts are listed; at once if the set-up was never started.
void AwaitFontSetUp();

}  // namespace tolvarn::platform::qt
