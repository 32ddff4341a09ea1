#pragma once
// Our WordprocessingML writer: a built document body as the bytes of a
// .docx package (A4 pages; Times New Roman 12 pt, single spacing as the
// defaults; the document's language from the interface language).

#include "office/WordBody.h"

#include <QByteArray>

namespace kvelt::office::word {

// The parts of the package, for tests that look at the XML.
struct DocxParts {
    std::string document, styles, settings;
};
DocxParts docxParts(const Body &body);

// The .docx package; empty only when the zip library fails.
QByteArray writeDocx(const Body &body);

} // namespace kvelt::office::word
