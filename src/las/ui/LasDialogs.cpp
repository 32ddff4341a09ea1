/*
 * Four dialogs of the LAS import and export. CImpLASfileDlg picks the file and either a new or an
 * existing Research and Run; its lists are filled from m_resList and m_runList, and updateState
 * enables OK only once the choices are complete. CLASmnemDlg shows the present entries of its
 * mnemonic table and sets a curve type for each from the curve names table. CAddInfoLogDlg gathers
 * a new Run's condition, start, number, direction and velocity and keeps itself open while the
 * start is not a valid offset from the Research start. CExpLASDlg gathers the output folder, name
 * and blank and checks the name on OK.
 */
#include "las/ui/LasDialogs.h"
#include "las/LasTexts.h"

#include "app/refs/ReferenceData.h"
#include "base/CodePages.h"
#include "base/Messages.h"
#include "base/Names.h"
#include "base/Paths.h"
#include "base/PendingError.h"
#include "base/UserInteraction.h"
#include "db/DbNames.h"
#include "db/ui/DbUiCommon.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStyle>
#include <QTimeEdit>
#include <QVBoxLayout>

namespace kvelt::las::ui {

namespace {

// The buttons are connected to the virtual QDialog slots, so accept overrides in the dialogs here
// still run on OK.
QDialogButtonBox *okCancel(QDialog *d)
{
    auto *box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    QObject::connect(box, &QDialogButtonBox::accepted, d, &QDialog::accept);
    QObject::connect(box, &QDialogButtonBox::rejected, d, &QDialog::reject);
    return box;
}

QPushButton *browseButton()
{
    auto *b = new QPushButton(QStringLiteral("..."));
    // With autoDefault off the button does not become the default when focused, leaving Enter to
    // OK.
    b->setAutoDefault(false);
    b->setFixedWidth(32);
    return b;
}

// Drops seconds and milliseconds: 10:42:37.5 becomes 10:42.
QDateTime wholeMinutes(const QDateTime &t) { return QDateTime(t.date(), QTime(t.time().hour(), t.time().minute())); }

} // namespace

// ------------------------------------------------------------ import

CImpLASfileDlg::CImpLASfileDlg(const QString &wellDir, QWidget *parent) : QDialog(parent), m_wellDir(wellDir)
{
    setWindowTitle(msg(LasMsg::ImportTitle));
    m_file = new QLineEdit;
    m_file->setObjectName(QStringLiteral("file"));
    QPushButton *browse = browseButton();
    m_createResearch = new QCheckBox(msg(LasMsg::CreateResearch));
    // Starts at the current time cut to whole minutes, within the range set below (1971-01-01 to
    // 2040-01-01).
    m_researchTime = new QDateTimeEdit(wholeMinutes(QDateTime::currentDateTime()));
    m_researchTime->setDisplayFormat(QStringLiteral("yyyy'.'MM'.'dd' 'HH':'mm"));
    m_researchTime->setDateTimeRange(QDateTime(QDate(1971, 1, 1), QTime(0, 0)), QDateTime(QDate(2040, 1, 1), QTime(0, 0)));
    m_researchTime->setCalendarPopup(true);
    // Wide enough for the longest text in the display format plus 48 pixels for the calendar
    // button.
    m_researchTime->setMinimumWidth(m_researchTime->fontMetrics().horizontalAdvance(QStringLiteral("0000.00.00 00:00")) + 48);
    m_researches = new QListWidget;
    m_researches->setObjectName(QStringLiteral("researches"));
    m_createRun = new QCheckBox(msg(LasMsg::CreateRun));
    m_runTime = new QTimeEdit(QTime(0, 0));
    m_runTime->setDisplayFormat(QStringLiteral("HH':'mm"));
    m_runTime->setToolTip(msg(LasMsg::RunStartRelative));
    m_runs = new QListWidget;
    m_runs->setObjectName(QStringLiteral("runs"));
    m_buttons = okCancel(this);

    auto *fileRow = new QHBoxLayout;
    fileRow->addWidget(new QLabel(msg(LasMsg::ImportFile)));
    fileRow->addWidget(m_file, 1);
    fileRow->addWidget(browse);

    auto *left = new QVBoxLayout;
    left->addWidget(m_createResearch);
    left->addWidget(m_researchTime);
    left->addWidget(new QLabel(msg(LasMsg::Researches)));
    left->addWidget(m_researches, 1);
    auto *right = new QVBoxLayout;
    right->addWidget(m_createRun);
    auto *runTimeRow = new QHBoxLayout;
    runTimeRow->addWidget(m_runTime);
    auto *runTimeLabel = new QLabel(msg(LasMsg::RunStartRelative));
    runTimeLabel->setWordWrap(true);
    runTimeRow->addWidget(runTimeLabel, 1);
    right->addLayout(runTimeRow);
    right->addWidget(new QLabel(msg(LasMsg::Runs)));
    right->addWidget(m_runs, 1);
    auto *columns = new QHBoxLayout;
    columns->addLayout(left, 1);
    columns->addLayout(right, 1);

    auto *v = new QVBoxLayout(this);
    v->addLayout(fileRow);
    v->addLayout(columns, 1);
    v->addWidget(m_buttons);

    {
        // The Research list is built while a QuietErrors object is alive; it goes out of scope
        // before the widget is filled.
        QuietErrors quiet;
        m_resList.build(wellDir);
    }
    db::ui::fillSorted(m_researches, m_resList.names());
    // A well without Researches starts with a new Research and Run.
    m_createResearch->setChecked(m_resList.count() == 0);
    m_createRun->setChecked(true);
    if (m_researches->count() > 0)
        m_researches->setCurrentRow(m_researches->count() - 1); // the latest

    // Changing the Research check box or selection rebuilds the Run list; the other controls only
    // re-evaluate the enabled state.
    connect(browse, &QPushButton::clicked, this, &CImpLASfileDlg::browse);
    connect(m_file, &QLineEdit::textChanged, this, &CImpLASfileDlg::updateState);
    connect(m_createResearch, &QCheckBox::toggled, this, &CImpLASfileDlg::researchChanged);
    connect(m_createRun, &QCheckBox::toggled, this, &CImpLASfileDlg::updateState);
    connect(m_researches, &QListWidget::currentRowChanged, this, &CImpLASfileDlg::researchChanged);
    connect(m_runs, &QListWidget::currentRowChanged, this, &CImpLASfileDlg::updateState);
    // Run once here so the Run list and every enabled state match the initial check boxes before
    // the dialog shows.
    researchChanged();
    resize(620, 420);
}

QPushButton *CImpLASfileDlg::okButton() const { return m_buttons->button(QDialogButtonBox::Ok); }

void CImpLASfileDlg::browse()
{
    // Browsing starts in the folder of the typed file, or in the home folder when none is typed.
    const QString start = m_file->text().isEmpty() ? QDir::homePath() : QFileInfo(m_file->text()).absolutePath();
    const QString path = QFileDialog::getOpenFileName(this, msg(LasMsg::ImportBrowsePrompt), start, msg(LasMsg::LasFilesFilter));
    if (!path.isEmpty())
        m_file->setText(QDir::toNativeSeparators(path));
}

void CImpLASfileDlg::researchChanged()
{
    const bool create = m_createResearch->isChecked();
    // Cleared first, so a new Research or no selection shows no Runs left from the previous
    // Research.
    m_runs->clear();
    const int i = create ? -1 : db::ui::currentEntry(m_researches);
    if (i >= 0) {
        QuietErrors quiet;
        m_runList.build(m_resList.entryPath(i));
        m_runs->clear();
        QStringList shown;
        for (int k = 0; k < m_runList.count(); ++k)
            shown << m_runList.displayName(k);
        db::ui::fillSorted(m_runs, shown);
    }
    // A new Research has no Runs yet.
    if (create)
        m_createRun->setChecked(true);
    updateState();
}

void CImpLASfileDlg::updateState()
{
    const bool createRes = m_createResearch->isChecked();
    m_researchTime->setEnabled(createRes);
    // Each list is enabled only while it is in use and has rows.
    m_researches->setEnabled(!createRes && m_researches->count() > 0);
    // While a new Research is chosen the Run box stays locked, and researchChanged keeps it
    // checked.
    m_createRun->setEnabled(!createRes);
    const bool createRun = m_createRun->isChecked();
    m_runTime->setEnabled(createRun);
    m_runs->setEnabled(!createRun && m_runs->count() > 0);
    // Complete means: a non-blank file, a new Research or a selected one, and a new Run or a Run
    // selected in an existing Research; a new Research with an existing Run never passes.
    const bool complete = !m_file->text().trimmed().isEmpty() && (createRes || db::ui::currentEntry(m_researches) >= 0)
        && (createRun || (!createRes && db::ui::currentEntry(m_runs) >= 0));
    okButton()->setEnabled(complete);
}

QString CImpLASfileDlg::filePath() const { return m_file->text().trimmed(); }

ResearchChoice CImpLASfileDlg::researchChoice() const
{
    ResearchChoice c;
    c.create = m_createResearch->isChecked();
    // name is set from the selection even when create is checked, so callers must test create
    // first.
    c.start = wholeMinutes(m_researchTime->dateTime());
    const int i = db::ui::currentEntry(m_researches);
    c.name = i >= 0 ? m_resList.name(i) : QString();
    return c;
}

QDateTime CImpLASfileDlg::researchStart() const
{
    // A new Research takes the edited time; otherwise the selected Research's start, or an invalid
    // QDateTime with no selection.
    if (m_createResearch->isChecked())
        return wholeMinutes(m_researchTime->dateTime());
    const int i = db::ui::currentEntry(m_researches);
    return i >= 0 ? m_resList.start(i) : QDateTime();
}

bool CImpLASfileDlg::createRun() const { return m_createRun->isChecked(); }

QString CImpLASfileDlg::runName() const
{
    const int i = db::ui::currentEntry(m_runs);
    return i >= 0 ? m_runList.name(i) : QString();
}

// Seconds from midnight to the edited time: 01:30 gives 5400, and the value stays within 0 to
// 86340.
std::int64_t CImpLASfileDlg::runOffset() const { return QTime(0, 0).secsTo(m_runTime->time()); }

// ------------------------------------------------------------ mnemonics

CLASmnemDlg::CLASmnemDlg(const MnemonicTable &table, bool utf8, const CurveNamesTable &names, QWidget *parent)
    : QDialog(parent), m_table(table), m_utf8(utf8), m_names(names)
{
    setWindowTitle(msg(LasMsg::MnemonicsTitle));
    auto *icon = new QLabel;
    icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(32, 32));
    icon->setAlignment(Qt::AlignTop);
    auto *text = new QLabel(msg(LasMsg::MnemonicsExplanation));
    text->setWordWrap(true);
    m_list = new QListWidget;
    m_list->setObjectName(QStringLiteral("mnemonics"));
    m_type = new QComboBox;
    m_type->setObjectName(QStringLiteral("type"));
    // Item 0 is "no correspondence", so curve name k sits at combo index k + 1; lineChanged and
    // typeChosen shift by one for this.
    m_type->addItem(msg(LasMsg::NoCorrespondence));
    m_type->addItems(names.choiceTexts());
    m_type->setMaxVisibleItems(20);

