// A document opened from the file manager while the program runs: the
// second copy hands the file to the running one, which opens it; a second
// copy without files is refused as before (56833, in English).
#include "app/AppContext.h"
#include "app/InstanceChannel.h"
#include "app/ui/ChildFrame.h"
#include "main/DesktopApp.h"
#include "app/ui/MainWindow.h"
#include "base/Messages.h"
#include "base/UserInteraction.h"
#include "common/QtTestMain.h"
#include "common/TestEnv.h"
#include "db/WellFile.h"

#include <QDirIterator>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QtTest>

#include <atomic>
#include <thread>

using namespace kvelt;

class TstInstance : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void secondCopyHandsItsFilesOver();
    void restartKeepsWellAndDocuments();
};

void TstInstance::secondCopyHandsItsFilesOver()
{
    test::TestEnv env;
    AppContext::resetInstance();
    AppContext::instance().setFirstStartLanguage(Language::English);
    DesktopApp app;
    QVERIFY(app.start());
    QDirIterator it(AppContext::instance().dbPath(), {QStringLiteral("*.q7pln")}, QDir::Files, QDirIterator::Subdirectories);
    QVERIFY(it.hasNext());
    const QString plotting = QFileInfo(it.next()).absoluteFilePath();

    // A second copy: the lock is taken, so the files go over the channel;
    // no refusal is shown and the running copy opens the file.
    {
        AppContext second;
        ScriptedInteraction ui;
        ScopedInteraction scoped(&ui);
        bool handed = false;
        QVERIFY(!second.acquireInstanceLock([&] {
            // The second copy is another process: here another thread, while
            // the running copy's event loop turns.
            std::atomic<bool> done{false};
            std::thread other([&] {
                handed = InstanceChannel::handOver({plotting});
                done = true;
            });
            QElapsedTimer clock;
            clock.start();
            while (!done && clock.elapsed() < 10000)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            other.join();
            return handed;
        }));
        QVERIFY(handed);
        QVERIFY(ui.events.empty());
    }
    QTRY_COMPARE(app.mainWindow()->childFrames().size(), qsizetype(1));
    QCOMPARE(app.mainWindow()->childFrames().first()->documentFile(), plotting);

    // Without files (or when the running copy does not answer): 56833.
    {
        AppContext second;
        ScriptedInteraction ui;
        ScopedInteraction scoped(&ui);
        QVERIFY(!second.acquireInstanceLock([] { return InstanceChannel::handOver({}); }));
        QCOMPARE(ui.events.size(), size_t(1));
        QCOMPARE(ui.events[0].text, msg(MsgId::OnlyOneInstance, Language::English));
        QVERIFY(!InstanceChannel::handOver({plotting}, InstanceChannel::socketPath() + QStringLiteral(".none"), 200));
    }
    // A relative path or a stranger's message is not taken.
    QVERIFY(!InstanceChannel::handOver({QStringLiteral("relative.q7pln")}));

    for (ChildFrame *f : app.mainWindow()->childFrames())
        f->close();
    app.mainWindow()->close();
    app.shutdown();
}

// The language switch ends the program and starts it again: the new copy
// takes up the working well and opens the documents that were open.
void TstInstance::restartKeepsWellAndDocuments()
{
    test::TestEnv env;
    AppContext::resetInstance();
    AppContext::instance().setFirstStartLanguage(Language::English);
    QString plotting;
    {
        DesktopApp app;
        QVERIFY(app.start());
        AppContext &a = AppContext::instance();
        QDirIterator it(a.dbPath(), {QStringLiteral("*.q7pln")}, QDir::Files, QDirIterator::Subdirectories);
        QVERIFY(it.hasNext());
        plotting = QFileInfo(it.next()).absoluteFilePath();
        // The Plotting's well is the working well.
        const QDir well = QFileInfo(QFileInfo(plotting).absolutePath()).absoluteDir();
        a.setWorkWellField(QFileInfo(well.absolutePath()).dir().dirName());
        a.setWorkWellId(db::SWellIdW::make(well.dirName(), QString()).raw());
        a.setWorkWellSelected(true);
        ScriptedInteraction ui;
        ScopedInteraction scoped(&ui);
        app.mainWindow()->openFiles({plotting});
        QCOMPARE(app.mainWindow()->childFrames().size(), qsizetype(1));
        QVERIFY(ui.events.empty());
        a.hooks().startProcess = [] { return true; };
        ui.answers = {Answer::Yes};
        QVERIFY(a.switchLanguage());
        QVERIFY(app.mainWindow()->close());
        QCOMPARE(a.restartArguments(), (QStringList{QStringLiteral("--restarted"), plotting}));
        QVERIFY(app.shutdown());
        QVERIFY(a.restartStarted());
    }
    // The new copy, given those arguments.
    const QStringList args{QStringLiteral("--restarted"), plotting};
    AppContext::resetInstance();
    DesktopApp again;
    ScriptedInteraction ui;
    ScopedInteraction scoped(&ui);
    QVERIFY(again.start(args));
    QCOMPARE(interfaceLanguage(), Language::Russian);
    QVERIFY(AppContext::instance().workWellSelected());
    QTRY_COMPARE(again.mainWindow()->childFrames().size(), qsizetype(1));
    QCOMPARE(again.mainWindow()->childFrames().first()->documentFile(), plotting);
    for (ChildFrame *f : again.mainWindow()->childFrames())
        f->close();
    again.mainWindow()->close();
    again.shutdown();
}

KVELT_QTEST_MAIN(TstInstance)
#include "tst_instance.moc"
