#pragma once
// Building a module assembly from the tool descriptions: the chosen
// modules of one tool in order, with their channels and readings laid out
// contiguously (first-reading and first-channel indices set), and the
// graduations of every module read into its readings' graduation blocks.

#include "research/ResearchRecords.h"
#include "tools/GradSession.h"
#include "tools/ToolBase.h"

#include <QStringList>

namespace kvelt::research {

// The modules `moduleIndices` of `tool` (toolIndex: its index in the tool
// descriptions) with their factory numbers. Readings get their mnemonic as
// name; graduation blocks are empty (g(x) = x).
Assembly buildAssembly(const tools::Tool &tool, int toolIndex, const std::vector<int> &moduleIndices,
                       const QStringList &factoryNumbers);

// Reads the graduation file of every module into its readings (points of
// one-code readings sorted, coefficients computed). Returns how many
// modules were read; a module whose file is missing or does not fit keeps
// its blocks and leaves its message in *failures.
int readAssemblyGraduations(const QString &gradDir, Assembly &assembly, QStringList *failures = nullptr);

// The modules of an assembly for the graduation procedure: tool and module
// names and factory numbers from the assembly, each module's readings from
// the tool descriptions (by its index in its tool, else by its name; a
// module found in neither has no readings).
std::vector<tools::GradModuleRef> graduationModules(const tools::SDesTooW &tool, const std::vector<SDesModSW> &modules,
                                                    const tools::CToolBD &descriptions);
// The same for the current assembly of the program ("Measure Info" and
// "Sborka of Modules") with the tool description file of the graduations
// folder.
std::vector<tools::GradModuleRef> currentGraduationModules();

} // namespace kvelt::research
