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

} // namespace kvelt
