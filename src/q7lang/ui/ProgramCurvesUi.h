#pragma once
// What a running program's curve and Plotting statements need of the
// interface: the curves dialog in its program-input mode, the Research and
// Run choice, the "Select Research" dialog and a Plotting window opened
// from the interpreter. Each function runs on the interface thread and
// answers what the ProgramHost function of the same name answers.

#include "q7lang/Host.h"

#include <functional>
#include <optional>

class QWidget;

namespace kvelt {
class MainWindow;
}

namespace kvelt::q7lang::ui {

// INPUT_CURVE: the curves dialog on the group's Run (else the remembered
// one) listing the curves that fit the request; its prompt is the title.
std::optional<InputCurveChoice> chooseInputCurve(QWidget *parent, const InputCurveRequest &request);
// BEGIN_GROUP: the Research and Run selection with the prompt as its note.
std::optional<RunChoice> chooseRun(QWidget *parent, const QString &wellDir, const QString &prompt);
// SET_RES: the "Select Research" dialog; the chosen Research's information
// record is read (a failure is shown and counts as Cancel).
std::optional<ResearchChoice> chooseResearch(QWidget *parent, const QString &wellDir);
// PLANSHET, SHOW, SHOW_INT: a Plotting window "From the interpreter" in the
// main window with the prepared curves, primitives and layout, the chosen
// Research, the depth scale and the start depth; marked modified; SHOW and
// SHOW_INT ones viewing-only, SHOW_INT picking depths into the program
// buffer. `resume` is called once when the window closes (the program
// window's Continue resumes the program by itself). Returns true when the
// window is open.
bool openPlotting(MainWindow &main, PlottingHandOver &&handOver, std::function<void()> resume);

} // namespace kvelt::q7lang::ui
