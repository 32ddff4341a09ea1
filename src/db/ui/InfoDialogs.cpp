/*
 * Builds the three information dialogs over records copied in by value, plus the in-memory collar
 * and perforation lists. Each dialog fills its widgets from its copy in the constructor, and
 * accept() validates the input and writes it back into the copy. A caller reads the copy back
 * through curve(), info() or record() after exec(). The Research dialog keeps its two depth lists
 * in a DepthLists while it is open and refreshes both list widgets from it after every change. The
 * sorted lists are written into the record only when the dialog is accepted.
 */
#include "db/ui/InfoDialogs.h"
#include "db/ui/DbUiTexts.h"
#include "db/ui/DbUiCommon.h"
#include "db/DbNames.h"
#include "app/refs/ReferenceData.h"
#include "base/Bytes.h"
#include "base/Messages.h"
#include "base/Numbers.h"
#include "base/PendingError.h"
#include "base/UserInteraction.h"

#include <QComboBox>
#include <QDateTimeEdit>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace kvelt::db::ui {

namespace {

QLabel *valueLabel(const QString &text)
{
    // Values are shown in a framed label whose text the mouse can select but not change.
    auto *l = new QLabel(text);
    l->setTextInteractionFlags(Qt::TextSelectableByMouse);
    l->setFrameShape(QFrame::StyledPanel);
    return l;
}

QDialogButtonBox *okCancel(QDialog *d)
{
    auto *box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    QObject::connect(box, &QDialogButtonBox::accepted, d, &QDialog::accept);
    QObject::connect(box, &QDialogButtonBox::rejected, d, &QDialog::reject);
    return box;
}

// Depths are held in centimetres; for example 123456 cm is shown as "1234.56 " with the field
// padded to seven characters.
QString metres(std::int64_t cm) { return formatText(QStringLiteral("%7.2f "), {double(cm) / 100.0}); }

} // namespace

// ------------------------------------------------------------ curve

CInfoCrvDlg::CInfoCrvDlg(const SCrvW &curve, const QStringList &otherNames, const ReferenceData &refs, QWidget *parent)
    : QDialog(parent), m_curve(curve), m_others(otherNames), m_refs(refs)
{
    setWindowTitle(msg(DbUiMsg::CurveInformationTitle));
    m_name = new QLineEdit(curve.name());
    m_name->setMaxLength(kCurveNameMax);
    m_type = new QComboBox;
    const CurveNamesTable &t = refs.curveNames();
    m_type->addItems(t.choiceTexts());
    // An unknown mnemonic gets an extra first entry, so every table row sits one place lower in
    // the combo box; accept() undoes that shift.
    const int idx = t.indexOf(curve.mnemonic());
    if (idx >= 0) {
        m_type->setCurrentIndex(idx);
    } else {
        m_type->insertItem(0, curve.mnemonic() + QStringLiteral(" (") + unknownCurveText() + QLatin1Char(')'));
        m_type->setCurrentIndex(0);
    }
    auto *form = new QFormLayout;
    form->addRow(msg(DbUiMsg::CurveName), m_name);
    form->addRow(msg(DbUiMsg::CurveType), m_type);
    form->addRow(msg(DbUiMsg::Top), valueLabel(metres(curve.top())));
    form->addRow(msg(DbUiMsg::Bottom), valueLabel(metres(curve.bottom())));
    form->addRow(msg(DbUiMsg::Offset), valueLabel(metres(curve.offset())));
    form->addRow(msg(DbUiMsg::Step), valueLabel(QString::number(curve.step())));
    form->addRow(msg(DbUiMsg::Minimum), valueLabel(formatText(QStringLiteral("%9.3f "), {curve.minValue() / 10000.0})));
    form->addRow(msg(DbUiMsg::Maximum), valueLabel(formatText(QStringLiteral("%9.3f "), {curve.maxValue() / 10000.0})));
    auto *v = new QVBoxLayout(this);
    v->addLayout(form);
    v->addWidget(okCancel(this));
    setMinimumWidth(380);
}

