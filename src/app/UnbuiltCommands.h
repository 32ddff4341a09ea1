#pragma once
// The menu commands not built yet, with what brings each (the checked-in
// list docs/unbuilt-commands.txt, compiled into the program). Every other
// menu command has a handler in the running program: a test walks the
// menus and holds the program and the list to each other, and kvelt-cli
// menu shows the same mark per command.
//
// The list: one "ID<TAB>what brings it<TAB>menu text" line per command;
// '#' starts a comment line.

#include <QString>
#include <map>

namespace kvelt {

// Command id -> what brings it ("issue 16", "not yet filed: ...").
const std::map<int, QString> &unbuiltCommands();
bool commandBuilt(int id);

} // namespace kvelt
