/*
 * Builds a new .docx from a Body. documentXml walks the body's blocks and writes paragraphs with
 * their runs, and tables with their cells, into one std::string; stylesXml and settingsXml write
 * the styles part and the document-wide settings. Each element writer appends to the same output
 * string. Formatting is written only where it differs from a default-constructed FontProps or
 * ParagraphProps, so the defaults in the styles part fill in the rest. writeDocx adds the content
 * types, relationships and document properties as fixed XML and zips the eight parts with makeZip,
 * while docxParts returns the three generated parts unzipped.
 */
#include "office/DocxWriter.h"

#include "base/Messages.h"
#include "base/Numbers.h"
#include "office/XmlText.h"
#include "office/Zip.h"

#include <QDateTime>

#include <cmath>

namespace kvelt::office::word {

namespace {
// The WordprocessingML main namespace, bound to the w prefix in each generated part.
constexpr char kW[] = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";
// XML declaration that opens every part, the fixed ones in writeDocx included.
constexpr char kDecl[] = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";
// A4 with margins of 3 cm (left), 1.5 cm (right) and 2 cm, in twips.
constexpr int kPageWidth = 11906, kPageHeight = 16838;
constexpr int kMarginLeft = 1701, kMarginRight = 850, kMarginTop = 1134, kMarginBottom = 1134;
// Width left for text between the margins: 11906 - 1701 - 850 = 9355 twips; tables without
// auto-fit share it evenly among their columns.
constexpr int kTextWidth = kPageWidth - kMarginLeft - kMarginRight;
// Left and right cell margin of generated tables, the same 108 that the TableNormal style in
// stylesXml declares.
constexpr int kCellMargin = 108;

// Points to twips at 20 per point, e.g. 12 pt gives 240 and 1.5 pt gives 30; the product goes
// through roundSaturate.
int twips(double points) { return roundSaturate<int>(points * 20); }

void num(std::string &out, int v) { out += std::to_string(v); }

// Appends a space and name="value", so calls chain straight after an element name; integers are
// written as plain digits and need no escaping.
void attr(std::string &out, const char *name, int v)
{
    out += ' ';
    out += name;
    out += "=\"";
    num(out, v);
    out += '"';
}

// String values go through appendXmlEscaped, since font names may hold quotes, '<' or '&' that
// must be escaped inside an attribute.
void attr(std::string &out, const char *name, QStringView v)
{
    out += ' ';
    out += name;
    out += "=\"";
    appendXmlEscaped(out, v);
    out += '"';
}

// C-string values are appended unescaped, so they must hold no quote, '<' or '&'.
void attr(std::string &out, const char *name, const char *v)
{
    out += ' ';
    out += name;
    out += "=\"";
    out += v;
    out += '"';
}

// Maps the font's underline number to a w:u value; any number without a case, 0 among them,
// returns nullptr, and runProperties then writes no w:u element.
const char *underlineName(int kind)
{
    switch (kind) {
    case 1: return "single";
    case 2: return "words";
    case 3: return "double";
    case 4: return "dotted";
    case 6: return "thick";
    case 7: return "dash";
    case 9: return "dotDash";
    case 10: return "dotDotDash";
    case 11: return "wave";
    case 20: return "dottedHeavy";
    case 23: return "dashedHeavy";
    case 25: return "dashDotHeavy";
    case 26: return "dashDotDotHeavy";
    case 27: return "wavyHeavy";
    case 39: return "dashLong";
    case 43: return "wavyDouble";
    case 55: return "dashLongHeavy";
    default: return nullptr;
    }
}

// Indexes the line style into the table of w:val names, e.g. 7 gives "double"; a negative or too
// large style falls back to "single".
const char *borderName(int style)
{
    static const char *const names[] = {
        "nil", "single", "dotted", "dashSmallGap", "dashed", "dotDash", "dotDotDash", "double", "triple",
        "thinThickSmallGap", "thickThinSmallGap", "thinThickThinSmallGap", "thinThickMediumGap",
        "thickThinMediumGap", "thinThickThinMediumGap", "thinThickLargeGap", "thickThinLargeGap",
        "thinThickThinLargeGap", "wave", "doubleWave", "dashDotStroked", "threeDEmboss", "threeDEngrave",
        "outset", "inset"};
    return style >= 0 && style < int(std::size(names)) ? names[style] : "single";
}

// Alignment number to w:jc value; only 1 to 4 have their own names, every other value is written
// as left.
const char *alignmentName(int a)
{
    switch (a) {
    case 1: return "center";
    case 2: return "right";
    case 3: return "both";
    case 4: return "distribute";
    default: return "left";
    }
}

// Writes a colour attribute: kColorAutomatic as "auto", any other value as rgbHexOfBgr renders it.
void color(std::string &out, const char *name, int bgr)
{
    if (bgr == kColorAutomatic)
        attr(out, name, "auto");
    else
        attr(out, name, rgbHexOfBgr(bgr));
}

// The run properties that differ from the document defaults.
void runProperties(std::string &out, const FontProps &f)
{
    // Compared against a default-constructed FontProps, so an unchanged run gets no w:rPr at all
    // and takes the docDefaults of stylesXml.
    static const FontProps d;
    if (f == d)
        return;
    out += "<w:rPr>";
    // The face is written into all four script slots, so Latin, East Asian and complex-script text
    // all use the same font.
    if (f.name != d.name) {
        out += "<w:rFonts";
        attr(out, "w:ascii", f.name);
        attr(out, "w:hAnsi", f.name);
        attr(out, "w:eastAsia", f.name);
        attr(out, "w:cs", f.name);
        out += "/>";
    }
    // Bold and italic are also set for complex-script text through the Cs twins.
    if (f.bold)
        out += "<w:b/><w:bCs/>";
    if (f.italic)
        out += "<w:i/><w:iCs/>";
    if (f.outline)
        out += "<w:outline/>";
    if (f.emboss)
        out += "<w:emboss/>";
    if (f.engrave)
        out += "<w:imprint/>";
    if (f.color != d.color) {
        out += "<w:color";
        color(out, "w:val", f.color);
        out += "/>";
    }
    // w:sz counts half-points: 12 pt becomes 24, 10.5 pt becomes 21.
    if (f.size != d.size) {
        const int half = roundSaturate<int>(f.size * 2);
        out += "<w:sz";
        attr(out, "w:val", half);
        out += "/><w:szCs";
        attr(out, "w:val", half);
        out += "/>";
    }
    if (const char *u = underlineName(f.underline)) {
        out += "<w:u";
        attr(out, "w:val", u);
        out += "/>";
    }
    // Superscript wins when both flags are set.
    if (f.superscript)
        out += "<w:vertAlign w:val=\"superscript\"/>";
    else if (f.subscript)
        out += "<w:vertAlign w:val=\"subscript\"/>";
    out += "</w:rPr>";
}

void paragraphProperties(std::string &out, const Paragraph &p)
{
    // The whole w:pPr is skipped when both the paragraph format and the paragraph mark's font
    // equal their defaults.
    static const ParagraphProps d;
    static const FontProps df;
    const ParagraphProps &f = p.format;
    if (f == d && p.markFont == df)
        return;
    out += "<w:pPr>";
    // Spacing is written whole once any of its four inputs differs, so before, after and line
    // always appear together.
    if (f.spaceBefore != d.spaceBefore || f.spaceAfter != d.spaceAfter || f.lineSpacingRule != d.lineSpacingRule
        || f.lineSpacing != d.lineSpacing) {
        out += "<w:spacing";
        attr(out, "w:before", twips(f.spaceBefore));
        attr(out, "w:after", twips(f.spaceAfter));
        switch (f.lineSpacingRule) {
        case 0: attr(out, "w:line", 240); attr(out, "w:lineRule", "auto"); break;
        case 1: attr(out, "w:line", 360); attr(out, "w:lineRule", "auto"); break;
        case 2: attr(out, "w:line", 480); attr(out, "w:lineRule", "auto"); break;
        case 3: attr(out, "w:line", twips(f.lineSpacing)); attr(out, "w:lineRule", "atLeast"); break;
        case 4: attr(out, "w:line", twips(f.lineSpacing)); attr(out, "w:lineRule", "exact"); break;
        default: attr(out, "w:line", twips(f.lineSpacing)); attr(out, "w:lineRule", "auto"); break; // 240ths of a line
        }
        out += "/>";
    }
    // Indentation appears when any of the three values is nonzero; a negative first-line indent is
    // written as a positive hanging value, e.g. -18 pt gives w:hanging 360.
    if (f.leftIndent != 0 || f.rightIndent != 0 || f.firstLineIndent != 0) {
        out += "<w:ind";
        attr(out, "w:left", twips(f.leftIndent));
        attr(out, "w:right", twips(f.rightIndent));
        if (f.firstLineIndent >= 0)
            attr(out, "w:firstLine", twips(f.firstLineIndent));
        else
            attr(out, "w:hanging", twips(-f.firstLineIndent));
        out += "/>";
    }
    if (f.alignment != d.alignment) {
        out += "<w:jc";
        attr(out, "w:val", alignmentName(f.alignment));
        out += "/>";
    }
    // The mark's run properties sit inside w:pPr and format the paragraph mark itself.
    runProperties(out, p.markFont);
    out += "</w:pPr>";
}

// Splits a run's text into w:t pieces around tabs and vertical tabs: "a\tb" gives text a, a w:tab
// and text b, and '\v' becomes a w:br line break. Each piece keeps xml:space="preserve" so leading
// and trailing spaces survive; empty pieces, such as the gap between two adjacent tabs, produce no
// w:t.
void runText(std::string &out, QStringView text)
{
    qsizetype start = 0;
    const auto flush = [&](qsizetype end) {
        if (end <= start)
            return;
        out += "<w:t xml:space=\"preserve\">";
        appendXmlEscaped(out, text.mid(start, end - start));
        out += "</w:t>";
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == QLatin1Char('\t') || c == QLatin1Char('\v')) {
            flush(i);
            out += c == QLatin1Char('\t') ? "<w:tab/>" : "<w:br/>";
            start = i + 1;
        }
    }
    flush(text.size());
}

// One w:p with its properties, then one w:r per run in order; a paragraph without runs is still
// written as an empty w:p.
void paragraph(std::string &out, const Paragraph &p)
{
    out += "<w:p>";
    paragraphProperties(out, p);
    for (const Run &r : p.runs) {
        out += "<w:r>";
        runProperties(out, r.font);
        runText(out, r.text);
        out += "</w:r>";
    }
    out += "</w:p>";
}

// w:sz is the border's lineWidth exactly as stored, and w:space is always 0.
void border(std::string &out, const char *side, const BorderProps &b)
{
    out += "<w:";
    out += side;
    attr(out, "w:val", borderName(b.lineStyle));
    attr(out, "w:sz", b.lineWidth);
    attr(out, "w:space", 0);
    color(out, "w:color", b.color);
    out += "/>";
}

void table(std::string &out, const TableData &t)
{
    // Auto-fit needs both allowAutoFit and a nonzero behaviour. Behaviour 2 sets the table to 5000
    // fiftieths of a percent, the full width; other nonzero values leave the width to the content.
    const bool autoFit = t.allowAutoFit && t.autoFitBehavior != 0;
    // Fixed columns split the text width evenly, with std::max guarding against zero columns: 3
    // columns give 9355 / 3 = 3118 twips each and a table 9354 wide.
    const int colWidth = kTextWidth / std::max(1, t.columns);
    out += "<w:tbl><w:tblPr>";
    if (!autoFit)
        out += "<w:tblW w:w=\"" + std::to_string(colWidth * t.columns) + "\" w:type=\"dxa\"/>";
    else if (t.autoFitBehavior == 2)
        out += "<w:tblW w:w=\"5000\" w:type=\"pct\"/>";
    else
        out += "<w:tblW w:w=\"0\" w:type=\"auto\"/>";
    // Table borders are always default-constructed BorderProps on all six sides; per-cell borders
    // written below override them.
    out += "<w:tblBorders>";
    const BorderProps single;
    for (const char *side : {"top", "left", "bottom", "right", "insideH", "insideV"})
        border(out, side, single);
    out += "</w:tblBorders>";
    out += autoFit ? "<w:tblLayout w:type=\"autofit\"/>" : "<w:tblLayout w:type=\"fixed\"/>";
    out += "<w:tblCellMar><w:left w:w=\"" + std::to_string(kCellMargin) + "\" w:type=\"dxa\"/><w:right w:w=\""
         + std::to_string(kCellMargin) + "\" w:type=\"dxa\"/></w:tblCellMar>";
    out += "<w:tblLook w:val=\"0000\"/></w:tblPr><w:tblGrid>";
    // One grid column per declared column; t.columns, not the row lengths, sets the grid.
    for (int c = 0; c < t.columns; ++c)
        out += "<w:gridCol w:w=\"" + std::to_string(colWidth) + "\"/>";
    out += "</w:tblGrid>";
    const std::string cellWidth = autoFit ? "<w:tcW w:w=\"0\" w:type=\"auto\"/>"
                                          : "<w:tcW w:w=\"" + std::to_string(colWidth) + "\" w:type=\"dxa\"/>";
    for (const std::vector<CellData> &row : t.rows) {
        out += "<w:tr>";
        for (const CellData &cell : row) {
            out += "<w:tc><w:tcPr>";
            out += cellWidth;
            // bordersSet is a bit mask with bit 0 top, 1 left, 2 bottom and 3 right; only the set
            // sides get an element, taken from cell.borders at the same index.
            if (cell.bordersSet) {
                out += "<w:tcBorders>";
                static const char *const sides[] = {"top", "left", "bottom", "right"};
                for (int s = 0; s < 4; ++s)
                    if (cell.bordersSet & (1u << s))
                        border(out, sides[s], cell.borders[size_t(s)]);
                out += "</w:tcBorders>";
            }
            // Shading is a clear pattern with the cell's fill colour; automatic shading writes no
            // w:shd.
            if (cell.shading != kColorAutomatic) {
                out += "<w:shd w:val=\"clear\" w:color=\"auto\"";
                attr(out, "w:fill", rgbHexOfBgr(cell.shading));
                out += "/>";
            }
            out += "</w:tcPr>";
            for (const Paragraph &p : cell.paragraphs)
                paragraph(out, p);
            out += "</w:tc>";
        }
        out += "</w:tr>";
    }
    out += "</w:tbl>";
}

// Blocks are written in order; any block that is not a Paragraph is taken as a TableData held by
// unique_ptr.
std::string documentXml(const Body &body)
{
    std::string out;
    out.reserve(4096);
    out += kDecl;
    out += "<w:document xmlns:w=\"";
    out += kW;
    out += "\" xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><w:body>";
    for (const Block &b : body.blocks) {
        if (const auto *p = std::get_if<Paragraph>(&b))
            paragraph(out, *p);
        else
            table(out, *std::get<std::unique_ptr<TableData>>(b));
    }
    // The single section's properties close the body: A4 size and the margins defined above.
    out += "<w:sectPr><w:pgSz";
    attr(out, "w:w", kPageWidth);
    attr(out, "w:h", kPageHeight);
    out += "/><w:pgMar";
    attr(out, "w:top", kMarginTop);
    attr(out, "w:right", kMarginRight);
    attr(out, "w:bottom", kMarginBottom);
    attr(out, "w:left", kMarginLeft);
    attr(out, "w:header", 708);
    attr(out, "w:footer", 708);
    attr(out, "w:gutter", 0);
    out += "/></w:sectPr></w:body></w:document>";
    return out;
}

std::string stylesXml()
{
    const FontProps d;
    std::string out = kDecl;
    out += "<w:styles xmlns:w=\"";
    out += kW;
    out += "\"><w:docDefaults><w:rPrDefault><w:rPr><w:rFonts";
    attr(out, "w:ascii", d.name);
    attr(out, "w:hAnsi", d.name);
    attr(out, "w:eastAsia", d.name);
    attr(out, "w:cs", d.name);
    // Default size in half-points, truncated by int(): 12 pt gives 24.
    out += "/><w:sz w:val=\"" + std::to_string(int(d.size * 2)) + "\"/><w:szCs w:val=\"" + std::to_string(int(d.size * 2)) + "\"/>";
    // The proofing language of all text follows englishInterface(): en-US when it is true,
    // otherwise ru-RU.
    out += englishInterface() ? "<w:lang w:val=\"en-US\"/>" : "<w:lang w:val=\"ru-RU\"/>";
    // Paragraph defaults are single spacing with no space after; TableNormal gives the 108-twip
    // side cell margins that table() also writes on each table.
    out += "</w:rPr></w:rPrDefault><w:pPrDefault><w:pPr><w:spacing w:after=\"0\" w:line=\"240\" w:lineRule=\"auto\"/></w:pPr></w:pPrDefault></w:docDefaults>"
           "<w:style w:type=\"paragraph\" w:default=\"1\" w:styleId=\"Normal\"><w:name w:val=\"Normal\"/><w:qFormat/></w:style>"
           "<w:style w:type=\"character\" w:default=\"1\" w:styleId=\"DefaultParagraphFont\"><w:name w:val=\"Default Paragraph Font\"/><w:semiHidden/></w:style>"
           "<w:style w:type=\"table\" w:default=\"1\" w:styleId=\"TableNormal\"><w:name w:val=\"Normal Table\"/><w:semiHidden/>"
           "<w:tblPr><w:tblInd w:w=\"0\" w:type=\"dxa\"/><w:tblCellMar><w:top w:w=\"0\" w:type=\"dxa\"/><w:left w:w=\"108\" w:type=\"dxa\"/>"
           "<w:bottom w:w=\"0\" w:type=\"dxa\"/><w:right w:w=\"108\" w:type=\"dxa\"/></w:tblCellMar></w:tblPr></w:style>"
           "</w:styles>";
    return out;
}

// Hyphenation is switched on only when the body asks for it; defaultTabStop is written as stored,
// without conversion.
std::string settingsXml(const Body &body)
{
    std::string out = kDecl;
    out += "<w:settings xmlns:w=\"";
    out += kW;
    out += "\">";
    if (body.autoHyphenation)
        out += "<w:autoHyphenation/>";
    out += "<w:defaultTabStop";
    attr(out, "w:val", body.defaultTabStop);
    out += "/><w:characterSpacingControl w:val=\"doNotCompress\"/></w:settings>";
    return out;
}

// Copies the string's bytes with their explicit size, so embedded zero bytes are kept.
QByteArray bytes(const std::string &s) { return QByteArray(s.data(), qsizetype(s.size())); }
} // namespace

