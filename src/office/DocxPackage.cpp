/*
 * Reads a .docx package, edits paragraph text in place and writes the package back. read unzips
 * the package, finds the main part through the package relationships and decodes it as UTF-8.
 * index then maps each paragraph to its plain text and to segments that tie every text, tab or
 * break element to its character range in m_xml. replace rewrites m_xml through those ranges and
 * then re-indexes, so m_paragraphs and m_segments stay in step with the XML. save puts the main
 * part back only when it changed, and turns a template content type into a document type.
 */
#include "office/DocxPackage.h"

#include "office/OfficeError.h"
#include "office/XmlText.h"

#include <QStringDecoder>
#include <QXmlStreamReader>

#include <algorithm>

namespace kvelt::office::word {

namespace {
// Both the transitional and the strict WordprocessingML namespaces are accepted.
const QString kWordNs = QStringLiteral("http://schemas.openxmlformats.org/wordprocessingml/2006/main");
const QString kWordNsStrict = QStringLiteral("http://purl.oclc.org/ooxml/wordprocessingml/main");
const QString kDocumentType = QStringLiteral("application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml");
const QString kTemplateType = QStringLiteral("application/vnd.openxmlformats-officedocument.wordprocessingml.template.main+xml");

bool isWordNs(QStringView ns) { return ns == kWordNs || ns == kWordNsStrict; }

// UTF-8 text of a part; nullopt for bytes that are not UTF-8.
std::optional<QString> utf8Text(const QByteArray &bytes)
{
    // A stateless decoder reports invalid UTF-8 through hasError; a leading byte-order mark is
    // then dropped.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    return text;
}

// A reader that refuses document type declarations (no entity tricks).
bool nextToken(QXmlStreamReader &r)
{
    // A DTD stops reading with an error. The function returns false at the end of input and on any
    // error alike, so callers tell the two apart with hasError.
    r.readNext();
    if (r.tokenType() == QXmlStreamReader::DTD) {
        r.raiseError(QStringLiteral("document type declarations are not accepted"));
        return false;
    }
    return !r.atEnd() && !r.hasError();
}

// The main document part named by the package relationships.
QString mainPartName(const std::vector<ZipEntry> &entries)
{
    // The first officeDocument relationship that is not External wins. Leading slashes are
    // stripped because zip entry names have none, so "/word/document.xml" becomes
    // "word/document.xml".
    const ZipEntry *rels = findEntry(entries, QStringLiteral("_rels/.rels"));
    if (!rels)
        return {};
    const std::optional<QString> text = utf8Text(rels->data);
    if (!text)
        return {};
    QXmlStreamReader r(*text);
    while (nextToken(r)) {
        if (r.tokenType() != QXmlStreamReader::StartElement || r.name() != u"Relationship")
            continue;
        const QXmlStreamAttributes a = r.attributes();
        if (!a.value(QLatin1String("Type")).endsWith(u"/officeDocument"))
            continue;
        if (a.value(QLatin1String("TargetMode")) == u"External")
            continue;
        QString target = a.value(QLatin1String("Target")).toString();
        while (target.startsWith(QLatin1Char('/')))
            target.remove(0, 1);
        return target;
    }
    return {};
}

QString contentTypeOf(const std::vector<ZipEntry> &entries, const QString &part)
{
    // Only Override entries are searched, and the part name is compared case-insensitively with a
    // leading '/'. A part typed only by a Default extension entry yields an empty type.
    const ZipEntry *types = findEntry(entries, QStringLiteral("[Content_Types].xml"));
    if (!types)
        return {};
    const std::optional<QString> text = utf8Text(types->data);
    if (!text)
        return {};
    QXmlStreamReader r(*text);
    const QString partName = QLatin1Char('/') + part;
    while (nextToken(r)) {
        if (r.tokenType() == QXmlStreamReader::StartElement && r.name() == u"Override"
            && r.attributes().value(QLatin1String("PartName")).compare(partName, Qt::CaseInsensitive) == 0)
            return r.attributes().value(QLatin1String("ContentType")).toString();
    }
    return {};
}

QString escaped(QStringView text)
{
    std::string out;
    appendXmlEscaped(out, text);
    return QString::fromUtf8(out.data(), qsizetype(out.size()));
}

QString prefixOf(const QString &qualifiedName)
{
    // The prefix keeps its colon: "w:t" gives "w:", and "t" gives "".
    const qsizetype colon = qualifiedName.indexOf(QLatin1Char(':'));
    return colon < 0 ? QString() : qualifiedName.left(colon + 1);
}

// The elements for a text inside a run: text pieces between tab and break
// elements, in the prefix of the original text element.
QString runContent(const QString &textName, const QString &text)
{
    // With the name "w:t", the text "a\tb" becomes `<w:t xml:space="preserve">a</w:t><w:tab/><w:t
    // xml:space="preserve">b</w:t>`. Both '\n' and '\v' become br, and an empty text becomes
    // `<w:t/>`. The preserve attribute keeps leading and trailing spaces.
    const QString prefix = prefixOf(textName);
    QString out;
    QString piece;
    const auto flush = [&] {
        if (!piece.isEmpty())
            out += QLatin1Char('<') + textName + QStringLiteral(" xml:space=\"preserve\">") + escaped(piece) + QStringLiteral("</") + textName + QLatin1Char('>');
        piece.clear();
    };
    for (QChar c : text) {
        if (c == QLatin1Char('\t')) {
            flush();
            out += QLatin1Char('<') + prefix + QStringLiteral("tab/>");
        } else if (c == QLatin1Char('\n') || c == QLatin1Char('\v')) {
            flush();
            out += QLatin1Char('<') + prefix + QStringLiteral("br/>");
        } else {
            piece += c;
        }
    }
    flush();
    if (out.isEmpty())
        out = QLatin1Char('<') + textName + QStringLiteral("/>");
    return out;
}
} // namespace

std::unique_ptr<DocxPackage> DocxPackage::read(const QByteArray &bytes)
{
    // Any failure returns null: no zip, no main part, a main part that is not UTF-8, or XML that
    // does not index.
    std::optional<std::vector<ZipEntry>> entries = readZip(bytes);
    if (!entries)
        return nullptr;
    std::unique_ptr<DocxPackage> p(new DocxPackage);
    p->m_entries = std::move(*entries);
    p->m_mainPart = mainPartName(p->m_entries);
    const ZipEntry *main = p->m_mainPart.isEmpty() ? nullptr : findEntry(p->m_entries, p->m_mainPart);
    if (!main)
        return nullptr;
    std::optional<QString> xml = utf8Text(main->data);
    if (!xml)
        return nullptr;
    p->m_xml = std::move(*xml);
    // The content type is needed only by save.
    p->m_contentType = contentTypeOf(p->m_entries, p->m_mainPart);
    if (!p->index())
        return nullptr;
    return p;
}

bool DocxPackage::index()
{
    m_paragraphs.clear();
    m_segments.clear();
    QXmlStreamReader r(m_xml);
    // Elements outside the Word namespace are pushed as empty strings, so every end tag pops its
    // own start tag.
    std::vector<QString> stack; // local names of the open Word elements ("" for others)
    std::vector<int> open;          // paragraphs being read, innermost last
    int tableDepth = 0, table = -1, row = -1, col = -1;
    bool root = true;
    qsizetype tokenStart = 0;
    while (true) {
        // The offset is taken before reading, so it is the position where the coming token begins
        // in m_xml.
        tokenStart = r.characterOffset();
        if (!nextToken(r))
            break;
        switch (r.tokenType()) {
        case QXmlStreamReader::StartElement: {
            const bool word = isWordNs(r.namespaceUri());
            const QString name = r.name().toString();
            if (root) {
                // The root element must be a Word "document" element, or the whole package is
                // refused.
                if (!word || name != u"document")
                    return false;
                root = false;
            }
            if (!word) {
                stack.push_back(QString());
                break;
            }
            const QString parent = stack.empty() ? QString() : stack.back();
            if (name == u"tbl") {
                // Only the outermost table moves the table, row and column counters. Paragraphs in
                // a nested table get the coordinates of the outer cell that holds it.
                if (++tableDepth == 1) {
                    ++table;
                    row = -1;
                }
            } else if (name == u"tr" && tableDepth == 1) {
                ++row;
                col = -1;
            } else if (name == u"tc" && tableDepth == 1) {
                ++col;
            } else if (name == u"p") {
                open.push_back(int(m_paragraphs.size()));
                m_paragraphs.push_back({QString(), tableDepth ? table : -1, tableDepth ? row : -1, tableDepth ? col : -1});
                m_segments.emplace_back();
            } else if (!open.empty() && parent == u"r" && (name == u"t" || name == u"tab" || name == u"br" || name == u"cr")) {
                Segment s;
                s.start = tokenStart;
                s.qualifiedName = r.qualifiedName().toString();
                // The element must begin where the reader says it does.
                if (QStringView(m_xml).mid(s.start, s.qualifiedName.size() + 1) != QString(QLatin1Char('<') + s.qualifiedName))
                    return false;
                if (name == u"t") {
                    s.kind = SegmentKind::Text;
                    // A child element inside the text element is an error, and indexing fails.
                    s.text = r.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement);
                    if (r.hasError())
                        return false;
                } else {
                    s.kind = name == u"tab" ? SegmentKind::Tab : SegmentKind::Break;
                    s.text = name == u"tab" ? QStringLiteral("\t") : QStringLiteral("\n");
                    r.skipCurrentElement();
                    if (r.hasError())
                        return false;
                }
                // The segment's element has been read to its end tag and is not pushed onto the
                // stack, so its end tag never reaches the EndElement case.
                s.end = r.characterOffset();
                TextParagraph &p = m_paragraphs[size_t(open.back())];
                // textPos is the segment's position within the paragraph's plain text.
                s.textPos = p.text.size();
                p.text += s.text;
                m_segments[size_t(open.back())].push_back(std::move(s));
                break; // the element was read to its end
            }
            stack.push_back(name);
            break;
        }
        case QXmlStreamReader::EndElement: {
            if (stack.empty())
                return false;
            const QString name = stack.back();
            stack.pop_back();
            if (name == u"p" && !open.empty())
                open.pop_back();
            else if (name == u"tbl")
                --tableDepth;
            break;
        }
        default:
            break;
        }
    }
    // Success needs both an error-free read and a root element that was seen.
    return !r.hasError() && !root;
}

