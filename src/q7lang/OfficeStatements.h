#pragma once
// The Word statements (WD_CREATE ... WD_ADD_ROW) and the Excel statements
// (XD_CREATE ... XD_CHART) of Q7-programs, on the Office layer: a report
// document and a workbook written into the working well's folder.

namespace kvelt::q7lang {

// Installs their handlers (q7lang::init()).
void installOfficeStatements();

} // namespace kvelt::q7lang
