#pragma once
// Fixed single-byte code pages of the legacy files: Windows-1251 (the ANSI
// texts) and CP866 (the OEM texts). Never the system locale.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace kvelt {

QString decodeCp1251(QByteArrayView bytes);
QString decodeCp866(QByteArrayView bytes);
// Characters without a code in the page become '?'.
QByteArray encodeCp1251(const QString &text);
QByteArray encodeCp866(const QString &text);

// True when the bytes are well-formed UTF-8 (no overlong forms, no
// surrogates, nothing above U+10FFFF).
bool isValidUtf8(QByteArrayView bytes);
// Text files written by other programs: UTF-8 when the bytes are valid
// UTF-8 (a leading byte-order mark is dropped), otherwise Windows-1251.
// Pure ASCII reads the same either way.
QString decodeUtf8OrCp1251(QByteArrayView bytes);

} // namespace kvelt
