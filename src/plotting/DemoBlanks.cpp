/*
 * Writes the demo Blank files and makes them the program's Blanks path. curveNamesOfRuns walks the
 * database's field and well folders to collect one display name per curve mnemonic. blank turns a
 * list of Place entries into a BlankView using those names, and createDemoBlanks writes three such
 * views plus the example banners into the Blanks folder. selectDemoBlanks calls createDemoBlanks
 * only when that folder does not exist yet, then sets it as the Blanks path.
 */
#include "plotting/DemoBlanks.h"

#include "app/AppContext.h"
#include "base/Messages.h"
#include "base/Paths.h"
#include "base/PendingError.h"
#include "db/DbLists.h"
#include "db/DbNames.h"
#include "db/RunFile.h"
#include "plotting/BannerPage.h"
#include "plotting/BlankFile.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>

namespace kvelt::plotting {

namespace {

namespace DemoText {
constexpr int Correlation = 17320, ProductionLogging = 17321, PrintedLog = 17322;
} // namespace DemoText

// The names the demo Runs give their curve types.
QHash<QString, QString> curveNamesOfRuns(const QString &dbRoot)
{
    QHash<QString, QString> names;
    // Errors from unreadable lists or curve files are kept quiet, so a damaged Run is skipped
    // instead of stopping the scan.
    QuietErrors quiet;
    const QDir root(dbRoot);
    for (const QString &field : root.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        const QDir fieldDir(root.filePath(field));
        for (const QString &well : fieldDir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
            const QString wellDir = fieldDir.filePath(well);
            db::CListRes researches;
            // A folder counts as a well only when it holds the well file. Field and well folders
            // are visited in name order.
            if (!QFileInfo::exists(joinPath(wellDir, QString::fromLatin1(db::kWellFileName))) || !researches.build(wellDir))
                continue;
            for (int i = 0; i < researches.count(); ++i) {
                db::CListLog runs;
                if (!runs.build(researches.entryPath(i)))
                    continue;
                for (int k = 0; k < runs.count(); ++k) {
                    std::vector<db::SCrvW> list;
                    if (!db::readCurveList(runs.entryPath(k), &list))
                        continue;
                    for (const db::SCrvW &c : list)
                        if (!names.contains(c.mnemonic()))
                            names.insert(c.mnemonic(), c.name());
                }
            }
        }
    }
    return names;
}

// One entry of a demo blank: the curve mnemonic, its first cell, its width in cells, its level and
// its colour.
struct Place {
    const char *mnemonic;
    int left, width, level;
    std::uint32_t colour;
};

BlankView blank(int strips, int screenStrips, int depthPos, std::initializer_list<Place> places, const QHash<QString, QString> &names)
{
    BlankView v;
    v.head.setStrips(strips);
    v.head.setScreenStrips(screenStrips);
    v.head.setDepthPos(depthPos);
    v.head.setDivisions(5);
    for (const Place &p : places) {
        SINF_CRVW e;
        const QString mnemonic = QString::fromLatin1(p.mnemonic);
        e.setMnemonic(mnemonic);
        // An entry whose mnemonic appears in no demo Run falls back to the mnemonic as its name.
        e.setName(names.value(mnemonic, mnemonic));
        e.setLeft(p.left);
        e.setWidth(p.width);
        e.setLevel(p.level);
        e.setColour(p.colour);
        // The scale is deliberately left at zero here, as the trailing comment says.
        e.setScale(0); // chosen from each curve when the Plotting is made
        v.entries.push_back(e);
    }
    // The number of levels is not set here; the header is fitted only once every entry is in
    // place.
    v.fitHeaderToEntries();
    return v;
}

} // namespace

QString demoBlanksFolder(const QString &dbRoot) { return joinPath(dbRoot, QStringLiteral("Blanks")); }

bool createDemoBlanks(const QString &dbRoot, int *written, QString *error)
{
    if (written)
        *written = 0;
    const QString folder = demoBlanksFolder(dbRoot);
    // mkpath also succeeds when the folder already exists.
    if (!QDir().mkpath(folder)) {
        if (error)
            *error = msgf(MsgId::FileNotCreated, {folder});
        return false;
    }
    // The names are gathered once and shared by all three blanks.
    const QHash<QString, QString> names = curveNamesOfRuns(dbRoot);
    const std::pair<int, BlankView> blanks[] = {
        {DemoText::Correlation, blank(4, 3, 1,
                                      {{"GR", 0, 1, 0, 0x008000}, {"CAL", 0, 1, 1, 0x000000},
                                       {"ILR", 2, 2, 0, 0x0000C0}, {"SP", 2, 2, 1, 0xC00000}},
                                      names)},
        {DemoText::ProductionLogging, blank(4, 3, 0,
                                            {{"GR", 1, 1, 0, 0x008000}, {"LMM", 1, 1, 1, 0x000000},
                                             {"TEM", 2, 1, 0, 0x0000FF}, {"PRS", 3, 1, 0, 0xC00000}},
                                            names)},
        {DemoText::PrintedLog, blank(7, 6, 1,
                                     {{"GR", 0, 1, 0, 0x008000}, {"CAL", 0, 1, 1, 0x000000},
                                      {"ILR", 2, 2, 0, 0x0000C0}, {"SP", 2, 2, 1, 0xC00000},
                                      {"TEM", 4, 1, 0, 0x0000FF}, {"PRS", 5, 1, 0, 0xC00000},
                                      {"LMM", 6, 1, 0, 0x000000}},
                                     names)},
    };
    int count = 0;
    for (const auto &[text, view] : blanks) {
        // Each file name is the blank's message text in the current interface language plus the
        // Blank suffix. The first write that fails stops the loop, and its pending error becomes
        // *error. *written then stays 0, even if earlier blanks were written.
        if (!writeBlankFile(joinPath(folder, msg(text) + QString::fromLatin1(kBlankSuffix)), view)) {
            if (error)
                *error = takePendingError();
            return false;
        }
        ++count;
    }
    installExampleBanners(folder);
    if (written)
        *written = count;
    return true;
}

void selectDemoBlanks(AppContext &app)
{
    // Runs only on a start with a database but no Blanks path, so a path the user has set is kept.
    if (!app.blanksPath().isEmpty() || app.dbPath().isEmpty())
        return;
    const QString folder = demoBlanksFolder(app.dbPath());
    // An existing folder is taken as it is, whatever it holds. When creating it fails, the error
    // is dropped and the Blanks path stays unset.
    if (!QFileInfo(folder).isDir()) {
        int n = 0;
        QString error;
        if (!createDemoBlanks(app.dbPath(), &n, &error))
            return;
    }
    app.setBlanksPath(folder);
}

} // namespace kvelt::plotting