    auto *top = new QHBoxLayout;
    top->addWidget(icon);
    top->addWidget(text, 1);
    auto *v = new QVBoxLayout(this);
    v->addLayout(top);
    v->addWidget(new QLabel(msg(LasMsg::MnemonicsList)));
    v->addWidget(m_list, 1);
    v->addWidget(new QLabel(msg(LasMsg::CurveType)));
    v->addWidget(m_type);
    v->addWidget(okCancel(this));

    // m_entries maps list rows to table positions: row r shows entries[m_entries[r]], and only
    // present entries get a row.
    m_entries = m_table.presentEntries();
    for (int e : m_entries)
        m_list->addItem(lineText(e));
    connect(m_list, &QListWidget::currentRowChanged, this, &CLASmnemDlg::lineChanged);
    // activated fires only on a user choice, so setCurrentIndex in lineChanged never writes a type
    // back.
    connect(m_type, &QComboBox::activated, this, &CLASmnemDlg::typeChosen);
    if (m_list->count() > 0)
        m_list->setCurrentRow(0);
    // Called directly because with an empty list no row is set and the combo must still be
    // disabled.
    lineChanged();
    resize(520, 460);
}

QString CLASmnemDlg::lineText(int entry) const
{
    const SLasToQ7 &e = m_table.entries[size_t(entry)];
    const QByteArray m = e.mnemonic();
    // The mnemonic bytes are decoded as UTF-8 or CP1251 by the flag given to the constructor.
    const QString mnemonic = m_utf8 ? QString::fromUtf8(m) : decodeCp1251(m);
    // An empty type code or one not in the names table shows as "no correspondence".
    const SCurveName *type = m_names.find(e.typeCode());
    return mnemonic + QStringLiteral("  --  ") + (type ? type->choiceText() : msg(LasMsg::NoCorrespondence));
}