void CInfoCrvDlg::accept()
{
    bool ok = false;
    // A name that fails the check, including one already used by another curve of the Run, leaves
    // the dialog open with the focus on the name so the user can correct it.
    const QString name = checkCurveName(m_name->text(), m_others, &ok);
    if (!ok) {
        showPendingErrorBox();
        m_name->setFocus();
        return;
    }
    m_curve.setName(name);
    const CurveNamesTable &t = m_refs.curveNames();
    // Recomputes whether the extra first entry was added in the constructor, to turn the combo
    // index back into a table row.
    const int offsetUnknown = t.indexOf(m_curve.mnemonic()) < 0 ? 1 : 0;
    // If the user keeps the extra entry, row is -1 and the curve keeps its old mnemonic.
    const int row = m_type->currentIndex() - offsetUnknown;
    if (row >= 0 && row < t.count())
        m_curve.setMnemonic(t.entry(row).mnemonic);
    QDialog::accept();
}

// ------------------------------------------------------------ Run

CInfoLogDlg::CInfoLogDlg(const SRunInfoW &info, const std::vector<QByteArray> &modules, const QDateTime &researchStart,
                         const ReferenceData &refs, QWidget *parent)
    : QDialog(parent), m_info(info), m_refs(refs)
{
    setWindowTitle(msg(DbUiMsg::RunInformationTitle));
    const research::SInfoLog h = info.runHeader();
    m_conditions = new QComboBox;
    m_conditions->addItems(refs.conditionNames());
    // A stored condition outside the list is shown as an extra first entry; conditionChanged() and
    // accept() detect it by the count mismatch and subtract one.
    if (h.conditions() >= 0 && h.conditions() < m_conditions->count())
        m_conditions->setCurrentIndex(h.conditions());
    else {
        m_conditions->insertItem(0, refs.conditionName(h.conditions()));
        m_conditions->setCurrentIndex(0);
    }
    m_description = new QLabel;
    m_description->setWordWrap(true);
    m_start = new QDateTimeEdit;
    // The editor shows minutes at most; accept() therefore carries the stored seconds and
    // milliseconds over unchanged.
    m_start->setDisplayFormat(QStringLiteral("yyyy'.'MM'.'dd' 'HH':'mm"));
    m_start->setDateTimeRange(QDateTime(QDate(1971, 1, 1), QTime(0, 0)), QDateTime(QDate(2040, 1, 1), QTime(0, 0)));
    m_start->setDateTime(h.startTime().toDateTime());
    m_relative = valueLabel(runName(h.startOffset()));
    m_number = new QSpinBox;
    m_number->setRange(1, 999);
    // Clamping keeps a stored run number outside 1..999 from being rejected by the spin box range.
    m_number->setValue(std::clamp(h.runNumber(), 1, 999));

    // A negative offset is treated as zero both for the clock time and for the relative time
    // shown.
    const std::int64_t offset = std::max(h.startOffset(), 0);
    // An invalid Research start gives an invalid result, and the time-of-day row is then left
    // empty.
    const QDateTime absolute = researchStart.addSecs(offset);
    auto *form = new QFormLayout;
    form->addRow(msg(DbUiMsg::Conditions), m_conditions);
    form->addRow(QString(), m_description);
    auto *time = new QHBoxLayout;
    time->addWidget(m_start);
    time->addWidget(m_relative);
    form->addRow(msg(DbUiMsg::StartTime), time);
    form->addRow(msg(DbUiMsg::RunNumber), m_number);
    form->addRow(msg(DbUiMsg::Top), valueLabel(formatText(QStringLiteral("%7.2f"), {info.top() / 100.0})));
    form->addRow(msg(DbUiMsg::Bottom), valueLabel(formatText(QStringLiteral("%7.2f"), {info.bottom() / 100.0})));
    form->addRow(msg(DbUiMsg::AverageVelocity), valueLabel(QString::number(info.velocity())));
    form->addRow(msg(DbUiMsg::TimeOfDay), valueLabel(absolute.isValid() ? absolute.toString(QStringLiteral("HH:mm:ss ")) : QString()));
    form->addRow(msg(DbUiMsg::RelativeTime), valueLabel(runName(offset)));
    form->addRow(msg(DbUiMsg::Duration), valueLabel(runName(std::max<std::int64_t>(0, info.durationSeconds()))));
    form->addRow(msg(DbUiMsg::Tool), valueLabel(info.toolName()));
    auto *mods = new QPlainTextEdit;
    mods->setReadOnly(true);
    QStringList lines;
    // Each module record is decoded and shown as one line: factory number, a tab, then the module
    // name.
    for (const QByteArray &m : modules) {
        const research::SDesModSW e(m);
        lines << e.factoryNumber() + QLatin1Char('\t') + e.module().name();
    }
    mods->setPlainText(lines.join(QLatin1Char('\n')));
    mods->setMaximumHeight(110);
    form->addRow(msg(DbUiMsg::Modules), mods);
    auto *v = new QVBoxLayout(this);
    v->addLayout(form);
    v->addWidget(okCancel(this));
    connect(m_conditions, &QComboBox::currentIndexChanged, this, &CInfoLogDlg::conditionChanged);
    // The handler is called once here so that the description and the enabled state of the
    // start-time widgets match the initial selection.
    conditionChanged();
    setMinimumWidth(440);
}

