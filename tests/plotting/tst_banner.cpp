// Banner pages and Office documents in the running program: "Fill in..."
// (12350) fills the example blank form for a Research of the working well
// and hands the page to the desktop's program; "O&pen..." of banner pages
// (12351) and "MS Office documents..." (12303) list them in the documents
// dialog and open the chosen one the same way; a well without Researches
// gets 16402.
#include "common/QtTestMain.h"
#include "common/TestEnv.h"

#include "app/AppContext.h"
#include "app/Commands.h"
#include "app/DocumentKinds.h"
#include "app/ui/MainWindow.h"
#include "base/AtomicFile.h"
#include "base/Messages.h"
#include "base/Paths.h"
#include "base/UserInteraction.h"
#include "db/DbLists.h"
#include "db/WellFile.h"
#include "main/DesktopApp.h"
#include "office/OfficeFiles.h"
#include "office/OfficeReader.h"
#include "plotting/BannerPage.h"
#include "plotting/ui/CFillShpDlg.h"
#include "plotting/ui/CQ7PlnFrm.h"
#include "plotting/ui/DocumentsDlg.h"

#include <QApplication>
#include <QComboBox>
#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QDirIterator>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

using namespace kvelt;
using namespace kvelt::plotting;

// Stands in for the desktop's program: records what it was asked to open.
class DesktopStandIn : public QObject {
    Q_OBJECT
public:
    QStringList opened;
    Q_INVOKABLE void open(const QUrl &url) { opened << url.toLocalFile(); }
};

class TstBanner : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { QDesktopServices::setUrlHandler(QStringLiteral("file"), &m_desktop, "open"); }
    void cleanupTestCase() { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); }
    void fillOpenAndListFromTheMenu();

private:
    DesktopStandIn m_desktop;
};

namespace {
// Runs `f` on the modal dialog that opens next.
void onNextModal(std::function<void(QWidget *)> f)
{
    QTimer::singleShot(100, [f] { f(QApplication::activeModalWidget()); });
}
} // namespace