void CLASmnemDlg::lineChanged()
{
    const int row = m_list->currentRow();
    m_type->setEnabled(row >= 0);
    if (row < 0)
        return;
    const int index = m_names.indexOf(m_table.entries[size_t(m_entries[size_t(row)])].typeCode());
    // Shifted by one for the leading item, so a result of -1 selects "no correspondence".
    m_type->setCurrentIndex(index + 1);
}

void CLASmnemDlg::typeChosen(int index)
{
    const int row = m_list->currentRow();
    if (row < 0)
        return;
    SLasToQ7 &e = m_table.entries[size_t(m_entries[size_t(row)])];
    // Index 0 clears the type; index k stores the code of curve name k - 1.
    e.setTypeCode(index <= 0 ? QString() : m_names.entry(index - 1).mnemonic);
    // The row text is rebuilt so the list shows the new type at once.
    m_list->item(row)->setText(lineText(m_entries[size_t(row)]));
}

// ------------------------------------------------------------ new Run

CAddInfoLogDlg::CAddInfoLogDlg(const QDateTime &researchStart, bool timeColumn, const QDateTime &initialStart,
                               const ReferenceData &refs, QWidget *parent)
    : QDialog(parent), m_researchStart(researchStart), m_initialStart(initialStart), m_refs(refs)
{
    setWindowTitle(msg(LasMsg::NewRunTitle));
    m_conditions = new QComboBox;
    m_conditions->addItems(refs.conditionNames());
    m_description = new QLabel;
    m_description->setWordWrap(true);
    m_description->setMinimumHeight(36);
    m_start = new QDateTimeEdit;
    m_start->setDisplayFormat(QStringLiteral("yyyy'.'MM'.'dd' 'HH':'mm"));
    m_start->setDateTimeRange(QDateTime(QDate(1971, 1, 1), QTime(0, 0)), QDateTime(QDate(2040, 1, 1), QTime(0, 0)));
    // conditionChanged resets the start to this value on every condition change, discarding any
    // edit.
    m_start->setDateTime(initialStart);
    m_start->setMinimumWidth(m_start->fontMetrics().horizontalAdvance(QStringLiteral("0000.00.00 00:00")) + 48);
    m_relative = new QLabel;
    m_relative->setFrameShape(QFrame::StyledPanel);
    m_relative->setMinimumWidth(90);
    m_number = new QSpinBox;
    // Run numbers run from 1 to kMaxRunNumber; velocity starts at NewRunInfo's default.
    m_number->setRange(1, kMaxRunNumber);
    m_number->setValue(1);
    m_up = new QRadioButton(msg(LasMsg::Up));
    m_down = new QRadioButton(msg(LasMsg::Down));
    m_up->setChecked(true);
    m_velocity = new QSpinBox;
    m_velocity->setRange(1, kMaxVelocity);
    m_velocity->setValue(NewRunInfo().velocity);

    auto *form = new QFormLayout;
    form->addRow(msg(LasMsg::Conditions), m_conditions);
    form->addRow(QString(), m_description);
    form->addRow(msg(LasMsg::Absolute), m_start);
    form->addRow(msg(LasMsg::Relative), m_relative);
    form->addRow(msg(LasMsg::RunNumber), m_number);
    auto *moveLabel = new QLabel(msg(LasMsg::Move));
    auto *move = new QHBoxLayout;
    move->addWidget(m_up);
    move->addWidget(m_down);
    move->addStretch();
    form->addRow(moveLabel, move);
    auto *velocityLabel = new QLabel(msg(LasMsg::Velocity));
    form->addRow(velocityLabel, m_velocity);
    auto *v = new QVBoxLayout(this);
    v->addLayout(form);
    v->addWidget(okCancel(this));

    // The time column gives the timing of the Run.
    for (QWidget *w : std::initializer_list<QWidget *>{moveLabel, m_up, m_down, m_velocity, velocityLabel})
        w->setEnabled(!timeColumn);
    connect(m_conditions, &QComboBox::currentIndexChanged, this, &CAddInfoLogDlg::conditionChanged);
    connect(m_start, &QDateTimeEdit::dateTimeChanged, this, &CAddInfoLogDlg::startChanged);
    // Run once to fill the description, the enabled state and the relative time.
    conditionChanged();
    setMinimumWidth(480);
}