void DocxPackage::replace(int paragraph, qsizetype from, qsizetype count, const QString &text)
{
    // The range is checked against the paragraph's plain text; for a text of length 5, from 3 with
    // count 3 throws.
    if (paragraph < 0 || paragraph >= int(m_paragraphs.size()) || from < 0 || count < 0
        || from + count > m_paragraphs[size_t(paragraph)].text.size())
        throw Failure(QStringLiteral("the text to replace is outside the paragraph"));
    const std::vector<Segment> &segs = m_segments[size_t(paragraph)];
    struct Edit {
        qsizetype start, end;
        QString with;
    };
    std::vector<Edit> edits;
    bool placed = false;
    const qsizetype to = from + count;
    for (const Segment &s : segs) {
        const qsizetype sEnd = s.textPos + s.text.size();
        // A segment is touched when it overlaps the range, or (for an empty
        // range) when the range begins inside or at the end of its text.
        const bool touched = count > 0 ? (s.textPos < to && sEnd > from) : (s.kind == SegmentKind::Text && from >= s.textPos && from <= sEnd);
        if (!touched || (count == 0 && placed))
            continue;
        QString content;
        if (s.kind == SegmentKind::Text) {
            content = s.text.left(std::max<qsizetype>(0, from - s.textPos));
            if (!placed)
                content += text;
            content += s.text.mid(std::min(s.text.size(), to - s.textPos));
        } else if (!placed) {
            content = text;
        }
        const QString textName = s.kind == SegmentKind::Text ? s.qualifiedName : prefixOf(s.qualifiedName) + QStringLiteral("t");
        // A tab or break left with no content is removed outright; an emptied text element stays
        // as `<w:t/>`.
        edits.push_back({s.start, s.end, content.isEmpty() && s.kind != SegmentKind::Text ? QString() : runContent(textName, content)});
        placed = true;
    }
    // This happens, for example, with an empty range in a paragraph that has no text element.
    if (!placed)
        throw Failure(QStringLiteral("the paragraph has no text element to take the replacement"));
    // Edits are applied back to front, so the earlier offsets stay valid while later ones are
    // spliced.
    for (auto it = edits.rbegin(); it != edits.rend(); ++it)
        m_xml.replace(it->start, it->end - it->start, it->with);
    m_changed = true;
    // Offsets after the edit have shifted, so the whole document is indexed again.
    if (!index())
        throw Failure(QStringLiteral("the document text could not be indexed after a replacement"));
}

QByteArray DocxPackage::save() const
{
    // A macro-enabled content type is refused, since the output is written as a plain .docx.
    if (m_contentType.contains(QLatin1String("macroEnabled"), Qt::CaseInsensitive))
        throw Failure(QStringLiteral("a macro-enabled document cannot be saved as a .docx document"));
    std::vector<ZipEntry> entries = m_entries;
    for (ZipEntry &e : entries) {
        // The main part is rewritten only after a replace. The content types part has a template
        // type replaced by the document type, so the saved file opens as a document.
        if (e.name == m_mainPart && m_changed)
            e.data = m_xml.toUtf8();
        else if (e.name == QLatin1String("[Content_Types].xml") && m_contentType == kTemplateType)
            e.data = QString::fromUtf8(e.data).replace(kTemplateType, kDocumentType).toUtf8();
    }
    // An empty result from makeZip is treated as a failure.
    QByteArray out = makeZip(entries);
    if (out.isEmpty())
        throw Failure(QStringLiteral("the document package could not be made"));
    return out;
}

} // namespace kvelt::office::word
