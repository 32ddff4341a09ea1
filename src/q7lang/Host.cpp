/*
 * Default ProgramHost behaviour: message and ask pass straight to interaction(), and reportError
 * shows only the text with the error icon. Every dialog, chooser and Plotting hook reports that
 * nothing was shown or chosen, so the run goes on as after Cancel.
 */
#include "q7lang/Host.h"

namespace kvelt::q7lang {

void ProgramHost::message(const QString &text, MsgIcon icon) { interaction().message(text, icon); }

Answer ProgramHost::ask(const QString &text, bool withCancel, MsgIcon icon, Answer preset)
{
    return interaction().ask(text, withCancel, icon, preset);
}

// The error number and line are dropped; only the text reaches the user.
void ProgramHost::reportError(int errorId, const QString &text, int line)
{
    (void)errorId, (void)line;
    message(text, MsgIcon::Error);
}

bool ProgramHost::showDialog(ProgramDialog &) { return false; }

QString ProgramHost::chooseWorkingWell() { return {}; }

std::optional<InputCurveChoice> ProgramHost::chooseInputCurve(const InputCurveRequest &) { return std::nullopt; }

std::optional<RunChoice> ProgramHost::chooseRun(const QString &, const QString &) { return std::nullopt; }

std::optional<ResearchChoice> ProgramHost::chooseResearch(const QString &) { return std::nullopt; }

bool ProgramHost::openPlotting(PlottingHandOver &&) { return false; }

void ProgramHost::statementWithoutHandler(const QString &, const QString &) {}

} // namespace kvelt::q7lang
