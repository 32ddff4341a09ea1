#pragma once
// The statements of buffers, Run information, text files and sound
// (PUT_BUFW ... READ_TEXT, SOUND).

#include <QString>
#include <QStringList>

namespace kvelt::q7lang {

// Installs their handlers (q7lang::init()).
void installFileStatements();

// A text file as the programs read it: UTF-16LE after the mark FF FE (and
// of even size), otherwise single-byte text up to the first zero byte
// (Windows-1251, or UTF-8: decodeSingleByteText); lines
// separated by CR LF, the text after the last CR LF one more line unless it
// is empty. False when the file cannot be read (no lines then).
bool readTextFileLines(const QString &path, QStringList *lines);

} // namespace kvelt::q7lang
