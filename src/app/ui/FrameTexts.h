#pragma once
// Numbers of the main window's own texts (resources/strings/mainframe.*.txt;
// the texts of the commands are numbered by their ids).

namespace kvelt::FrameMsg {

inline constexpr int Ready = 57345;          // "Ready": the message pane at rest
inline constexpr int Version = 57348;        // "Version 2.5" of the emblem
// Status panes.
inline constexpr int PaneSupp = 59142;       // superposition regime on
inline constexpr int PaneEdit = 59143;       // edit regime of Q7-programs on
inline constexpr int PaneNum = 59138;
inline constexpr int PaneCap = 59137;
inline constexpr int PaneScrl = 59139;
// Files opened from the command line or another copy of the program.
inline constexpr int KindNotOpenable = 17400; // "The file \"%s\" cannot be opened yet: documents of the kind \"%s\" ..."
inline constexpr int NotADocument = 17401;    // "The file \"%s\" is not a document of the KVELT-system"

} // namespace kvelt::FrameMsg
