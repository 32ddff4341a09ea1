#pragma once
// The window of a dialog a Q7-program describes (DIALOG ... ACTIV_DIALOG)
// and of the GET_NUM form, built from the description at run time.

#include "q7lang/ProgramDialog.h"

class QWidget;

namespace kvelt::q7lang::ui {

// Shows `dialog` modally over `parent` and waits until it closes. Runs on
// the interface thread (the program window's host calls it there for the
// interpreter). Returns true after OK, with what the user left in each
// control written into the controls' state; false after Cancel or closing
// the window (the state is left as it was).
//
// Positions in dialog units become pixels by the dialog font's character
// size: x * average character width / 4, y * character height / 8. The
// controls are named "control2000", "control2001", ... (their ids), the
// static texts "text0", "text1", ..., the buttons "ok" and "cancel".
bool showProgramDialog(QWidget *parent, ProgramDialog &dialog);

} // namespace kvelt::q7lang::ui