void TstBanner::fillOpenAndListFromTheMenu()
{
    test::TestEnv env;
    AppContext::resetInstance();
    CommandRegistry::instance().clear();
    DocumentKinds::instance().clear();
    DesktopApp app;
    QVERIFY(app.start());
    setInterfaceLanguage(Language::English);
    AppContext &a = AppContext::instance();
    CommandRegistry &reg = CommandRegistry::instance();
    QVERIFY(!reg.isEnabled(cmd::BannerFill)); // no working well yet
    // The working well: a demo well that has Researches.
    QDirIterator it(a.dbPath(), {QStringLiteral("Q7.q7res")}, QDir::Files, QDirIterator::Subdirectories);
    QVERIFY(it.hasNext());
    const QString researchDir = QFileInfo(it.next()).absolutePath();
    const QString research = QFileInfo(researchDir).fileName();
    const QString wellDir = QFileInfo(researchDir).absolutePath();
    db::SWellIdW id;
    QVERIFY(db::readWellFile(QFileInfo(wellDir).absolutePath(), QFileInfo(wellDir).fileName(), false, &id));
    a.setWorkWellField(QFileInfo(QFileInfo(wellDir).absolutePath()).fileName());
    a.setWorkWellId(id.raw());
    a.setWorkWellSelected(true);
    QVERIFY(reg.isEnabled(cmd::BannerFill) && reg.isEnabled(cmd::BannerOpen) && reg.isEnabled(cmd::OfficeDocuments));

    // Fill in: OK waits for a blank form; the example of the interface
    // language is in the default folder of blank forms.
    const QString form = joinPath(defaultBlanksFolder(), exampleBannerFileName(Language::English));
    bool okWaited = false;
    onNextModal([&](QWidget *w) {
        auto *dlg = qobject_cast<CFillShpDlg *>(w);
        QVERIFY(dlg);
        QPushButton *ok = dlg->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok);
        okWaited = !ok->isEnabled();
        QCOMPARE(dlg->selectedResearch(), dlg->findChild<QComboBox *>(QStringLiteral("research"))->itemText(0));
        dlg->setBlankForm(form);
        dlg->selectResearch(research);
        dlg->resize(560, dlg->sizeHint().height());
        dlg->grab().save(QDir::temp().filePath(QStringLiteral("kvelt-banner-dialog.png")));
        ok->click();
    });
    QVERIFY(reg.execute(cmd::BannerFill));
    QVERIFY(okWaited);
    const QString page = bannerPagePath(wellDir, research);
    QCOMPARE(m_desktop.opened, QStringList{page});
    QByteArray bytes;
    QVERIFY(readWholeFile(page, &bytes));
    const QStringList lines = office::readDocxText(bytes).value_or(QStringList());
    QVERIFY(lines.contains(QStringLiteral("Field %1, well %2, pad %3").arg(a.workWellField(), id.number(), id.pad())));

    // Open a banner page: the documents dialog shows only banner pages.
    m_desktop.opened.clear();
    onNextModal([&](QWidget *w) {
        auto *dlg = qobject_cast<DocumentsDlg *>(w);
        QVERIFY(dlg);
        dlg->selectNode(research);
        QCOMPARE(dlg->listed(), QStringList{QStringLiteral("Титульный лист.docx")});
        QVERIFY(dlg->choose());
    });
    QVERIFY(reg.execute(cmd::BannerOpen));
    QCOMPARE(m_desktop.opened, QStringList{page});

    // MS Office documents: Word documents, then workbooks; a lock file is not listed.
    QVERIFY(writeFileAtomic(joinPath(researchDir, QStringLiteral("Report.xls.doc")), QByteArray("x")));
    QVERIFY(writeFileAtomic(joinPath(researchDir, QStringLiteral("Log.xlsx")), QByteArray("x")));
    QVERIFY(writeFileAtomic(joinPath(researchDir, QStringLiteral("~$Log.xlsx")), QByteArray("x")));
    m_desktop.opened.clear();
    onNextModal([&](QWidget *w) {
        auto *dlg = qobject_cast<DocumentsDlg *>(w);
        QVERIFY(dlg);
        dlg->selectNode(research);
        const QStringList listed = dlg->listed();
        QCOMPARE(listed.size(), 3);
        QVERIFY(listed.contains(QStringLiteral("Report.xls.doc")) && listed.contains(QStringLiteral("Титульный лист.docx")));
        QCOMPARE(listed.last(), QStringLiteral("Log.xlsx"));
        dlg->grab().save(QDir::temp().filePath(QStringLiteral("kvelt-office-documents.png")));
        auto *list = dlg->findChild<QListWidget *>(QStringLiteral("documents"));
        list->setCurrentRow(2);
        QVERIFY(dlg->choose());
    });
    QVERIFY(reg.execute(cmd::OfficeDocuments));
    QCOMPARE(m_desktop.opened, QStringList{joinPath(researchDir, QStringLiteral("Log.xlsx"))});

    // A document that cannot be handed over gets the message of its program.
    ScriptedInteraction ui;
    {
        ScopedInteraction scoped(&ui);
        QVERIFY(!office::openOfficeDocument(joinPath(researchDir, QStringLiteral("Gone.xlsx"))));
        QVERIFY(!office::openOfficeDocument(joinPath(researchDir, QStringLiteral("Gone.xls.doc"))));
        // A well without Researches: 16402 and no dialog.
        const QString empty = joinPath(QFileInfo(wellDir).absolutePath(), QStringLiteral("77"));
        QVERIFY(QDir().mkpath(empty));
        QVERIFY(db::writeWellFile(QFileInfo(wellDir).absolutePath(), db::SWellIdW::make(QStringLiteral("77"), QString())));
        a.setWorkWellId(db::SWellIdW::make(QStringLiteral("77"), QString()).raw());
        QVERIFY(reg.execute(cmd::BannerFill));
    }
    QCOMPARE(ui.texts(), (QStringList{msg(56500), msg(56400), msg(16402)}));
    app.mainWindow()->close();
    app.shutdown();
}

KVELT_QTEST_MAIN(TstBanner)
#include "tst_banner.moc"