void CInfoLogDlg::conditionChanged()
{
    // Turns the combo index into a condition index, allowing for an extra unknown entry at the
    // top; that entry gives -1.
    const int pair = m_conditions->count() == m_refs.conditionNames().size() ? m_conditions->currentIndex() : m_conditions->currentIndex() - 1;
    // The conditions table is read in pairs, so condition `pair` needs entry 2*pair+1 to exist.
    const bool known = pair >= 0 && 2 * pair + 1 < m_refs.conditions().count();
    const QString d = known ? m_refs.conditionDescription(pair) : QString();
    m_description->setText(d);
    // The start time can be edited only for a condition that has a description; accept() tests
    // that enabled state.
    m_start->setEnabled(!d.isEmpty());
    m_relative->setEnabled(!d.isEmpty());
}

void CInfoLogDlg::accept()
{
    research::SInfoLog h = m_info.runHeader();
    const int pair = m_conditions->count() == m_refs.conditionNames().size() ? m_conditions->currentIndex() : m_conditions->currentIndex() - 1;
    // With the unknown entry selected, pair is -1 and the stored condition stays as it was.
    if (pair >= 0)
        h.setConditions(pair);
    h.setRunNumber(m_number->value());
    if (m_start->isEnabled()) {
        research::SystemTime t = research::SystemTime::fromDateTime(m_start->dateTime());
        const research::SystemTime old = h.startTime();
        // Only the date, hours and minutes come from the editor; for example 10:15:42.500 edited
        // to 10:20 becomes 10:20:42.500.
        t.second = old.second;
        t.milliseconds = old.milliseconds;
        h.setStartTime(t);
    }
    m_info.setRunHeader(h);
    QDialog::accept();
}

// ------------------------------------------------------------ depth lists

std::uint32_t DepthLists::toCm(double m) { return std::uint32_t(saturateCast<std::int64_t>(m * 10 + 0.5) * 10); }

int DepthLists::insertCollar(std::uint32_t cm)
{
    // A full list refuses the value with -1 and is left unchanged.
    if (collars.size() >= kCollars)
        return -1;
    // upper_bound puts a new value after any equal ones, so duplicates are kept. For example,
    // inserting 1500 into {1000, 2000} returns position 1.
    auto it = std::upper_bound(collars.begin(), collars.end(), cm);
    const auto at = it - collars.begin();
    collars.insert(it, cm);
    return int(at);
}

int DepthLists::insertInterval(std::uint32_t top, std::uint32_t bottom)
{
    if (intervals.size() >= kIntervals)
        return -1;
    // Intervals are ordered by their top only; the bottom takes no part in the ordering.
    auto it = std::upper_bound(intervals.begin(), intervals.end(), top, [](std::uint32_t t, const auto &p) { return t < p.first; });
    const auto at = it - intervals.begin();
    intervals.insert(it, std::make_pair(top, bottom));
    return int(at);
}

