/*
 * Builds the two database selection dialogs on a shared ResearchRunPanel, which owns the Research
 * and Run list widgets and the CListRes and CListLog lists behind them. Each list item stores its
 * index into its backing list under Qt::UserRole, so currentEntry maps a sorted row back to the
 * right list entry. Selecting a Research rebuilds the Run list, and each Run change calls the
 * panel's runChanged callback, which CCrvDlg uses to refill its curve list. On close, both dialogs
 * store the current Research and Run display name in the program-wide rememberedRun, and the next
 * dialog preselects from it.
 */
#include "db/ui/CrvDlg.h"
#include "db/ui/DbUiTexts.h"
#include "db/ui/DbUiCommon.h"
#include "db/ui/InfoDialogs.h"
#include "db/ui/InfoEdits.h"
#include "db/DbNames.h"
#include "db/DbOps.h"
#include "db/InputCurveFilter.h"
#include "db/ResearchDb.h"
#include "db/RunFile.h"
#include "app/refs/ReferenceData.h"
#include "base/Messages.h"
#include "base/Paths.h"
#include "base/PendingError.h"
#include "base/UserInteraction.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

namespace kvelt::db::ui {

// A function-local static, so one instance is created on first call and shared by both dialogs for
// the rest of the program run.
RememberedRun &rememberedRun()
{
    static RememberedRun r;
    return r;
}

namespace {

// Makes one icon button per pair and connects its clicked signal to the pair's function, with
// `owner` as the connection context; the closing stretch keeps the buttons at the top of the
// column.
QVBoxLayout *buttonColumn(QWidget *owner, std::initializer_list<std::pair<ButtonKind, std::function<void()>>> buttons)
{
    auto *col = new QVBoxLayout;
    for (const auto &b : buttons) {
        QPushButton *p = iconButton(b.first, owner);
        QObject::connect(p, &QPushButton::clicked, owner, b.second);
        col->addWidget(p);
    }
    col->addStretch();
    return col;
}

// Puts the title above the list and the button column to its right in a margin-free grid; the
// returned widget has no parent until the caller's layout takes it.
QWidget *listWithButtons(QWidget *owner, const QString &title, QListWidget *list, QVBoxLayout *buttons)
{
    auto *w = new QWidget;
    auto *g = new QGridLayout(w);
    g->setContentsMargins(0, 0, 0, 0);
    g->addWidget(new QLabel(title), 0, 0);
    g->addWidget(list, 1, 0);
    g->addLayout(buttons, 1, 1);
    (void)owner;
    return w;
}

} // namespace

// ------------------------------------------------------------ shared panel

ResearchRunPanel::ResearchRunPanel(QWidget *owner, const QString &wellDir, const ReferenceData &refs)
    : m_owner(owner), m_wellDir(wellDir), m_refs(refs), m_researches(new QListWidget), m_runs(new QListWidget)
{
    m_researches->setObjectName(QStringLiteral("researches"));
    m_runs->setObjectName(QStringLiteral("runs"));
    QObject::connect(m_researches, &QListWidget::currentRowChanged, owner, [this] { researchChanged(); });
    // runChanged is called only when it is set; CCrvDlg sets it, CResDlg does not.
    QObject::connect(m_runs, &QListWidget::currentRowChanged, owner, [this] {
        if (runChanged)
            runChanged();
    });
    // Only the first two key slots get handlers; the empty ones are not intercepted by the key
    // filter and reach the list as usual.
    installListKeys(m_researches, {[this] { researchInfo(); }, [this] { removeResearch(); }, {}, {}});
    installListKeys(m_runs, {[this] { runInfo(); }, [this] { removeRun(); }, {}, {}});
}

bool ResearchRunPanel::buildResearches()
{
    // On failure the pending error is shown and the Research list emptied; callers keep the result
    // in m_usable so the dialog never opens.
    if (!resList.build(m_wellDir)) {
        showPendingErrorBox();
        m_researches->clear();
        return false;
    }
    // fillSorted keeps each name's position in resList as item data before sorting, so the row
    // order may differ from resList order.
    fillSorted(m_researches, resList.names());
    return true;
}

QString ResearchRunPanel::researchName() const
{
    // currentEntry yields the resList index, not the row, so the name matches after sorting; -1
    // when nothing is current gives an empty name.
    const int i = currentEntry(m_researches);
    return i >= 0 ? resList.name(i) : QString();
}
// Example: well dir W, Research R gives W/R; empty when no Research is selected, so callers can
// test for emptiness alone.
QString ResearchRunPanel::researchDir() const { return researchName().isEmpty() ? QString() : joinPath(m_wellDir, researchName()); }
QString ResearchRunPanel::runFolder() const
{
    const int i = currentEntry(m_runs);
    return i >= 0 ? logList.name(i) : QString();
}
// The display name is the text shown in the Run list; runFolder is the folder name that runDir
// joins onto the path.
QString ResearchRunPanel::runDisplay() const
{
    const int i = currentEntry(m_runs);
    return i >= 0 ? logList.displayName(i) : QString();
}
// Example: W/R plus folder F gives W/R/F; empty when no Run is current.
QString ResearchRunPanel::runDir() const { return runFolder().isEmpty() ? QString() : joinPath(researchDir(), runFolder()); }

void ResearchRunPanel::researchChanged()
{
    // Cleared first so an empty selection or a failed build leaves no Runs of the previous
    // Research behind.
    m_runs->clear();
    if (researchName().isEmpty()) {
        if (runChanged)
            runChanged();
        return;
    }
    if (!logList.build(researchDir())) {
        showPendingErrorBox();
    } else {
        QStringList display;
        for (int i = 0; i < logList.count(); ++i)
            display << logList.displayName(i);
        fillSorted(m_runs, display);
    }
    // Selects the first Run when there is one; runChanged is still called below, so the curve list
    // is refreshed even when the current row did not change or the list is empty.
    selectRow(m_runs, 0);
    if (runChanged)
        runChanged();
}

void ResearchRunPanel::selectRemembered()
{
    // Matches case-insensitively by prefix, falling back to row 0; researchChanged is called
    // explicitly because setCurrentRow emits no signal when the row is already current.
    selectByPrefix(m_researches, rememberedRun().research);
    researchChanged();
    // Matched against the list text, which is the display name that remember stores.
    selectByPrefix(m_runs, rememberedRun().run);
}

void ResearchRunPanel::selectRun(const QString &research, const QString &runFolder)
{
    // The Research must match exactly; with no match the current Research stays.
    for (int i = 0; i < m_researches->count(); ++i)
        if (m_researches->item(i)->text() == research)
            m_researches->setCurrentRow(i);
    researchChanged();
    // The folder name is looked up in logList to find its display name, since the Run list shows
    // display names; with no match the first Run chosen by researchChanged stays selected.
    for (int i = 0; i < logList.count(); ++i)
        if (logList.name(i) == runFolder)
            selectByPrefix(m_runs, logList.displayName(i));
}

void ResearchRunPanel::addColumns(QHBoxLayout *row)
{
    row->addWidget(listWithButtons(m_owner, msg(DbUiMsg::Researches), m_researches,
                                   buttonColumn(m_owner, {{ButtonKind::Info, [this] { researchInfo(); }},
                                                          {ButtonKind::Remove, [this] { removeResearch(); }}})));
    row->addWidget(listWithButtons(m_owner, msg(DbUiMsg::Runs), m_runs,
                                   buttonColumn(m_owner, {{ButtonKind::Info, [this] { runInfo(); }},
                                                          {ButtonKind::Remove, [this] { removeRun(); }}})));
}

// Stores the Run's display name rather than its folder, matching the prefix lookup in
// selectRemembered.
void ResearchRunPanel::remember() const
{
    rememberedRun().research = researchName();
    rememberedRun().run = runDisplay();
}

void ResearchRunPanel::researchInfo() { editResearchInformation(m_owner, m_wellDir, researchName(), m_refs); }

void ResearchRunPanel::removeResearch()
{
    const QString name = researchName();
    if (name.isEmpty())
        return;
    // Asked first; on Yes the open documents of that Research close (a
    // modified one after its save question), the others stay.
    const int row = m_researches->currentRow();
    const OpResult r = db::removeResearch(m_wellDir, name, closeDocumentsUnder);
    // A failure still shows its message and refreshes the lists; only Cancelled leaves them
    // untouched.
    if (r == OpResult::Failed)
        showPendingErrorBox();
    if (r == OpResult::Cancelled)
        return;
    buildResearches();
    selectRow(m_researches, row);
    researchChanged();
}

void ResearchRunPanel::runInfo()
{
    const QString dir = runDir();
    if (dir.isEmpty())
        return;
    // Passes the selected Research's start value from resList along with the Run directory.
    editRunInformation(m_owner, dir, resList.start(currentEntry(m_researches)), m_refs);
    const int row = m_runs->currentRow();
    // The Run list is rebuilt so it shows what the edit wrote, and the previous row is selected
    // again.
    researchChanged();
    selectRow(m_runs, row);
}

void ResearchRunPanel::removeRun()
{
    const QString folder = runFolder();
    if (folder.isEmpty())
        return;
    const int row = m_runs->currentRow();
    // Same refresh pattern as removeResearch, but only the Run list is rebuilt.
    const OpResult r = db::removeRun(researchDir(), folder, runDisplay(), closeDocumentsUnder);
    if (r == OpResult::Failed)
        showPendingErrorBox();
    if (r == OpResult::Cancelled)
        return;
    researchChanged();
    selectRow(m_runs, row);
}

// ------------------------------------------------------------ CCrvDlg

static const char kCurvesPlacement[] = "Curves Window Placement";

CCrvDlg::CCrvDlg(const QString &wellDir, const ReferenceData &refs, QWidget *parent, const ProgramInput *input)
    : QDialog(parent), m_refs(refs), m_panel(this, wellDir, refs), m_curves(new QListWidget)
{
    // An input switches the dialog to program-input mode and is copied, so the caller's struct
    // need not outlive the dialog.
    if (input) {
        m_mode = ProgramInputMode;
        m_input = *input;
    }
    setWindowTitle(m_mode == ProgramInputMode && !m_input.prompt.isEmpty() ? m_input.prompt : msg(DbUiMsg::CurvesTitle));
    raiseFocusedLists(this);
    m_curves->setObjectName(QStringLiteral("curves"));
    markHeldCurves(m_curves);
    auto *row = new QHBoxLayout;
    m_panel.addColumns(row);
    row->addWidget(listWithButtons(this, msg(DbUiMsg::Curves), m_curves,
                                   buttonColumn(this, {{ButtonKind::Info, [this] { curveInfo(); }},
                                                       {ButtonKind::Remove, [this] { removeCurve(); }}})));
    // Browse mode has only Close, which emits rejected; accepted, and so accept, is reached only
    // in program-input mode.
    auto *box = new QDialogButtonBox(m_mode == ProgramInputMode ? QDialogButtonBox::Ok | QDialogButtonBox::Cancel : QDialogButtonBox::Close);
    connect(box, &QDialogButtonBox::accepted, this, &CCrvDlg::accept);
    connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);
    if (m_mode == ProgramInputMode)
        connect(m_curves, &QListWidget::itemDoubleClicked, this, &CCrvDlg::accept);
    auto *v = new QVBoxLayout(this);
    v->addLayout(row, 1);
    v->addWidget(box);
    m_panel.researches()->setFixedWidth(150);
    m_panel.runs()->setFixedWidth(90);
    m_curves->setFixedWidth(250);
    installListKeys(m_curves, {[this] { curveInfo(); }, [this] { removeCurve(); }, {}, {}});
    // Set before the lists are filled, so the selection made below already fills the curve list.
    m_panel.runChanged = [this] { runChanged(); };
    // Only the height can change.
    setMinimumHeight(300);
    // adjustSize takes the width from the fixed list widths; that width is then fixed and the
    // height starts at 420.
    adjustSize();
    setFixedWidth(sizeHint().width());
    resize(width(), 420);

