#pragma once
// The Blank view block of Plottings and Blanks: the records live in research
// (research/ViewBlock.h), shared with the views of run records; the plotting
// code names them as its own.

#include "research/ViewBlock.h"

namespace kvelt::plotting {

using research::BlankView;
using research::kMaxCells;
using research::kMaxLevels;
using research::kMaxViewEntries;
using research::SBlnViewHeadW;
using research::SINF_CRVA;
using research::SINF_CRVW;
using research::StripCellMap;
using research::ViewBlockError;

} // namespace kvelt::plotting
