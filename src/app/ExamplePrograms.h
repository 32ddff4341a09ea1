#pragma once
// The example Q7-programs shipped with the program: resources under
// ":/q7programs/" (UTF-8 text), installed as program files (UTF-16LE with
// its byte-order mark, CR LF line ends) into the folder "Q7-programs" of the
// program data folder and of the demo database.

#include <QByteArray>
#include <QString>

namespace kvelt {

inline constexpr char kExampleProgramsFolder[] = "Q7-programs";

// The bytes of a program file of `text`.
QByteArray programFileBytes(const QString &text);
// Writes every example program that `folder` lacks (the folder is created
// when missing); a program already there (perhaps edited) is never touched.
// False when a file cannot be written.
bool installExamplePrograms(const QString &folder);

} // namespace kvelt
