#pragma once
// The dialog statements of Q7-programs: DIALOG, ACTIV_DIALOG, PUT_STRING,
// GET_NUMBER, GET_STR, CHECK, LIST, COMBO, TRACE and GET_NUM. The dialog is
// described as data (ProgramDialog.h) and shown by the host.

namespace kvelt::q7lang {

// Installs their handlers (q7lang::init()).
void installDialogStatements();

} // namespace kvelt::q7lang
