// The program's entry: the command line, the toolkit, the one window, the event loop.

#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "app/command_line.h"
#include "app/program_output.h"
#include "app/stack_limit.h"
#include "catalogue/fatal_error.h"
#include "catalogue/game_facts.h"
#include "platform/application.h"
#include "viewer/main_window.h"

int main(int argc, char** argv) {
  // Answered before the toolkit starts, so that it works without a display and the toolkit
  // never sees an argument.
  const std::vector<std::string_view> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
  const tolvarn::app::CommandLine commandLine = tolvarn::app::ReadCommandLine(arguments);
  switch (commandLine.action) {
    case tolvarn::app::CommandLine::Action::Run:
      break;
    case tolvarn::app::CommandLine::Action::Version:
    case tolvarn::app::CommandLine::Action::Help:
      return tolvarn::app::WriteProgramText(commandLine.text, tolvarn::app::Stream::Output) ? 0 : 1;
    case tolvarn::app::CommandLine::Action::Refuse:
      tolvarn::app::WriteProgramText(commandLine.text, tolvarn::app::Stream::Errors);
      return tolvarn::app::kUsageStatus;
  }
#if defined(TOLVARN_STACK_LIMIT)
  tolvarn::app::EnsureStackForToolkit(argv);
#endif
  // Level 0 decodes on other cores while the toolkit starts; the window's load takes it.
  tolvarn::viewer::frmMain::prefetchFirstLevel();
  tolvarn::platform::Application app(argc, argv, "Tolvarn teleport location tool");
  // The program reads its files from the folder it was started in; a web page, from the
  // folder it was served from.
  const std::string files = std::string(tolvarn::kLocationFileName) + " and " +
                            tolvarn::LevelFileName(0) + " to " +
                            tolvarn::LevelFileName(tolvarn::kLevelCount - 1);
#if defined(__EMSCRIPTEN__)
  tolvarn::platform::SetStartUpAdvice(tolvarn::ErrorKind::FileNotFound,
                                      "Put " + files + " in the folder of the page.");
#else
  tolvarn::platform::SetStartUpAdvice(tolvarn::ErrorKind::FileNotFound,
                                      "Start the viewer in the folder that holds " + files + ".");
#endif
  // Failures inside notifications are reported at the platform's boundary; this catches
  // those that arise while the window is being built.
  try {
    tolvarn::viewer::frmMain form;
    form.show();
    return app.run();
  } catch (const tolvarn::FatalError& error) {
    tolvarn::platform::ReportFatal(error);
  } catch (const std::bad_alloc&) {
    tolvarn::platform::ReportFatal(
        tolvarn::FatalError(tolvarn::ErrorKind::OutOfMemory, "while building the window"));
  }
}
