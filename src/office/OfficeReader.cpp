/*
 * Turns .docx and .xlsx bytes into plain text lines. A Word document becomes one line per
 * paragraph, with each table row folded into one "| a | b |" line. A workbook is unzipped, and its
 * main part is found through the package's root relationships. Its shared strings are then read,
 * each sheet the workbook part lists is parsed into cells, and each numbered chart part is parsed
 * into a short summary, which workbookLines renders. Any malformed zip, XML, document type
 * declaration, dangling relationship or bad cell reference makes the whole read return nullopt.
 */
#include "office/OfficeReader.h"

#include "office/DocxPackage.h"
#include "office/Excel.h"
#include "office/Zip.h"

#include <QStringDecoder>
#include <QXmlStreamReader>

#include <map>

namespace kvelt::office {

std::optional<QStringList> readDocxText(const QByteArray &bytes)
{
    const std::unique_ptr<word::DocxPackage> package = word::DocxPackage::read(bytes);
    if (!package)
        return std::nullopt;
    QStringList lines;
    const auto &ps = package->paragraphs();
    // The index is advanced inside the body, by one for a plain paragraph or past a whole table
    // row, so the header has no increment.
    for (size_t i = 0; i < ps.size();) {
        if (ps[i].table < 0) {
            lines << ps[i].text;
            ++i;
            continue;
        }
        // One table row: its cells in order, paragraphs of a cell joined.
        const int table = ps[i].table, row = ps[i].row;
        QStringList cells;
        // Starting at -1, the first paragraph of the row always opens a cell; following paragraphs
        // of the same column are appended with " / ", so paragraphs "a" and "b" of one cell give
        // "a / b".
        int col = -1;
        for (; i < ps.size() && ps[i].table == table && ps[i].row == row; ++i) {
            if (ps[i].col != col) {
                cells << ps[i].text;
                col = ps[i].col;
            } else {
                cells.last() += QStringLiteral(" / ") + ps[i].text;
            }
        }
        // For example, cells "a / b" and "c" give "| a / b | c |".
        lines << QStringLiteral("| ") + cells.join(QStringLiteral(" | ")) + QStringLiteral(" |");
    }
    return lines;
}

namespace {
std::optional<QString> partText(const std::vector<ZipEntry> &entries, const QString &name)
{
    const ZipEntry *e = findEntry(entries, name);
    if (!e)
        return std::nullopt;
    // The stateless decoder plus the error check rejects a part that is not valid UTF-8 rather
    // than keeping replacement characters.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(e->data);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

bool next(QXmlStreamReader &r)
{
    // Every XML loop steps through here, so a document type declaration turns into a parse error;
    // the loop stops at the end or on any error, and callers tell the two apart with hasError.
    r.readNext();
    if (r.tokenType() == QXmlStreamReader::DTD)
        r.raiseError(QStringLiteral("document type declarations are not accepted"));
    return !r.atEnd() && !r.hasError();
}

// "dir/name" relative to the folder of `base` ("xl/workbook.xml"), or an
// absolute target; ".." parts are resolved, and nothing may leave the package.
std::optional<QString> resolve(const QString &base, const QString &target)
{
    // From base "xl/workbook.xml", "worksheets/sheet1.xml" gives "xl/worksheets/sheet1.xml" and
    // "/xl/styles.xml" gives "xl/styles.xml", while "../../x" runs out of parts on the second ".."
    // and fails.
    QStringList parts;
    if (!target.startsWith(QLatin1Char('/'))) {
        parts = base.split(QLatin1Char('/'));
        parts.removeLast();
    }
    for (const QString &p : target.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (p == QLatin1String(".."))  {
            if (parts.isEmpty())
                return std::nullopt;
            parts.removeLast();
        } else if (p != QLatin1String(".")) {
            parts << p;
        }
    }
    return parts.join(QLatin1Char('/'));
}

// Id -> (type, target) of a part's relationships.
std::map<QString, std::pair<QString, QString>> relationships(const std::vector<ZipEntry> &entries, const QString &part, bool *ok)
{
    std::map<QString, std::pair<QString, QString>> out;
    const qsizetype slash = part.lastIndexOf(QLatin1Char('/'));
    // Part "xl/workbook.xml" gives "xl/_rels/workbook.xml.rels"; the empty part (the package root)
    // has slash -1 and gives "_rels/.rels".
    const QString relsName = part.left(slash + 1) + QStringLiteral("_rels/") + part.mid(slash + 1) + QStringLiteral(".rels");
    const std::optional<QString> text = partText(entries, relsName);
    // A missing or undecodable rels file gives an empty map and leaves ok untouched.
    if (!text)
        return out;
    QXmlStreamReader r(*text);
    while (next(r))
        if (r.tokenType() == QXmlStreamReader::StartElement && r.name() == QLatin1String("Relationship")) {
            const QXmlStreamAttributes a = r.attributes();
            out[a.value(QLatin1String("Id")).toString()] = {a.value(QLatin1String("Type")).toString(), a.value(QLatin1String("Target")).toString()};
        }
    // Only an XML error changes ok, and only to false, so one flag can gather the result of
    // several calls.
    if (r.hasError())
        *ok = false;
    return out;
}

QString mainPart(const std::vector<ZipEntry> &entries)
{
    bool ok = true;
    // The map is ordered by Id, so the first officeDocument relationship by Id wins; resolving
    // from an empty base keeps a relative target such as "xl/workbook.xml" as it is.
    for (const auto &[id, rel] : relationships(entries, QString(), &ok)) {
        (void)id;
        if (rel.first.endsWith(QLatin1String("/officeDocument")))
            return resolve(QStringLiteral(""), rel.second).value_or(QString());
    }
    return {};
}

std::optional<QStringList> sharedStrings(const std::vector<ZipEntry> &entries, const QString &part)
{
    QStringList out;
    // A workbook without a shared strings relationship has an empty list.
    if (part.isEmpty())
        return out;
    const std::optional<QString> text = partText(entries, part);
    if (!text)
        return std::nullopt;
    QXmlStreamReader r(*text);
    // Each <si> adds exactly one entry, even an empty one, so positions match the indexes cells
    // use; text in <rPh> phonetic runs is skipped so only the visible text is joined.
    int depth = 0; // inside <si>
    bool phonetic = false;
    while (next(r)) {
        if (r.tokenType() == QXmlStreamReader::StartElement) {
            if (r.name() == QLatin1String("si")) {
                out << QString();
                depth = 1;
            } else if (r.name() == QLatin1String("rPh")) {
                phonetic = true;
            } else if (depth && !phonetic && r.name() == QLatin1String("t")) {
                out.last() += r.readElementText(QXmlStreamReader::IncludeChildElements);
            }
        } else if (r.tokenType() == QXmlStreamReader::EndElement) {
            if (r.name() == QLatin1String("si"))
                depth = 0;
            else if (r.name() == QLatin1String("rPh"))
                phonetic = false;
        }
    }
    if (r.hasError())
        return std::nullopt;
    return out;
}

std::optional<SheetText> readSheet(const QString &xml, const QString &name, const QStringList &strings)
{
    SheetText sheet;
    sheet.name = name;
    QXmlStreamReader r(xml);
    SheetCell cell;
    QString type;
    bool inCell = false;
    while (next(r)) {
        if (r.tokenType() == QXmlStreamReader::StartElement) {
            const QStringView n = r.name();
            if (n == QLatin1String("c")) {
                cell = SheetCell{};
                cell.ref = r.attributes().value(QLatin1String("r")).toString();
                type = r.attributes().value(QLatin1String("t")).toString();
                if (!excel::parseCellName(cell.ref)) {
                    r.raiseError(QStringLiteral("a cell without a valid reference"));
                    break;
                }
                inCell = true;
            } else if (inCell && n == QLatin1String("f")) {
                const QString f = r.readElementText();
                // An empty <f>, as shared-formula cells other than the first carry, is shown as
                // "=(shared)".
                cell.formula = QLatin1Char('=') + (f.isEmpty() ? QStringLiteral("(shared)") : f);
            } else if (inCell && n == QLatin1String("v")) {
                const QString v = r.readElementText();
                // With t="s", v is an index into strings (v "2" gives the third entry), and a
                // non-number or out-of-range index fails the read; t="b" maps "1" to TRUE and
                // anything else to FALSE; other types keep v as written.
                if (type == QLatin1String("s")) {
                    bool ok = false;
                    const int index = v.toInt(&ok);
                    if (!ok || index < 0 || index >= strings.size()) {
                        r.raiseError(QStringLiteral("a shared string that does not exist"));
                        break;
                    }
                    cell.value = strings[index];
                } else if (type == QLatin1String("b")) {
                    cell.value = v == QLatin1String("1") ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
                } else {
                    cell.value = v;
                }
            } else if (inCell && n == QLatin1String("is")) {
                // An inline string takes the text of all its children, phonetic runs included.
                cell.value = r.readElementText(QXmlStreamReader::IncludeChildElements);
            }
        } else if (r.tokenType() == QXmlStreamReader::EndElement && r.name() == QLatin1String("c")) {
            // Cells with neither a value nor a formula, such as styled blanks, are not listed.
            if (!cell.value.isEmpty() || !cell.formula.isEmpty())
                sheet.cells.push_back(cell);
            inCell = false;
        }
    }
    if (r.hasError())
        return std::nullopt;
    return sheet;
}

std::optional<ChartText> readChart(const QString &xml)
{
    ChartText c;
    QXmlStreamReader r(xml);
    // The stack holds the names of open elements, so its top is the parent of the current start
    // tag.
    QStringList stack;
    QString titleText;
    int titleDepth = -1;
    while (next(r)) {
        if (r.tokenType() == QXmlStreamReader::StartElement) {
            const QString n = r.name().toString();
            const QString parent = stack.isEmpty() ? QString() : stack.last();
            const QString val = r.attributes().value(QLatin1String("val")).toString();
            // For example, <scatterChart> directly under <plotArea> gives kind "scatter", with
            // chopped(5) dropping "Chart"; a later chart type in the plot area overwrites an
            // earlier one.
            if (parent == QLatin1String("plotArea") && n.endsWith(QLatin1String("Chart")))
                c.kind = n.chopped(5);
            else if (n == QLatin1String("scatterStyle") || n == QLatin1String("grouping"))
                c.style = val;
            else if (n == QLatin1String("ser") && parent.endsWith(QLatin1String("Chart")))
                ++c.series;
            else if (n == QLatin1String("trendlineType"))
                c.trendlines << val;
            else if (n == QLatin1String("dispEq") && (val == QLatin1String("1") || val == QLatin1String("true")) && !c.trendlines.isEmpty())
                c.trendlines.last() += QStringLiteral(" with equation");
            else if (n == QLatin1String("legendPos"))
                c.legend = val;
            else if (n == QLatin1String("legend") && c.legend.isEmpty())
                c.legend = QStringLiteral("r");
            else if (n == QLatin1String("majorGridlines"))
                c.hasGridlines = true;
            else if (n == QLatin1String("title") && titleDepth < 0) {
                // titleDepth is the number of elements enclosing the outermost open <title>;
                // nested titles do not restart it, and every <t> inside adds to titleText.
                titleDepth = int(stack.size());
                titleText.clear();
            } else if (n == QLatin1String("t") && titleDepth >= 0)
                titleText += r.readElementText(QXmlStreamReader::IncludeChildElements);
            // readElementText on a <t> has already consumed its end tag, so the name is pushed
            // only while the reader still sits on this start tag; otherwise it would stay on the
            // stack and never be popped.
            if (r.tokenType() == QXmlStreamReader::StartElement)
                stack << n;
        } else if (r.tokenType() == QXmlStreamReader::EndElement) {
            if (stack.isEmpty())
                return std::nullopt;
            const QString n = stack.takeLast();
            if (n == QLatin1String("title") && titleDepth == int(stack.size())) {
                const QString owner = stack.isEmpty() ? QString() : stack.last();
                // A title directly inside <chart> is the chart title; any other, such as one
                // inside an axis, is added to the axis titles in document order.
                if (owner == QLatin1String("chart"))
                    c.title = titleText;
                else
                    c.axisTitles << titleText;
                titleDepth = -1;
            }
        }
    }
    if (r.hasError())
        return std::nullopt;
    return c;
}
} // namespace

std::optional<WorkbookText> readXlsxText(const QByteArray &bytes)
{
    const std::optional<std::vector<ZipEntry>> entries = readZip(bytes);
    if (!entries)
        return std::nullopt;
    const QString main = mainPart(*entries);
    // An empty main part name, meaning no officeDocument relationship, fails like a missing
    // workbook part.
    const std::optional<QString> workbook = main.isEmpty() ? std::nullopt : partText(*entries, main);
    if (!workbook)
        return std::nullopt;
    bool ok = true;
    // If several sharedStrings relationships exist, the last by Id wins; a relationship XML error
    // or an unreadable strings part fails the whole read.
    const auto rels = relationships(*entries, main, &ok);
    QString stringsPart;
    for (const auto &[id, rel] : rels) {
        (void)id;
        if (rel.first.endsWith(QLatin1String("/sharedStrings")))
            stringsPart = resolve(main, rel.second).value_or(QString());
    }
    const std::optional<QStringList> strings = sharedStrings(*entries, stringsPart);
    if (!ok || !strings)
        return std::nullopt;
    WorkbookText out;
    QXmlStreamReader r(*workbook);
    // root checks that the first element is <workbook>; a document with no elements leaves root
    // true and fails below.
    bool root = true;
    while (next(r)) {
        if (r.tokenType() != QXmlStreamReader::StartElement)
            continue;
        if (root) {
            if (r.name() != QLatin1String("workbook"))
                return std::nullopt;
            root = false;
        }
        if (r.name() != QLatin1String("sheet"))
            continue;
        const QXmlStreamAttributes a = r.attributes();
        QString id;
        // The relationship id is matched by local name, so "r:id" is found whatever prefix its
        // namespace has.
        for (const QXmlStreamAttribute &at : a)
            if (at.name() == QLatin1String("id"))
                id = at.value().toString();
        // Sheets keep the workbook's order; a sheet whose id has no relationship, whose target
        // leaves the package, or whose part is missing or not UTF-8 fails the whole read.
        const auto rel = rels.find(id);
        if (rel == rels.end())
            return std::nullopt;
        const std::optional<QString> part = resolve(main, rel->second.second);
        const std::optional<QString> xml = part ? partText(*entries, *part) : std::nullopt;
        if (!xml)
            return std::nullopt;
        std::optional<SheetText> sheet = readSheet(*xml, a.value(QLatin1String("name")).toString(), *strings);
        if (!sheet)
            return std::nullopt;
        out.sheets.push_back(std::move(*sheet));
    }
    if (r.hasError() || root)
        return std::nullopt;
    // Charts in the order of their part names (chart1, chart2, ...).
    std::vector<std::pair<int, const ZipEntry *>> charts;
    for (const ZipEntry &e : *entries) {
        if (!e.name.startsWith(QLatin1String("xl/charts/chart")) || !e.name.endsWith(QLatin1String(".xml")))
            continue;
        bool numeric = false;
        // "xl/charts/chart12.xml" has 15 prefix and 4 suffix characters, so mid(15, size - 19) is
        // "12"; sorting by number puts chart10 after chart9, and names such as "chartEx1.xml" are
        // skipped.
        const int n = e.name.mid(15, e.name.size() - 19).toInt(&numeric);
        if (numeric)
            charts.push_back({n, &e});
    }
    std::sort(charts.begin(), charts.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    for (const auto &[n, e] : charts) {
        (void)n;
        const std::optional<QString> xml = partText(*entries, e->name);
        // One unreadable chart part fails the whole workbook, not just that chart.
        const std::optional<ChartText> chart = xml ? readChart(*xml) : std::nullopt;
        if (!chart)
            return std::nullopt;
        out.charts.push_back(*chart);
    }
    return out;
}

QStringList workbookLines(const WorkbookText &book)
{
    QStringList lines;
    for (const SheetText &s : book.sheets)
        for (const SheetCell &c : s.cells) {
            // A cell gives "Sheet!Ref", a tab and its value; a formula cell adds its cached value
            // after the formula, so Sheet1 B2 holding =A1*2 with cached 6 gives
            // "Sheet1!B2\t=A1*2\t6", or just the formula when no value was stored.
            QString line = s.name + QLatin1Char('!') + c.ref + QLatin1Char('\t');
            if (c.formula.isEmpty())
                line += c.value;
            else
                line += c.value.isEmpty() ? c.formula : c.formula + QLatin1Char('\t') + c.value;
            lines << line;
        }
    int n = 0;
    for (const ChartText &c : book.charts) {
        // Charts are numbered from 1 in part order, for example "chart 1: scatter (lineMarker), 1
        // series, legend r, gridlines, trend line linear with equation".
        QString line = QStringLiteral("chart %1: %2").arg(++n).arg(c.kind);
        if (!c.style.isEmpty())
            line += QStringLiteral(" (%1)").arg(c.style);
        line += QStringLiteral(", %1 series").arg(c.series);
        if (!c.title.isEmpty())
            line += QStringLiteral(", title \"%1\"").arg(c.title);
        for (const QString &t : c.axisTitles)
            line += QStringLiteral(", axis \"%1\"").arg(t);
        // An empty legend means no <legend> element at all, because readChart gives a <legend>
        // without <legendPos> the value "r".
        line += c.legend.isEmpty() ? QStringLiteral(", no legend") : QStringLiteral(", legend %1").arg(c.legend);
        if (c.hasGridlines)
            line += QStringLiteral(", gridlines");
        for (const QString &t : c.trendlines)
            line += QStringLiteral(", trend line %1").arg(t);
        lines << line;
    }
    return lines;
}

} // namespace kvelt::office