DocxParts docxParts(const Body &body) { return {documentXml(body), stylesXml(), settingsXml(body)}; }

// Assembles the eight parts with [Content_Types].xml first and an override for each generated part
// name. The creation time is the current UTC time in ISO format and is used for both created and
// modified.
QByteArray writeDocx(const Body &body)
{
    const DocxParts parts = docxParts(body);
    const QByteArray created = QDateTime::currentDateTimeUtc().toString(Qt::ISODate).toLatin1();
    std::vector<ZipEntry> entries;
    entries.push_back({QStringLiteral("[Content_Types].xml"), QByteArray(kDecl) +
        "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
        "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
        "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
        "<Override PartName=\"/word/document.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/>"
        "<Override PartName=\"/word/styles.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.styles+xml\"/>"
        "<Override PartName=\"/word/settings.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.settings+xml\"/>"
        "<Override PartName=\"/docProps/core.xml\" ContentType=\"application/vnd.openxmlformats-package.core-properties+xml\"/>"
        "<Override PartName=\"/docProps/app.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.extended-properties+xml\"/>"
        "</Types>"});
    // Package relationships point at the main document and the two property parts;
    // document.xml.rels below links styles and settings from the main part.
    entries.push_back({QStringLiteral("_rels/.rels"), QByteArray(kDecl) +
        "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
        "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" Target=\"word/document.xml\"/>"
        "<Relationship Id=\"rId2\" Type=\"http://schemas.openxmlformats.org/package/2006/relationships/metadata/core-properties\" Target=\"docProps/core.xml\"/>"
        "<Relationship Id=\"rId3\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/extended-properties\" Target=\"docProps/app.xml\"/>"
        "</Relationships>"});
    entries.push_back({QStringLiteral("word/_rels/document.xml.rels"), QByteArray(kDecl) +
        "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
        "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles\" Target=\"styles.xml\"/>"
        "<Relationship Id=\"rId2\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/settings\" Target=\"settings.xml\"/>"
        "</Relationships>"});
    entries.push_back({QStringLiteral("word/document.xml"), bytes(parts.document)});
    entries.push_back({QStringLiteral("word/styles.xml"), bytes(parts.styles)});
    entries.push_back({QStringLiteral("word/settings.xml"), bytes(parts.settings)});
    entries.push_back({QStringLiteral("docProps/core.xml"), QByteArray(kDecl) +
        "<cp:coreProperties xmlns:cp=\"http://schemas.openxmlformats.org/package/2006/metadata/core-properties\" "
        "xmlns:dc=\"http://purl.org/dc/elements/1.1/\" xmlns:dcterms=\"http://purl.org/dc/terms/\" "
        "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"><dc:creator>KVELT</dc:creator>"
        "<dcterms:created xsi:type=\"dcterms:W3CDTF\">" + created + "</dcterms:created>"
        "<dcterms:modified xsi:type=\"dcterms:W3CDTF\">" + created + "</dcterms:modified></cp:coreProperties>"});
    entries.push_back({QStringLiteral("docProps/app.xml"), QByteArray(kDecl) +
        "<Properties xmlns=\"http://schemas.openxmlformats.org/officeDocument/2006/extended-properties\">"
        "<Application>KVELT</Application></Properties>"});
    return makeZip(entries);
}

} // namespace kvelt::office::word