    // When the Researches cannot be built, m_usable stays false and exec returns Rejected without
    // showing the dialog.
    m_usable = m_panel.buildResearches();
    if (m_usable && m_mode == ProgramInputMode && !m_input.research.isEmpty())
        m_panel.selectRun(m_input.research, m_input.runFolder);
    else if (m_usable)
        m_panel.selectRemembered();
    restorePlacement(this, QLatin1String(kCurvesPlacement));
    // A restored placement may carry another width; fixing the width again leaves only the height
    // and position from the saved placement.
    setFixedWidth(sizeHint().width());
}

CCrvDlg::~CCrvDlg() = default;

int CCrvDlg::exec() { return m_usable ? QDialog::exec() : QDialog::Rejected; }

void CCrvDlg::done(int r)
{
    // Every way of closing passes through done, so the selection and the placement are saved on
    // OK, Cancel and Close alike.
    m_panel.remember();
    savePlacement(this, QLatin1String(kCurvesPlacement));
    QDialog::done(r);
}

void CCrvDlg::runChanged()
{
    m_curves->clear();
    const QString dir = m_panel.runDir();
    if (dir.isEmpty())
        return;
    // A failed build shows its error and leaves the curve list empty.
    if (!m_curveList.build(dir)) {
        showPendingErrorBox();
        return;
    }
    // Curves the active Plotting already holds are written in red.
    const HeldCurveCheck held = activeDocumentCurves();
    std::vector<SCrvW> descriptors;
    // Only program-input mode reads the descriptors, which hold the mnemonic and name needed for
    // the type and pattern filter.
    if (m_mode == ProgramInputMode && !readCurveList(dir, &descriptors)) {
        showPendingErrorBox();
        return;
    }
    for (int i = 0; i < m_curveList.count(); ++i) {
        if (m_mode == ProgramInputMode) {
            const auto d = std::find_if(descriptors.begin(), descriptors.end(), [&](const SCrvW &c) { return c.name() == m_curveList.name(i); });
            // A curve whose name has no descriptor, or that does not fit the requested type and
            // pattern, is left out of the list.
            if (d == descriptors.end() || !curveFitsInput(d->mnemonic(), d->name(), m_input.type, m_input.pattern, m_refs.curveNames()))
                continue;
        }
        auto *item = new QListWidgetItem(m_curveList.name(i));
        // Stores the m_curveList index, not the row, for currentEntry; kHeldRole makes
        // HeldCurveDelegate draw the name in red.
        item->setData(Qt::UserRole, i);
        // An empty check marks nothing as held.
        item->setData(kHeldRole, held && held(m_panel.researchName(), m_panel.runFolder(), m_curveList.name(i)));
        m_curves->addItem(item);
    }
    selectRow(m_curves, 0);
}

