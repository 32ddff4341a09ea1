#pragma once
// A .docx read from a file and kept whole: every part of the package stays
// as it was, and the text of the main story is indexed paragraph by
// paragraph (including table cells), whatever the runs it is split into.
// Replacing text rewrites only the text elements it touches, so a template
// prepared in any office suite keeps its formatting, pictures and fields.

#include "office/Zip.h"

#include <QByteArray>
#include <QString>
#include <memory>
#include <vector>

namespace kvelt::office::word {

class DocxPackage {
public:
    struct TextParagraph {
        QString text;      // "\t" for tabs, "\n" for line breaks
        int table = -1;    // index of the body's table the paragraph is in (-1: none)
        int row = -1, col = -1;
    };

    // nullptr when the bytes are not a readable WordprocessingML document
    // (not a zip, damaged, encrypted, no main document part, bad XML).
    static std::unique_ptr<DocxPackage> read(const QByteArray &bytes);

    const std::vector<TextParagraph> &paragraphs() const { return m_paragraphs; }
    // Replaces `count` characters at `from` of a paragraph; the new text
    // goes into the first text element the range touches, in its run's
    // format. Tabs and line breaks in `text` become tab and break elements.
    void replace(int paragraph, qsizetype from, qsizetype count, const QString &text);
    // The package with the changed main part; a template's main part is
    // saved as a document's. Fails for a macro-enabled document.
    QByteArray save() const;

private:
    DocxPackage() = default;
    bool index();

    enum class SegmentKind { Text, Tab, Break };
    struct Segment {
        qsizetype start = 0, end = 0; // the element in m_xml
        qsizetype textPos = 0;        // where its text begins in the paragraph
        QString text;
        QString qualifiedName;
        SegmentKind kind = SegmentKind::Text;
    };

    std::vector<ZipEntry> m_entries;
    QString m_mainPart;
    QString m_contentType;
    QString m_xml;
    bool m_changed = false;
    std::vector<TextParagraph> m_paragraphs;
    std::vector<std::vector<Segment>> m_segments;
};

} // namespace kvelt::office::word