void CAddInfoLogDlg::conditionChanged()
{
    // The index is clamped to 0 so an empty combo (index -1) never passes -1; the description is
    // then dropped as unknown.
    const QString d = m_refs.conditionDescription(std::max(0, m_conditions->currentIndex()));
    // A condition i is known only when the reference list reaches entry 2i + 1: with 6 entries,
    // conditions 0 to 2 are known and 3 is not.
    const bool known = m_conditions->currentIndex() >= 0 && 2 * m_conditions->currentIndex() + 1 < m_refs.conditions().count();
    m_description->setText(known ? d : QString());
    m_start->setDateTime(m_initialStart);
    // The start fields are editable only for a known condition with a non-empty description.
    const bool timed = known && !d.isEmpty();
    m_start->setEnabled(timed);
    m_relative->setEnabled(timed);
    startChanged();
}

// Shows the wall time from the Research start to the edited start, refreshed on every change.
void CAddInfoLogDlg::startChanged() { m_relative->setText(db::durationText(wallSeconds(m_researchStart, m_start->dateTime()))); }

NewRunInfo CAddInfoLogDlg::info() const
{
    NewRunInfo r;
    // An empty combo gives condition 0.
    r.condition = std::max(0, m_conditions->currentIndex());
    r.start = m_start->dateTime();
    r.number = m_number->value();
    // Down gives 1, up gives -1.
    r.direction = m_down->isChecked() ? 1 : -1;
    r.velocity = m_velocity->value();
    return r;
}