int DepthLists::removeCollar(int row)
{
    if (row < 0 || size_t(row) >= collars.size())
        return -1;
    collars.erase(collars.begin() + row);
    // The row to select next is the same row, or the new last row when the removed entry was last.
    // For example, removing row 2 of three entries returns 1.
    return collars.empty() ? -1 : std::min(row, int(collars.size()) - 1);
}

int DepthLists::removeInterval(int row)
{
    if (row < 0 || size_t(row) >= intervals.size())
        return -1;
    intervals.erase(intervals.begin() + row);
    return intervals.empty() ? -1 : std::min(row, int(intervals.size()) - 1);
}

// Centimetres are shown as metres with one decimal; for example 1230 gives "  12.3".
QString DepthLists::collarText(std::uint32_t cm) { return formatText(QStringLiteral("%6.1f"), {cm / 100.0}); }
QString DepthLists::intervalText(std::uint32_t top, std::uint32_t bottom)
{
    return formatText(QStringLiteral("%6.1f  %6.1f"), {top / 100.0, bottom / 100.0});
}

// ------------------------------------------------------------ Research

CInfoResDlg::CInfoResDlg(const research::ResearchInfo &record, const QString &researchName, const ReferenceData &refs, QWidget *parent)
    : QDialog(parent), m_record(record)
{
    setWindowTitle(msg(DbUiMsg::ResearchInformationTitle) + QStringLiteral(" - ") + researchName);
    // Shares the raised-frame focus cue with the other database dialogs.
    raiseFocusedLists(this);
    m_lists.collars = record.startingCollars();
    m_lists.intervals = record.perforations();

    // Builds a reference-list combo box. A stored text missing from the list is added at the top
    // and selected so it survives an OK. An empty stored text leaves the combo box with no current
    // item.
    auto combo = [](const QStringList &items, const QString &current) {
        auto *c = new QComboBox;
        c->addItems(items);
        int i = int(items.indexOf(current));
        if (i < 0 && !current.isEmpty()) {
            c->insertItem(0, current);
            i = 0;
        }
        c->setCurrentIndex(i);
        return c;
    };
    // Each text field is read at a fixed offset and length of the record; accept() writes it back
    // with the same pair.
    m_wellType = combo(refs.wellTypes().items(), record.text(8328, 32));
    m_researchType = combo(refs.loggingTypes().items(), record.text(8392, 64));
    m_customer = combo(refs.customers().items(), record.text(8648, 36));
    m_operative = combo(refs.operatives().items(), record.text(8720, 36));

    auto *top = new QFormLayout;
    top->addRow(msg(DbUiMsg::Field), valueLabel(record.field()));
    top->addRow(msg(DbUiMsg::Well), valueLabel(record.well()));
    top->addRow(msg(DbUiMsg::WellPad), valueLabel(record.pad()));
    top->addRow(msg(DbUiMsg::WellType), m_wellType);
    top->addRow(msg(DbUiMsg::ResearchType), m_researchType);
    top->addRow(msg(DbUiMsg::Customer), m_customer);
    top->addRow(msg(DbUiMsg::Operative), m_operative);

    // offset, scale, range (lo > hi: free), signed, label
    const struct {
        int offset;
        double scale, lo, hi;
        bool isSigned;
        int label;
    } numberFields[] = {
        {132, 1, 0, 300, false, 16694},   {136, 100, 0, 9999.9, false, 16695}, {140, 1, 0, 150, false, 16696},
        {144, 100, 0, 9999.9, false, 16697}, {152, 100, 0, 9999.9, false, 16698}, {148, 100, 0, 9999.9, false, 16699},
        {156, 100, 0, 10, false, 16704},  {8796, 100, 1, 0, false, 16705},    {8800, 100, 1, 0, false, 16706},
        {8804, 100, 1, 0, false, 16707},  {8808, 100, 1, 0, false, 16708},    {8792, 100, 1, 0, true, 16709},
    };
    auto *numbers = new QFormLayout;
    // A scale of 1 shows the raw word as an integer. Other scales show word / scale with two
    // decimals; a signed field reads the word as int32 first.
    for (const auto &s : numberFields) {
        const std::uint32_t w = record.word(s.offset);
        const double shown = (s.isSigned ? double(std::int32_t(w)) : double(w)) / s.scale;
        auto *e = new QLineEdit(s.scale == 1 ? QString::number(w) : formatFixed(shown, 2));
        // Keeps offset, scale, range and label beside each edit so accept() can validate and store
        // the field without the table.
        m_numbers.push_back({e, s.offset, s.scale, s.lo, s.hi, s.isSigned, s.label});
        numbers->addRow(msg(s.label), e);
    }

    m_collarList = new QListWidget;
    m_intervalList = new QListWidget;
    // Builds one framed list with Add, Remove and Info buttons beside it. Double-click and Space
    // edit, Delete removes and Insert adds; Enter keeps its usual dialog meaning.
    auto listBox = [this](int title, QListWidget *list, auto add, auto edit, auto remove) {
        auto *g = new QGroupBox(msg(title));
        auto *h = new QHBoxLayout(g);
        h->addWidget(list);
        auto *col = new QVBoxLayout;
        auto *a = iconButton(ButtonKind::Add, this);
        auto *r = iconButton(ButtonKind::Remove, this);
        auto *i = iconButton(ButtonKind::Info, this);
        col->addWidget(a);
        col->addWidget(r);
        col->addWidget(i);
        col->addStretch();
        h->addLayout(col);
        connect(a, &QPushButton::clicked, this, add);
        connect(i, &QPushButton::clicked, this, edit);
        connect(r, &QPushButton::clicked, this, remove);
        connect(list, &QListWidget::itemDoubleClicked, this, edit);
        installListKeys(list, {edit, remove, add, {}});
        return g;
    };
    auto *collars = listBox(DbUiMsg::StartingCollars, m_collarList, [this] { addCollar(); }, [this] { editCollar(); }, [this] { removeCollar(); });
    auto *intervals = listBox(DbUiMsg::PerforationSpacings, m_intervalList, [this] { addInterval(); }, [this] { editInterval(); }, [this] { removeInterval(); });
    m_collarList->setMaximumHeight(110);
    m_intervalList->setMaximumHeight(170);
    // Must come after both list widgets exist, since it reads and refills them.
    fillLists();

    auto *print = new QPushButton(msg(DbUiMsg::Print));
    print->setEnabled(false); // printing of the Research information comes with the Research documents
    auto *take = new QPushButton(msg(DbUiMsg::TakeFromResearch));
    take->setEnabled(false);

    auto *grid = new QGridLayout;
    grid->addLayout(top, 0, 0, 1, 2);
    grid->addLayout(numbers, 1, 0);
    auto *right = new QVBoxLayout;
    right->addWidget(collars);
    right->addWidget(intervals);
    grid->addLayout(right, 1, 1);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(print);
    bottom->addWidget(take);
    bottom->addStretch();
    bottom->addWidget(okCancel(this));
    auto *v = new QVBoxLayout(this);
    v->addLayout(grid);
    v->addLayout(bottom);
}

