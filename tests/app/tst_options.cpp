// The option sheets as the user works them: OK applies, Cancel leaves the
// state alone, the last page is remembered. With KVELT_SHOT_DIR set, every
// page is also saved as a PNG in both languages.
#include "common/QtTestMain.h"
#include "app/AppContext.h"
#include "app/ui/OptionsSheets.h"
#include "base/Messages.h"
#include "base/UserInteraction.h"
#include "common/TestEnv.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QtTest>

using namespace kvelt;

class TstOptions : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        // The environment is made before the context is reset and reloads its settings, so
        // loadSettings runs while this test's environment exists.
        m_env = std::make_unique<test::TestEnv>();
        AppContext::resetInstance();
        AppContext::instance().loadSettings();
        // Russian is the language that the title and item-text checks below expect, such as the
        // "v2 с COM-портом" entry.
        setInterfaceLanguage(Language::Russian);
    }
    void cleanup()
    {
        // The context is dropped before the environment, which is the reverse of the order used in
        // init.
        AppContext::resetInstance();
        m_env.reset();
    }

    void systemSheetOkAppliesCancelRestores()
    {
        AppContext &ctx = AppContext::instance();
        ctx.setDbPath(QStringLiteral("/data/db"));
        // The counters show whether the sheet calls each hook. Cancel must leave both at zero, and
        // one accepted sheet must call each hook exactly once.
        int reloaded = 0, recoloured = 0;
        ctx.hooks().reloadInformation = [&] { ++reloaded; };
        ctx.hooks().recolourProgramDocuments = [&] { ++recoloured; };
        // Raw bytes are captured so that Cancel can be checked across every field of both records,
        // not only the fields edited below.
        const QByteArray graphicBefore = ctx.graphicInfo().raw();
        const QByteArray colorizerBefore = ctx.editorColorizer().raw();

        {
            SystemOptionsSheet sheet;
            QCOMPARE(sheet.windowTitle(), msg(8736));
            QCOMPARE(sheet.tabs()->count(), 3);
            QCOMPARE(sheet.directs()->dbFolder()->text(), QStringLiteral("/data/db"));
            sheet.graphics()->thickness()->setValue(3);
            sheet.graphics()->colourButton(0)->setColorref(0x0000FF);
            sheet.presets()->entryItalic(6)->setChecked(true);
            sheet.presets()->entryColour(6)->setColorref(0x010203);
            sheet.directs()->dbFolder()->setText(QStringLiteral("/data/other"));
            // reject must throw away edits on all three pages, including the folder text, so
            // afterwards the context matches the snapshot byte for byte.
            sheet.reject();
        }
        QCOMPARE(ctx.graphicInfo().raw(), graphicBefore);
        QCOMPARE(ctx.editorColorizer().raw(), colorizerBefore);
        QCOMPARE(ctx.dbPath(), QStringLiteral("/data/db"));
        QCOMPARE(reloaded + recoloured, 0);

        {
            SystemOptionsSheet sheet;
            // A face this machine may not have survives a visit unchanged.
            sheet.graphics()->thickness()->setValue(3);
            sheet.graphics()->pixelsPerCm()->setValue(60);
            sheet.graphics()->colourButton(7)->setColorref(0x00AA00);
            sheet.presets()->entryBold(0)->setChecked(true);
            sheet.directs()->dbFolder()->setText(QStringLiteral("/data/other"));
            sheet.directs()->blanksFolder()->setText(QStringLiteral("/data/blanks"));
            sheet.accept();
            QCOMPARE(sheet.result(), int(QDialog::Accepted));
        }
        QCOMPARE(ctx.graphicInfo().curveThickness(), 3u);
        QCOMPARE(ctx.graphicInfo().pixelsPerCm(), 60u);
        QCOMPARE(ctx.graphicInfo().curveColour(7), 0x00AA00u);
        QVERIFY(ctx.editorColorizer().entryBold(0));
        QCOMPARE(ctx.editorColorizer().faceName(), QStringLiteral("Courier New"));
        // 200 twips is 10 points. Like the face name, it is kept because no control on the sheet
        // changed it.
        QCOMPARE(ctx.editorColorizer().fontHeightTwips(), 200);
        QCOMPARE(ctx.dbPath(), QStringLiteral("/data/other"));
        QCOMPARE(ctx.blanksPath(), QStringLiteral("/data/blanks"));
        // Each hook runs once for one accepted sheet, even though fields on several pages changed.
        QCOMPARE(reloaded, 1);
        QCOMPARE(recoloured, 1);
    }

    void overlongFolderIsRefusedWithAMessage()
    {
        ScriptedInteraction ui;
        ScopedInteraction scoped(&ui);
        AppContext &ctx = AppContext::instance();
        // One slash plus 258 characters makes 259, which is above the 255-character limit.
        const QString longPath = QLatin1Char('/') + QString(258, u'p');
        ctx.setProgramsPath(longPath);
        {
            // Shown whole; OK refused while it is longer than 255 characters.
            SystemOptionsSheet sheet;
            QCOMPARE(sheet.directs()->programsFolder()->text(), longPath);
            sheet.graphics()->thickness()->setValue(1);
            sheet.accept();
            // A refused OK leaves the dialog unaccepted, and the message is built from text 8790
            // with the limit 255 as its argument.
            QVERIFY(sheet.result() != int(QDialog::Accepted));
            QCOMPARE(ui.texts(), QStringList{msgf(8790, {255})});
            // The thickness is still 2, the value loaded with the settings. The edited 1 is not
            // applied while OK is refused.
            QCOMPARE(ctx.graphicInfo().curveThickness(), 2u);
            sheet.directs()->programsFolder()->setText(QStringLiteral("/data/programs"));
            // The same sheet, now with a short path, accepts, and the thickness edited before the
            // refusal is applied along with the folder.
            sheet.accept();
            QCOMPARE(sheet.result(), int(QDialog::Accepted));
        }
        QCOMPARE(ctx.programsPath(), QStringLiteral("/data/programs"));
        QCOMPARE(ctx.graphicInfo().curveThickness(), 1u);
    }

    // The remembered page outlives the sheet object and each sheet type keeps its own. Setting 2
    // on one and 1 on the other shows that neither overwrites the other.
    void sheetsRememberTheirLastPage()
    {
        {
            SystemOptionsSheet sheet;
            // With a fresh context the sheet opens on the first page.
            QCOMPARE(sheet.tabs()->currentIndex(), 0);
            sheet.tabs()->setCurrentIndex(2);
            // The page is remembered even on Cancel, so remembering does not depend on OK.
            sheet.reject();
        }
        {
            MeasuringOptionsSheet sheet;
            sheet.tabs()->setCurrentIndex(1);
            sheet.reject();
        }
        SystemOptionsSheet again;
        QCOMPARE(again.tabs()->currentIndex(), 2);
        MeasuringOptionsSheet measuring;
        QCOMPARE(measuring.tabs()->currentIndex(), 1);
    }

    void measuringSheetWritesTheRecords()
    {
        AppContext &ctx = AppContext::instance();
        {
            MeasuringOptionsSheet sheet;
            QCOMPARE(sheet.windowTitle(), msg(8737));
            // These checks pin the control limits: four unit types, a COM port up to 99, at least
            // 10 pulses per metre and a movement window up to 200.
            QCOMPARE(sheet.measure()->controlUnitType()->count(), 4);
            QCOMPARE(sheet.measure()->controlUnitType()->itemText(1), QStringLiteral("v2 с COM-портом"));
            QCOMPARE(sheet.measure()->comPort()->maximum(), 99);
            QCOMPARE(sheet.measure()->pulses()->minimum(), 10);
            QCOMPARE(sheet.measure()->movementWindow()->maximum(), 200);
            sheet.measure()->controlUnitType()->setCurrentIndex(2);
            sheet.measure()->comPort()->setValue(7);
            sheet.measure()->depthGauge()->setCurrentIndex(1);
            sheet.measure()->pulses()->setValue(250);
            sheet.measure()->movementWindow()->setValue(150);
            sheet.measure()->gradFolder()->setText(QStringLiteral("/data/grad"));
            sheet.dualScores()->above()->setChecked(true);
            // Unticking transparency disables the percent box, so no percent value is used.
            sheet.transparency()->transparent()->setChecked(false);
            QVERIFY(!sheet.transparency()->percent()->isEnabled());
            sheet.accept();
        }
        const MeasureInfo &m = ctx.measureInfo();
        QCOMPARE(m.controlUnitType(), 2u);
        QCOMPARE(m.comPort(), 7u);
        QCOMPARE(m.depthGaugeType(), 1u);
        QCOMPARE(m.pulsesPerMetre(), 250u);
        QCOMPARE(m.movementWindowCm(), 150u);
        QVERIFY(m.dualScoreAbove());
        QCOMPARE(ctx.gradPath(), QStringLiteral("/data/grad"));
        // The 0 follows from unticking the transparency box on the last page, not from any percent
        // the box held.
        QCOMPARE(ctx.programInfo().transparentDepthWindow(), 0u);
    }

    void pagesLookRightInBothLanguages()
    {
        // Pages are saved as images only when the variable is non-empty; the text checks run
        // either way.
        const QString dir = qEnvironmentVariable("KVELT_SHOT_DIR");
        AppContext &ctx = AppContext::instance();
        // Folder names in Cyrillic make the grabbed pages show non-ASCII paths in both languages.
        ctx.setDbPath(QStringLiteral("/srv/kvelt/База данных"));
        ctx.setBlanksPath(QStringLiteral("/srv/kvelt/Бланки"));
        for (Language lang : {Language::English, Language::Russian}) {
            setInterfaceLanguage(lang);
            const QString suffix = lang == Language::English ? QStringLiteral("en") : QStringLiteral("ru");
            // The sheets are built after the language is switched, so their texts come from that
            // language.
            SystemOptionsSheet system;
            MeasuringOptionsSheet measuring;
            for (CMyPpSh *sheet : {static_cast<CMyPpSh *>(&system), static_cast<CMyPpSh *>(&measuring)}) {
                sheet->show();
                for (int i = 0; i < sheet->tabs()->count(); ++i) {
                    sheet->tabs()->setCurrentIndex(i);
                    // Processing events lets the newly selected page lay out and paint before its
                    // labels are checked and it is grabbed.
                    QCoreApplication::processEvents();
                    // msg gives '#' followed by the id for a text it lacks (msg(999999) gives
                    // "#999999"), so a leading '#' marks a missing text.
                    QVERIFY(!sheet->tabs()->tabText(i).startsWith(QLatin1Char('#')));
                    // Every label of the page has its text.
                    for (QLabel *l : sheet->tabs()->widget(i)->findChildren<QLabel *>())
                        QVERIFY2(!l->text().startsWith(QLatin1Char('#')), qPrintable(l->text()));
                    if (!dir.isEmpty()) {
                        QDir().mkpath(dir);
                        // For example, page 2 of the system sheet in English is saved as
                        // <dir>/system-2-en.png.
                        const QString name = QStringLiteral("%1/%2-%3-%4.png")
                                                 .arg(dir, sheet == &system ? QStringLiteral("system") : QStringLiteral("measuring"))
                                                 .arg(i)
                                                 .arg(suffix);
                        QVERIFY(sheet->grab().save(name));
                    }
                }
                // Each sheet is rejected so that neither one writes into the context.
                sheet->reject();
            }
        }
        // This restores the language that init sets.
        setInterfaceLanguage(Language::Russian);
    }

private:
    std::unique_ptr<test::TestEnv> m_env;
};

KVELT_QTEST_MAIN(TstOptions)
#include "tst_options.moc"
