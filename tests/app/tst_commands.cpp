// Every command of the menus, in the running program with a Plotting open:
// it has a handler (of the program or of the active document), or it is
// named in the checked-in list of commands not built yet, with what brings
// it. A command that got its handler must leave the list.
#include "app/AppContext.h"
#include "app/Commands.h"
#include "app/UnbuiltCommands.h"
#include "app/ui/ChildFrame.h"
#include "main/DesktopApp.h"
#include "app/ui/MainWindow.h"
#include "base/Messages.h"
#include "common/QtTestMain.h"
#include "common/Modal.h"
#include "common/TestEnv.h"
#include "db/DbLists.h"
#include "db/WellFile.h"
#include "tools/ToolBase.h"
#include "tools/ui/ToolDescriptionDlg.h"

#include <algorithm>
#include <QApplication>
#include <QDir>
#include <QListWidget>
#include <QTimer>
#include <QtTest>

using namespace kvelt;

class TstCommands : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void everyMenuCommandIsBuiltOrListed();
};

void TstCommands::everyMenuCommandIsBuiltOrListed()
{
    test::TestEnv env;
    AppContext::resetInstance();
    AppContext::instance().setFirstStartLanguage(Language::English);
    DesktopApp app;
    QVERIFY(app.start());
    // A working well of the demo database and a new Plotting: the commands
    // of the active document count too.
    AppContext &a = AppContext::instance();
    bool chosen = false;
    for (const QFileInfo &field : QDir(a.dbPath()).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        db::CListWel wells;
        if (!wells.build(field.absoluteFilePath()) || wells.count() == 0)
            continue;
        a.setWorkWellField(field.fileName());
        a.setWorkWellId(db::SWellIdW::make(wells.name(0), QString()).raw());
        a.setWorkWellSelected(true);
        chosen = true;
        break;
    }
    QVERIFY(chosen);
    CommandRegistry &reg = CommandRegistry::instance();
    // A new document of each kind that has windows: the commands of each
    // count.
    std::vector<ChildFrame *> frames;
    // A Q7-program is created in the edit regime only.
    if (!reg.isChecked(cmd::EditRegime))
        QVERIFY(reg.execute(cmd::EditRegime));
    for (int create : {cmd::BlankNew, cmd::MicNew, cmd::PrgNew, cmd::PlotNew}) {
        QVERIFY(reg.execute(create));
        frames.push_back(app.mainWindow()->activeChildFrame());
        QVERIFY(frames.back());
    }
    ChildFrame *frame = frames.back();

    const std::vector<int> ids = menuCommandIds();
    QStringList missing, stale;
    for (int id : ids) {
        const bool handled = reg.hasHandler(id)
            || std::any_of(frames.begin(), frames.end(), [id](const ChildFrame *f) { return f->handlesCommand(id); });
        const QString item = QStringLiteral("%1 %2").arg(id).arg(msg(menuTextId(id)));
        if (!handled && commandBuilt(id))
            missing << item;
        if (handled && !commandBuilt(id))
            stale << item;
    }
    QVERIFY2(missing.isEmpty(), qPrintable(QStringLiteral("no handler and not in docs/unbuilt-commands.txt: ") + missing.join(QStringLiteral("; "))));
    QVERIFY2(stale.isEmpty(), qPrintable(QStringLiteral("built, still in docs/unbuilt-commands.txt: ") + stale.join(QStringLiteral("; "))));
    // The list names menu commands only, each with what brings it.
    QVERIFY(!unbuiltCommands().empty());
    for (const auto &[id, by] : unbuiltCommands()) {
        QVERIFY2(std::find(ids.begin(), ids.end(), id) != ids.end(), qPrintable(QString::number(id)));
        QVERIFY2(by.startsWith(QLatin1String("issue ")) || by.startsWith(QLatin1String("not yet filed")), qPrintable(by));
    }

    // "Description..." (12811) opens the tool descriptions of the
    // graduations folder, which a first start made in the program data
    // folder with the default file.
    QCOMPARE(a.gradPath(), a.programFolder() + QStringLiteral("/Graduations"));
    QVERIFY(QFileInfo::exists(tools::CToolBD::filePath(a.gradPath())));
    QVERIFY(tools::CToolBD::filePath(QString()).isEmpty()); // never relative to the current folder
    QVERIFY(tools::CToolBD::filePath(QStringLiteral("grad")).isEmpty());
    int tools = -1;
    test::whenModal<tools::ToolDescriptionDlg>(qApp, [&](tools::ToolDescriptionDlg *dlg) {
        tools = dlg->toolList()->count();
        dlg->reject();
    });
    QVERIFY(reg.isEnabled(cmd::ToolDescription));
    QVERIFY(reg.execute(cmd::ToolDescription));
    QVERIFY(tools > 0);

    for (ChildFrame *f : frames)
        f->close();
    app.mainWindow()->close();
    app.shutdown();
}

KVELT_QTEST_MAIN(TstCommands)
#include "tst_commands.moc"