void CInfoResDlg::fillLists()
{
    // The current rows are taken before clear() and restored afterwards; selectRow falls back to
    // the last line when the list has become shorter.
    const int c = m_collarList->currentRow(), i = m_intervalList->currentRow();
    m_collarList->clear();
    for (std::uint32_t cm : m_lists.collars)
        m_collarList->addItem(DepthLists::collarText(cm));
    m_intervalList->clear();
    for (const auto &p : m_lists.intervals)
        m_intervalList->addItem(DepthLists::intervalText(p.first, p.second));
    selectRow(m_collarList, c);
    selectRow(m_intervalList, i);
}

namespace {

// A small dialog with one or two metre values (0..9999.99).
class ValueDlg : public QDialog {
public:
    ValueDlg(const QString &title, const QStringList &labels, const std::vector<double> &values, QWidget *parent) : QDialog(parent)
    {
        setWindowTitle(title);
        auto *form = new QFormLayout;
        for (int i = 0; i < labels.size(); ++i) {
            // A zero or missing value leaves the edit empty, so a new entry starts blank rather
            // than as "0.0".
            auto *e = new QLineEdit(values.size() > size_t(i) && values[size_t(i)] > 0 ? formatFixed(values[size_t(i)], 1) : QString());
            m_edits.push_back(e);
            form->addRow(labels[i], e);
        }
        auto *v = new QVBoxLayout(this);
        v->addLayout(form);
        v->addWidget(okCancel(this));
    }
    std::vector<double> values;
    std::function<bool(const std::vector<double> &)> check;
    void accept() override
    {
        // The values are cleared at each attempt, so a refused entry leaves none behind.
        values.clear();
        for (QLineEdit *e : m_edits) {
            const auto d = parseDouble(e->text());
            // Each value must parse and lie within 0..9999.99; the first bad edit gets the focus
            // and the dialog stays open.
            if (!d || *d < 0 || *d > 9999.99) {
                showError(msgf(DbUiMsg::EnterNumberFromTo, {QStringLiteral("0"), QStringLiteral("9999.99")}));
                e->setFocus();
                return;
            }
            values.push_back(*d);
        }
        // The caller's extra rule runs only after every value has parsed; if it refuses, the focus
        // goes to the first edit.
        if (check && !check(values)) {
            m_edits.front()->setFocus();
            return;
        }
        QDialog::accept();
    }

private:
    std::vector<QLineEdit *> m_edits;
};

} // namespace

