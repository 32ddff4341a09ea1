#pragma once
// The Q7-program windows in the desktop program: the document kind
// (opening ".q7prg" files, counting and closing its windows), the commands
// New (12700) and Open (12701), the commands the active program window
// answers (12702..12709, Find, Replace, Save, Save as), the regime switch
// (12710) re-applied to every window, the re-colouring after new options
// and the preview of the options page.

namespace kvelt {
class CommandRegistry;
class MainWindow;
}

namespace kvelt::q7lang::ui {

void attachProgramWindows(CommandRegistry &registry, MainWindow &main);

} // namespace kvelt::q7lang::ui