void CCrvDlg::accept()
{
    // Ignored in browse mode, where nothing emits accepted anyway.
    if (m_mode != ProgramInputMode)
        return;
    const int i = currentEntry(m_curves);
    const QString dir = m_panel.runDir();
    if (i < 0 || dir.isEmpty())
        return;
    // The descriptors are read again at OK, so the chosen curve reflects the file at that moment;
    // a failed read or a vanished name ends the dialog with Cancel.
    std::vector<SCrvW> list;
    if (!readCurveList(dir, &list)) {
        showPendingErrorBox();
        reject();
        return;
    }
    const auto c = std::find_if(list.begin(), list.end(), [&](const SCrvW &d) { return d.name() == m_curveList.name(i); });
    if (c == list.end()) {
        reject();
        return;
    }
    m_chosen = *c;
    m_chosenRunDir = dir;
    QDialog::accept();
}

void CCrvDlg::curveInfo()
{
    const int i = currentEntry(m_curves);
    const QString dir = m_panel.runDir();
    if (i < 0 || dir.isEmpty())
        return;
    std::vector<SCrvW> list;
    if (!readCurveList(dir, &list)) {
        showPendingErrorBox();
        return;
    }
    // The list entry's position in the file: look the name up again.
    int at = -1;
    QStringList others;
    for (size_t k = 0; k < list.size(); ++k) {
        if (at < 0 && list[k].name() == m_curveList.name(i))
            at = int(k);
        else
            others << list[k].name();
    }
    if (at < 0)
        return;
    CInfoCrvDlg dlg(list[size_t(at)], others, m_refs, this);
    if (dlg.exec() != QDialog::Accepted)
        return;
    // Writes the edited descriptor back at the same file position; even after a failed write the
    // list is refreshed and the row kept.
    if (!updateCurveDescriptor(dir, at, dlg.curve()))
        showPendingErrorBox();
    const int row = m_curves->currentRow();
    runChanged();
    selectRow(m_curves, row);
}

