#pragma once
// Numbers of the texts the desktop's own boxes and frames show
// (resources/strings/base.*.txt).

namespace kvelt::GuiMsg {

inline constexpr int ProgramName = 57344;    // "KVELT": box and main window title
inline constexpr int Yes = 60001;            // "&Yes"
inline constexpr int No = 60002;             // "&No"
inline constexpr int Cancel = 60003;         // "Cancel" of a question or a dialog
inline constexpr int CancelProgress = 60004; // "Cancel" of a progress dialog

} // namespace kvelt::GuiMsg
