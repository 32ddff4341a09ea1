#pragma once
// The statements of input curves, curves saved and shown, the Plotting and
// the LAS file a program prepares: GET_NAME, SAVE_SHOW_CURVE, SAVE_CURVE,
// SHOW_CURVE, LAS_CURVE, PLANSHET, SHOW, SHOW_INT, LAS_FILE, INPUT_CURVE,
// BEGIN_GROUP, END_GROUP, SET_WW, SET_RES, PLN_PRIMITIVE, PUT_CRV and
// SET_GRAPHICS; and what the hosts need to place a handed-over Plotting.

#include "plotting/PlnFile.h"
#include "q7lang/Host.h"

#include <QString>
#include <cstdint>
#include <optional>

namespace kvelt::db {
struct SCrvW;
}

namespace kvelt::q7lang {

void installCurveStatements();

// Where a program's Plotting (or LAS file) goes: the working well's folder
// and, when the name holds '\' (or '/'), the folders before its last one;
// the part after it is the Plotting name. Every part is checked before it
// becomes a path part: a name that climbs out of the well ("..") or holds
// an empty folder gives valid = false.
struct PlottingPlace {
    QString folder;   // absolute, without a trailing separator
    QString name;     // without extension; may be empty
    bool valid = false;
};
PlottingPlace plottingPlace(const QString &wellDir, const QString &text);
// folder/name + ".q7pln"; an empty name takes `title` ("" when the place is
// not valid).
QString plottingPath(const QString &folder, const QString &name, const QString &title);

// The layout a prepared Plotting gets when it is handed over: level and
// strip counts from its entries (at least 2 strips), one strip shown at
// once and 5 grid divisions where they are 0, and the depth column moved
// to the nearest strip that is free on every level when a curve lies on it.
void completePreparedLayout(research::BlankView &view);
// The Plotting data of a prepared Plotting (layout completed, values kept).
plotting::PlnFileData plottingDataOf(const PreparedPlotting &prepared);

// A depth picked in a depth-picking Plotting (SHOW_INT), kept in cells
// 900..919 of the program buffer in metres, the newest in cell 900; a zero
// cell ends the list. A depth already kept is removed (the later ones move
// up); a new one moves the kept ones down by one cell, the one in cell 919
// being lost.
inline constexpr int kPickedDepthFirstCell = 900;
inline constexpr int kPickedDepthCells = 20;
void pickDepth(CQ7PrgBuf &buffer, float metres);

// The input curve record of a curve of a Run (its descriptor, the Research
// and Run folder names and the Run's label); nothing when the Run
// information cannot be read (its message pending).
std::optional<InputCurveChoice> inputCurveChoiceOf(const QString &runDir, const db::SCrvW &curve);

} // namespace kvelt::q7lang
