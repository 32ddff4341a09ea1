#pragma once
// Text as it goes into Office Open XML: characters that XML 1.0 forbids
// (control characters other than tab, line feed and carriage return, lone
// surrogates, U+FFFE, U+FFFF) are dropped, and the rest is escaped. Colours
// of the object model are Windows BGR values (0x00BBGGRR); the files want
// RRGGBB.

#include <QString>
#include <QStringView>
#include <string>

namespace kvelt::office {

// The text without the characters XML forbids.
QString xmlSafe(QStringView text);
bool isXmlSafe(QStringView text);

// Appends `text` as UTF-8 to `out` with & < > " escaped and the forbidden
// characters dropped (element content and attribute values alike).
void appendXmlEscaped(std::string &out, QStringView text);

// "RRGGBB" of a BGR colour value 0..0xFFFFFF.
QString rgbHexOfBgr(int bgr);

} // namespace kvelt::office