bool CInfoResDlg::askCollar(double *m)
{
    // The title depends on the interface language, while the field caption always comes from the
    // message table.
    ValueDlg d(englishInterface() ? msg(DbUiMsg::ValueM) : QStringLiteral("Значение"), {msg(DbUiMsg::ValueM)}, {*m}, this);
    d.check = [](const std::vector<double> &v) {
        // Values below 0.05 m round to 0 cm in toCm, and a zero entry would end the stored list,
        // so they are refused as zero.
        if (v[0] < 0.05) {
            showError(msg(DbUiMsg::ValueZero));
            return false;
        }
        return true;
    };
    if (d.exec() != QDialog::Accepted)
        return false;
    *m = d.values[0];
    return true;
}

bool CInfoResDlg::askInterval(double *top, double *bottom)
{
    ValueDlg d(msg(DbUiMsg::Interval), {msg(DbUiMsg::UpperBound), msg(DbUiMsg::LowerBound)}, {*top, *bottom}, this);
    d.check = [](const std::vector<double> &v) {
        // The top must lie strictly above the bottom; this check is made before the zero check, so
        // equal values report the order error.
        if (v[0] >= v[1]) {
            showError(msg(DbUiMsg::UpperNotBelowLower));
            return false;
        }
        if (v[0] < 0.05) {
            showError(msg(DbUiMsg::ValueZero));
            return false;
        }
        return true;
    };
    if (d.exec() != QDialog::Accepted)
        return false;
    *top = d.values[0];
    *bottom = d.values[1];
    return true;
}

void CInfoResDlg::addCollar()
{
    // A full list ends the action before the question dialog is shown.
    if (m_lists.collars.size() >= DepthLists::kCollars)
        return;
    double m = 0;
    if (!askCollar(&m))
        return;
    // The insert cannot fail here, since fullness was checked above; the returned row becomes the
    // selection.
    const int row = m_lists.insertCollar(DepthLists::toCm(m));
    fillLists();
    selectRow(m_collarList, row);
}

void CInfoResDlg::editCollar()
{
    const int row = m_collarList->currentRow();
    if (row < 0)
        return;
    // Converts the stored centimetres back to metres as the starting value of the question.
    double m = m_lists.collars[size_t(row)] / 100.0;
    if (!askCollar(&m))
        return;
    // The entry is removed and then inserted again, so a changed depth moves to its sorted place;
    // the freed slot makes sure the insert succeeds.
    m_lists.removeCollar(row);
    const int at = m_lists.insertCollar(DepthLists::toCm(m));
    fillLists();
    selectRow(m_collarList, at);
}