void CCrvDlg::removeCurve()
{
    const int i = currentEntry(m_curves);
    const QString dir = m_panel.runDir();
    if (i < 0 || dir.isEmpty())
        return;
    const int row = m_curves->currentRow();
    // Same outcome handling as the Research and Run removals: only Cancelled skips the refresh.
    const OpResult r = db::removeCurve(dir, m_curveList.name(i));
    if (r == OpResult::Failed)
        showPendingErrorBox();
    if (r == OpResult::Cancelled)
        return;
    runChanged();
    selectRow(m_curves, row);
}

// ------------------------------------------------------------ CResDlg

CResDlg::CResDlg(Mode mode, const QString &wellDir, const QString &field, const QString &wellNumber, const QString &pad,
                 const ReferenceData &refs, const QString &preselect, const QString &note, QWidget *parent)
    : QDialog(parent), m_mode(mode), m_panel(this, wellDir, refs)
{
    setWindowTitle(mode == RunMode ? msg(DbUiMsg::SelectRunTitle) : msg(DbUiMsg::SelectResearchTitle));
    raiseFocusedLists(this);
    auto *top = new QHBoxLayout;
    // Builds a bold label for the field, well and pad values shown at the top.
    auto bold = [](const QString &s) {
        auto *l = new QLabel(s);
        QFont f = l->font();
        f.setBold(true);
        l->setFont(f);
        return l;
    };
    top->addWidget(new QLabel(msg(DbUiMsg::Field)));
    top->addWidget(bold(field));
    top->addSpacing(12);
    top->addWidget(new QLabel(msg(DbUiMsg::Well)));
    top->addWidget(bold(wellNumber));
    top->addSpacing(12);
    top->addWidget(new QLabel(msg(DbUiMsg::Pad)));
    top->addWidget(bold(pad));
    top->addStretch();
    auto *row = new QHBoxLayout;
    m_panel.addColumns(row);
    // An empty note falls back to the standard converted-runs text.
    auto *noteLabel = new QLabel(note.isEmpty() ? msg(DbUiMsg::ConvertedRunsNote) : note);
    noteLabel->setWordWrap(true);
    noteLabel->setFixedWidth(200);
    row->addWidget(noteLabel);
    auto *box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    connect(box, &QDialogButtonBox::accepted, this, &CResDlg::accept);
    connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // A double-click on a Run accepts in both modes; a double-click on a Research accepts only in
    // Research mode.
    connect(m_panel.runs(), &QListWidget::itemDoubleClicked, this, &CResDlg::accept);
    if (mode == ResearchMode)
        connect(m_panel.researches(), &QListWidget::itemDoubleClicked, this, &CResDlg::accept);
    auto *v = new QVBoxLayout(this);
    v->addLayout(top);
    v->addLayout(row, 1);
    v->addWidget(box);
    m_panel.researches()->setMinimumWidth(150);
    m_panel.runs()->setMinimumWidth(90);
    resize(560, 340);

    m_usable = m_panel.buildResearches();
    if (!m_usable)
        return;
    // With no Researches the Run list is disabled.
    m_panel.runs()->setEnabled(m_panel.resList.count() > 0);
    // Research mode preselects by prefix of `preselect` (row 0 when empty) and fills the Runs
    // explicitly; Run mode starts from the remembered Run.
    if (mode == ResearchMode) {
        selectByPrefix(m_panel.researches(), preselect);
        m_panel.researchChanged();
    } else {
        m_panel.selectRemembered();
    }
}

int CResDlg::exec() { return m_usable ? QDialog::exec() : QDialog::Rejected; }

void CResDlg::accept()
{
    // OK with no Research does nothing; Run mode also needs a Run, while Research mode accepts an
    // empty Run folder.
    if (m_panel.researchName().isEmpty())
        return;
    if (m_mode == RunMode && m_panel.runFolder().isEmpty())
        return;
    m_research = m_panel.researchName();
    m_runFolder = m_panel.runFolder();
    m_runDisplay = m_panel.runDisplay();
    QDialog::accept();
}

// Unlike CCrvDlg, no window placement is saved here.
void CResDlg::done(int r)
{
    m_panel.remember();
    QDialog::done(r);
}

} // namespace kvelt::db::ui
