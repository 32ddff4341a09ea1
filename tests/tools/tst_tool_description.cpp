// The "Tools and modules description" dialog, offscreen.
#include "common/QtTestMain.h"
#include "common/TestEnv.h"

#include "base/AtomicFile.h"
#include "base/Messages.h"
#include "base/UserInteraction.h"
#include "tools/ToolBase.h"
#include "tools/ui/ToolDescriptionDlg.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

using namespace kvelt;
using namespace kvelt::tools;

// Each test builds its own TestEnv and grad directory and installs a ScriptedInteraction, so the
// dialog's questions and messages are recorded and answered from a script rather than shown.
class TstToolDescription : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // English is set once because the expected texts and the default file name "Tools" depend on
    // the interface language.
    void initTestCase() { setInterfaceLanguage(Language::English); }

    void installsDefaultsAndSavesOnOk()
    {
        test::TestEnv env;
        ScriptedInteraction ui;
        ScopedInteraction scope(&ui);
        const QString grad = env.root() + QStringLiteral("/grad");
        // The directory holds no description file yet, so constructing the dialog is expected to
        // write the default base under "Tools".
        ToolDescriptionDlg dlg(grad);
        QVERIFY(QFileInfo::exists(grad + QStringLiteral("/Tools")));
        QCOMPARE(dlg.toolList()->count(), int(dlg.base().tools.size()));
        QCOMPARE(dlg.toolList()->currentRow(), 0);
        QCOMPARE(dlg.moduleList()->count(), 5);
        // Merely opening the dialog counts as no change, so OK starts disabled.
        QVERIFY(!dlg.okButton()->isEnabled());
        // Selecting a module refills the channel and reading lists, and the basic and additional
        // spin maxima follow from that module.
        dlg.moduleList()->setCurrentRow(2); // temperature: 2 channels, 2 readings
        QCOMPARE(dlg.channelList()->count(), 2);
        QCOMPARE(dlg.readingList()->count(), 2);
        QCOMPARE(dlg.readingList()->item(1)->text(), QStringLiteral(" 1  DTM"));
        QCOMPARE(dlg.basicSpin()->maximum(), 1);
        QCOMPARE(dlg.additionalSpin()->maximum(), 2);

        // Screenshots are taken only when KVELT_GRAB_DIR is set; the block also checks that the
        // Russian interface installs its defaults under its own file name.
        if (!qEnvironmentVariableIsEmpty("KVELT_GRAB_DIR")) {
            dlg.resize(dlg.sizeHint());
            dlg.show();
            QVERIFY(QTest::qWaitForWindowExposed(&dlg));
            dlg.grab().save(qEnvironmentVariable("KVELT_GRAB_DIR") + QStringLiteral("/tool_description.png"));
            // The Russian interface reads its own file, with the default
            // descriptions installed under its own name.
            setInterfaceLanguage(Language::Russian);
            ToolDescriptionDlg ru(grad);
            QVERIFY(QFileInfo::exists(grad + QStringLiteral("/Аппаратура")));
            ru.toolList()->setCurrentRow(2);
            ru.resize(ru.sizeHint());
            ru.show();
            QVERIFY(QTest::qWaitForWindowExposed(&ru));
            ru.grab().save(qEnvironmentVariable("KVELT_GRAB_DIR") + QStringLiteral("/tool_description_ru.png"));
            // English is restored so the rest of this test still matches English texts.
            setInterfaceLanguage(Language::English);
        }

        // Any edit enables OK; accept then writes the base, which is reloaded from disk below.
        dlg.voltageSpin()->setValue(200);
        QVERIFY(dlg.okButton()->isEnabled());
        dlg.accept();
        CToolBD saved;
        QVERIFY(saved.load(grad + QStringLiteral("/Tools")));
        QCOMPARE(saved.tools[0].rec.voltage(), 200);
        // Comparing whole byte images shows the file holds exactly the dialog's base, not only the
        // edited voltage.
        QCOMPARE(saved.toBytes(), dlg.base().toBytes());
    }

    void telemetry13ClearsAndDisablesSupplyFields()
    {
        test::TestEnv env;
        ScriptedInteraction ui;
        ScopedInteraction scope(&ui);
        const QString grad = env.root() + QStringLiteral("/grad");
        CToolBD db = defaultToolBase(Language::English);
        // Record 1 is saved with kTelemetryNoSupply before the dialog opens, so the dialog meets
        // it on load.
        db.tools[1].rec.setTelemetry(kTelemetryNoSupply);
        QDir().mkpath(grad);
        QVERIFY(db.save(CToolBD::filePath(grad)));
        // The saved bytes are kept to prove later that Cancel wrote nothing.
        const QByteArray before = db.toBytes();

        ToolDescriptionDlg dlg(grad);
        QVERIFY(dlg.voltageSpin()->isEnabled());
        // Selecting that record disables the supply spins, leaves the telemetry box unselected and
        // resets the record in memory (voltage 0, negative gain 1, raw threshold 0), which counts
        // as a change and enables OK.
        dlg.toolList()->setCurrentRow(1);
        QVERIFY(!dlg.voltageSpin()->isEnabled());
        QVERIFY(!dlg.currentSpin()->isEnabled());
        QCOMPARE(dlg.telemetryBox()->currentIndex(), -1);
        const SDesTooW &t = dlg.base().tools[1].rec;
        QCOMPARE(t.voltage(), 0);
        QCOMPARE(t.gainNeg(), 1);
        QCOMPARE(t.thresholdNegRaw(), 0);
        QVERIFY(dlg.okButton()->isEnabled());
        // Choosing a listed telemetry gives the fields back.
        dlg.telemetryBox()->setCurrentIndex(3);
        QVERIFY(dlg.voltageSpin()->isEnabled());
        QVERIFY(dlg.currentSpin()->isEnabled());
        // Cancel after changes asks first; "No" keeps the dialog, the file is untouched.
        ui.answers = {Answer::No};
        dlg.reject();
        QCOMPARE(ui.events.size(), size_t(1));
        QByteArray onDisk;
        QVERIFY(readWholeFile(CToolBD::filePath(grad), &onDisk));
        QCOMPARE(onDisk, before);
    }

    void damagedFileIsShownAndNeverReplaced()
    {
        test::TestEnv env;
        ScriptedInteraction ui;
        ScopedInteraction scope(&ui);
        const QString grad = env.root() + QStringLiteral("/grad");
        QByteArray damaged = defaultToolBase(Language::English).toBytes();
        // Dropping the last 5 bytes makes the file fail to load.
        damaged.chop(5);
        const QString path = env.writeFile(QStringLiteral("grad/Tools"), damaged);
        ToolDescriptionDlg dlg(grad);
        // Exactly one message, 17431, is expected.
        QCOMPARE(ui.texts(), QStringList{msg(17431)});
        QCOMPARE(dlg.toolList()->count(), 0);
        // A base that failed to load leaves the dialog empty and not editable, so accept must not
        // write over the damaged file.
        QVERIFY(!dlg.editable());
        QVERIFY(!dlg.okButton()->isEnabled());
        dlg.accept();
        QByteArray onDisk;
        QVERIFY(readWholeFile(path, &onDisk));
        QCOMPARE(onDisk, damaged);
    }
};

// The macro supplies main for this test class.
KVELT_QTEST_MAIN(TstToolDescription)
#include "tst_tool_description.moc"