void CInfoResDlg::removeCollar()
{
    // With no current row, removeCollar gets -1, nothing is removed, and -1 comes back.
    const int at = m_lists.removeCollar(m_collarList->currentRow());
    fillLists();
    selectRow(m_collarList, at);
}

void CInfoResDlg::addInterval()
{
    // As with collars, a full list returns before asking.
    if (m_lists.intervals.size() >= DepthLists::kIntervals)
        return;
    double t = 0, b = 0;
    if (!askInterval(&t, &b))
        return;
    const int row = m_lists.insertInterval(DepthLists::toCm(t), DepthLists::toCm(b));
    fillLists();
    selectRow(m_intervalList, row);
}

void CInfoResDlg::editInterval()
{
    const int row = m_intervalList->currentRow();
    if (row < 0)
        return;
    double t = m_lists.intervals[size_t(row)].first / 100.0, b = m_lists.intervals[size_t(row)].second / 100.0;
    if (!askInterval(&t, &b))
        return;
    // Remove and insert again so that a changed top moves the interval to its sorted place.
    m_lists.removeInterval(row);
    const int at = m_lists.insertInterval(DepthLists::toCm(t), DepthLists::toCm(b));
    fillLists();
    selectRow(m_intervalList, at);
}

void CInfoResDlg::removeInterval()
{
    // No selection passes -1, which removes nothing.
    const int at = m_lists.removeInterval(m_intervalList->currentRow());
    fillLists();
    selectRow(m_intervalList, at);
}

void CInfoResDlg::accept()
{
    // Works on a copy so that a refused field leaves m_record untouched and the dialog open.
    research::ResearchInfo r = m_record;
    for (const NumberField &n : m_numbers) {
        // An empty edit counts as 0, which the range check still applies to.
        const auto d = parseDouble(n.edit->text().trimmed().isEmpty() ? QStringLiteral("0") : n.edit->text());
        const bool ranged = n.lo <= n.hi;
        // A text that does not parse names the field. A number outside the range states the
        // bounds. A field with lo > hi skips the range check.
        if (!d || (ranged && (*d < n.lo || *d > n.hi))) {
            if (d)
                showError(msgf(DbUiMsg::EnterNumberFromTo, {formatShortest(n.lo), formatShortest(n.hi)}));
            else
                showError(msgf(DbUiMsg::EnterNumber, {msg(n.labelId)}));
            n.edit->setFocus();
            n.edit->selectAll();
            return;
        }
        // Stores the shown value times scale, rounded and saturated to the word's type; for
        // example 12.34 with scale 100 stores 1234.
        const double stored = *d * n.scale;
        r.setWord(n.offset, n.isSigned ? std::uint32_t(roundSaturate<std::int32_t>(stored)) : roundSaturate<std::uint32_t>(stored));
    }
    r.setText(8328, 32, m_wellType->currentText());
    r.setText(8392, 64, m_researchType->currentText());
    r.setText(8648, 36, m_customer->currentText());
    r.setText(8720, 36, m_operative->currentText());
    // Clears the whole list area first, so entries removed in the dialog leave zeros, and a zero
    // ends each list. Ten 8-byte intervals from 32 reach 112, and five 4-byte collars from 112
    // reach 132.
    r.zero(32, 100);
    for (size_t i = 0; i < m_lists.intervals.size(); ++i) {
        r.setWord(32 + int(i) * 8, m_lists.intervals[i].first);
        r.setWord(36 + int(i) * 8, m_lists.intervals[i].second);
    }
    for (size_t i = 0; i < m_lists.collars.size(); ++i)
        r.setWord(112 + int(i) * 4, m_lists.collars[i]);
    m_record = r;
    QDialog::accept();
}

} // namespace kvelt::db::ui