void CAddInfoLogDlg::accept()
{
    // A start that is not a valid offset from the Research start shows an error and keeps the
    // dialog open.
    if (!isValidRunOffset(wallSeconds(m_researchStart, m_start->dateTime()))) {
        showError(msg(LasMsg::RunStartInvalid));
        return;
    }
    QDialog::accept();
}

// ------------------------------------------------------------ export

CExpLASDlg::CExpLASDlg(const QString &folder, const QString &name, const QString &blank, QWidget *parent) : QDialog(parent)
{
    setWindowTitle(msg(LasMsg::ExportTitle));
    m_folder = new QLineEdit(QDir::toNativeSeparators(folder));
    m_name = new QLineEdit(name);
    m_blank = new QLineEdit(QDir::toNativeSeparators(blank));
    // Read-only, so the blank path changes only through its browse button.
    m_blank->setReadOnly(true);
    QPushButton *browseFolder = browseButton(), *browseBlank = browseButton();
    auto *grid = new QGridLayout;
    grid->addWidget(new QLabel(msg(LasMsg::ExportFolder)), 0, 0);
    grid->addWidget(m_folder, 0, 1);
    grid->addWidget(browseFolder, 0, 2);
    grid->addWidget(new QLabel(msg(LasMsg::ExportName)), 1, 0);
    auto *nameRow = new QHBoxLayout;
    nameRow->addWidget(m_name, 1);
    nameRow->addWidget(new QLabel(QStringLiteral(".las")));
    grid->addLayout(nameRow, 1, 1);
    grid->addWidget(new QLabel(msg(LasMsg::ExportBlank)), 2, 0);
    grid->addWidget(m_blank, 2, 1);
    grid->addWidget(browseBlank, 2, 2);
    grid->setColumnStretch(1, 1);
    auto *v = new QVBoxLayout(this);
    v->addLayout(grid);
    v->addWidget(okCancel(this));
    connect(browseFolder, &QPushButton::clicked, this, [this] {
        const QString d = QFileDialog::getExistingDirectory(this, msg(LasMsg::ExportFolderPrompt), this->folder());
        if (!d.isEmpty())
            m_folder->setText(QDir::toNativeSeparators(d));
    });
    connect(browseBlank, &QPushButton::clicked, this, [this] {
        // Blank browsing starts in the current blank's folder, or the program data folder when
        // none is set.
        const QString start = this->blank().isEmpty() ? programDataDir() : QFileInfo(this->blank()).absolutePath();
        const QString f = QFileDialog::getOpenFileName(this, msg(LasMsg::ExportBlankPrompt), start, msg(LasMsg::BlankFilesFilter));
        if (!f.isEmpty())
            m_blank->setText(QDir::toNativeSeparators(f));
    });
    setMinimumWidth(680);
}

// The getters trim the text and turn native separators back into '/'.
QString CExpLASDlg::folder() const { return QDir::fromNativeSeparators(m_folder->text().trimmed()); }
QString CExpLASDlg::name() const { return m_name->text().trimmed(); }
QString CExpLASDlg::blank() const { return QDir::fromNativeSeparators(m_blank->text().trimmed()); }
// The name gets ".las" appended and is joined to the folder, so "well12" in folder "C:\Logs" gives
// a file well12.las there.
QString CExpLASDlg::outputPath() const { return joinPath(folder(), name() + QStringLiteral(".las")); }

void CExpLASDlg::accept()
{
    bool ok = false;
    // On failure the pending error is shown and focus goes back to the name; on success the
    // checked form replaces the text, so name() and outputPath() use it.
    const QString n = checkUserName(m_name->text(), &ok);
    if (!ok) {
        showPendingErrorBox();
        m_name->setFocus();
        return;
    }
    m_name->setText(n);
    QDialog::accept();
}

} // namespace kvelt::las::ui
