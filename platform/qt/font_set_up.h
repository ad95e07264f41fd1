#pragma once

namespace tolvarn::platform::qt {

// Reading the system's font configuration is the largest single cost of start-up: every
// configuration file of the font set-up is parsed before the first text can be measured,
// and then the toolkit lists every font. Both run on a helper thread while the window is
// built and the map is loaded; the window waits for them just before it first measures text.
//
// The font library reads the environment on that thread, and the C library's getenv is not
// safe against a concurrent setenv, putenv or unsetenv: it may read the array of variables
// that a write has just moved and freed. So the set-up starts only once the environment is
// final, after the toolkit's application object was made (Qt's start-up writes it too), and
// nothing may write the environment until AwaitFontSetUp returns.
//
// Starts the set-up; once the toolkit's application object exists.
void StartFontSetUp();
// Returns once the fonts are listed; at once if the set-up was never started.
void AwaitFontSetUp();

}  // namespace tolvarn::platform::qt
