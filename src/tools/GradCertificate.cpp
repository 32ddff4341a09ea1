/*
 * Produces a module's graduation certificate by driving Word through the office wrapper. An
 * application is started, headings and one table of reference points per reading are typed at the
 * selection, and the document comes back as .docx bytes. The session overload collects the
 * session's current blocks and passes them to the main builder. showGradCertificate writes those
 * bytes into the work folder under the module's graduation file name and opens the result. Every
 * failure raises the pending error and returns empty bytes or false.
 */
#include "tools/GradCertificate.h"

#include "base/AtomicFile.h"
#include "base/Messages.h"
#include "base/Paths.h"
#include "base/PendingError.h"
#include "office/OfficeFiles.h"
#include "office/OfficeTexts.h"
#include "office/Word.h"
#include "tools/ToolTexts.h"

#include <QDir>

namespace kvelt::tools {

namespace {

using namespace office;

// Formats with one decimal, as in every cell of the point tables.
QString fixed1(double v) { return formatText(QStringLiteral("%.1f"), {v}); }

// Font and alignment are set before typing, so the typed text takes them. Every piece of text in
// the certificate goes through this helper.
void type(word::Selection &sel, const QString &text, double size, bool bold, int alignment)
{
    word::Font f = sel.font();
    f.setName(QStringLiteral("Arial"));
    f.setSize(size);
    f.setBold(bold);
    sel.paragraphFormat().setAlignment(alignment);
    sel.typeText(text);
}

// The latest graduation time of the module's readings.
SystemTime latest(const std::vector<SGradBlock> &blocks)
{
    // Blocks with an invalid time are skipped. The result is replaced only by a valid time later
    // than the one held.
    SystemTime best;
    for (const SGradBlock &b : blocks) {
        const SystemTime t = b.time();
        if (t.isValid() && (!best.isValid() || t.toDateTime() > best.toDateTime()))
            best = t;
    }
    return best;
}

} // namespace

QByteArray gradCertificate(const GradModuleRef &ref, const std::vector<SGradBlock> &blocks, const QString &workFolder)
{
    // The unique_ptr releases the Word application on every return, including after a Failure is
    // caught below.
    const std::unique_ptr<word::Application> app = word::Application::start(workFolder);
    if (!app) {
        raiseError(msg(OfficeMsg::WordNotStarted));
        return {};
    }
    try {
        word::Document &doc = app->documents().add();
        word::Selection &sel = doc.selection();
        type(sel, QStringLiteral("Градуировки модуля\r"), 16, true, word::wd::AlignCenter);
        type(sel, ref.toolName + QLatin1Char('\r'), 12, false, word::wd::AlignLeft);
        type(sel, ref.module.name() + QStringLiteral(" \u2116 ") + ref.factoryNumber + QLatin1Char('\r'), 12, true, word::wd::AlignLeft);
        // The date line is left out when no block carries a valid time.
        const QDateTime made = latest(blocks).toDateTime();
        if (made.isValid())
            type(sel, made.toString(QStringLiteral("HH:mm  dd.MM.yy")) + QLatin1Char('\r'), 11, false, word::wd::AlignLeft);
        // Only readings that have both a block and a description are printed; any surplus on
        // either side is ignored.
        const size_t count = std::min(blocks.size(), ref.readings.size());
        for (size_t p = 0; p < count; ++p) {
            const SGradBlock &b = blocks[p];
            // additional() is 1-based, so k = 2 names readings[1]. A k beyond the reading list
            // leaves the header with the mnemonic alone.
            const int k = ref.readings[p].additional();
            const bool two = k > 0;
            QString head = ref.readings[p].mnemonic();
            if (two && size_t(k) <= ref.readings.size())
                head += QStringLiteral(" (+ ") + ref.readings[size_t(k - 1)].mnemonic() + QLatin1Char(')');
            else if (!two)
                head += QStringLiteral(": ") + msg(ToolMsg::MethodPolynomial + std::clamp(b.method(), 0, kGradMethodCount - 1), Language::Russian);
            type(sel, QLatin1Char('\r') + head + QLatin1Char('\r'), 11, true, word::wd::AlignLeft);
            const int n = b.pointCount();
            // A reading with no points gets its header but no table.
            if (n == 0)
                continue;
            const int columns = two ? 4 : 2;
            // One extra row holds the column headers. Word cells are 1-based, so headers go in row
            // 1 and point i in row i + 2.
            word::Table t = doc.tables().add(sel.range(), n + 1, columns);
            const QStringList headers = two ? QStringList{msg(ToolMsg::Standard, Language::Russian), msg(ToolMsg::Code, Language::Russian),
                                                          msg(ToolMsg::SecondStandard, Language::Russian), msg(ToolMsg::SecondCode, Language::Russian)}
                                            : QStringList{msg(ToolMsg::Standard, Language::Russian), msg(ToolMsg::Code, Language::Russian)};
            for (int c = 0; c < columns; ++c) {
                t.cell(1, c + 1).select();
                type(sel, headers[c], 10, true, word::wd::AlignCenter);
            }
            for (int i = 0; i < n; ++i) {
                const GradPoint q = b.point(i);
                // Ordered s, x, t, y: a two-code table fills all four columns, and a one-code
                // table only the first two (standard and code).
                const double cells[] = {q.s, q.x, q.t, q.y};
                for (int c = 0; c < columns; ++c) {
                    t.cell(i + 2, c + 1).select();
                    type(sel, fixed1(cells[c]), 10, false, word::wd::AlignRight);
                }
            }
            // Moves the selection past the table so that the next header is typed below it and not
            // inside a cell.
            sel.goTo(word::wd::GoToLine, word::wd::GoToLast);
        }
        type(sel, QStringLiteral("\r\rМетролог________________________________"), 12, false, word::wd::AlignLeft);
        return doc.docxBytes();
    } catch (const Failure &) {
        raiseError(msg(OfficeMsg::WordError));
        return {};
    }
}

// Reads blocks from the session as they stand, unsaved edits included, not from the file.
QByteArray gradCertificate(const GradSession &s, int m, const QString &workFolder)
{
    std::vector<SGradBlock> blocks;
    for (int p = 0; p < s.readingCount(m); ++p)
        blocks.push_back(s.block(m, p));
    return gradCertificate(s.module(m), blocks, workFolder);
}

bool showGradCertificate(const GradSession &s, int m, const QString &workFolder, QString *pathOut)
{
    QDir().mkpath(workFolder); // the folder of the program's temporary files may not exist yet
    const QByteArray bytes = gradCertificate(s, m, workFolder);
    if (bytes.isEmpty())
        return false;
    const GradModuleRef &ref = s.module(m);
    const QString name = gradFileName(ref.toolName, ref.module.name(), ref.factoryNumber);
    // When gradFileName refuses the parts (for example a name containing '/'), a fixed name is
    // used so that the certificate can still be shown.
    const QString path = joinPath(workFolder, (name.isEmpty() ? QStringLiteral("Graduations") : name) + QLatin1String(kWordSuffix));
    if (!writeFileAtomic(path, bytes))
        return raiseError(msgf(OfficeMsg::WordNotSaved, {path}));
    // pathOut is set once the file is written, even if opening it afterwards fails.
    if (pathOut)
        *pathOut = path;
    return openOfficeDocument(path);
}

} // namespace kvelt::tools
