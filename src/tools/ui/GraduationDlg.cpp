/*
 * Lets the user edit the reference points of each measurable reading, with all data kept in the
 * GradSession and the widgets refilled from it after every change. Choosing a module runs
 * moduleChanged, which loads the module on first use and fills the reading list. Choosing a
 * reading runs readingChanged and then refreshPoints, which rebuilds the point table, the method
 * box, the buttons, the status line and the graph. Each editing command clears the pending error,
 * calls the session, refreshes with the row index the session returns and then reports any new
 * error. m_filling stops the signal handlers from acting while the widgets are being refilled.
 * RefPointDlg collects one point and ModuleNumberDlg collects a factory number.
 */
#include "tools/ui/GraduationDlg.h"

#include "app/AppContext.h"
#include "app/Commands.h"
#include "base/Messages.h"
#include "base/Numbers.h"
#include "base/Paths.h"
#include "base/PendingError.h"
#include "base/UserInteraction.h"
#include "tools/GradCertificate.h"
#include "tools/ToolTexts.h"
#include "tools/ui/ToolDescriptionDlg.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <charconv>
#include <cmath>

namespace kvelt::tools {

namespace {

// Doubles use the shared shortest formatting, while floats get their own overload below.
QString number(double v) { return formatShortest(v); }

// A point coordinate as stored (single precision), in its shortest form.
QString number(float v)
{
    char buf[32];
    // std::to_chars without a format writes the shortest text that reads back to the same float.
    // Converting to double first would print 0.1f as 0.100000001….
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    return QString::fromLatin1(buf, int(r.ptr - buf));
}

QPushButton *button(int text)
{
    auto *b = new QPushButton(msg(text));
    // If auto-default were on, Enter would press whichever of these buttons has focus.
    b->setAutoDefault(false);
    return b;
}

} // namespace

// ---------------------------------------------------------------- point dialog

RefPointDlg::RefPointDlg(const QString &reading, const QString &additional, const GradPoint &old, bool isNew, QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(msg(ToolMsg::PointDialogTitle));
    auto *grid = new QGridLayout;
    grid->addWidget(new QLabel(msg(ToolMsg::Standard)), 0, 1);
    grid->addWidget(new QLabel(msg(ToolMsg::NewCode)), 0, 2);
    grid->addWidget(new QLabel(msg(ToolMsg::OldCode)), 0, 3);
    // Builds one row: editable standard and new code, prefilled from the old point unless it is
    // new, and the old code shown read-only.
    auto row = [&](int r, const QString &name, float s, float code, QLineEdit **se, QLineEdit **ce) {
        grid->addWidget(new QLabel(name), r, 0);
        *se = new QLineEdit(isNew ? QString() : number(s));
        *ce = new QLineEdit(isNew ? QString() : number(code));
        grid->addWidget(*se, r, 1);
        grid->addWidget(*ce, r, 2);
        auto *oldCode = new QLineEdit(isNew ? QString() : number(code));
        oldCode->setReadOnly(true);
        oldCode->setEnabled(false);
        grid->addWidget(oldCode, r, 3);
    };
    row(1, reading, old.s, old.x, &m_s, &m_x);
    // Without an additional reading, m_t and m_y stay null, and point() then counts them as 0.
    if (!additional.isEmpty())
        row(2, additional, old.t, old.y, &m_t, &m_y);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto *v = new QVBoxLayout(this);
    v->addLayout(grid);
    v->addWidget(buttons);
}

std::optional<GradPoint> RefPointDlg::point() const
{
    // A field that does not exist gives 0. A field whose text does not parse gives no value, which
    // makes the whole point empty.
    auto value = [](const QLineEdit *e) { return e ? parseDouble(e->text()) : std::optional<double>(0.0); };
    const auto s = value(m_s), x = value(m_x), t = value(m_t), y = value(m_y);
    if (!s || !x || !t || !y)
        return std::nullopt;
    return GradPoint{float(*s), float(*t), float(*x), float(*y)};
}

void RefPointDlg::accept()
{
    // Because the point is checked here, any accepted dialog yields a point, and the callers
    // dereference it without a check.
    if (!point())
        return; // a field that is not a number keeps the dialog open
    QDialog::accept();
}

// ---------------------------------------------------------------- module dialog

ModuleNumberDlg::ModuleNumberDlg(const QString &module, const QStringList &numbers, const QString &current, QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(msg(ToolMsg::ModuleDialogTitle) + module);
    m_select = new QRadioButton(msg(ToolMsg::FactoryNumberSelect));
    m_new = new QRadioButton(msg(ToolMsg::NewModuleNumber));
    m_existing = new QComboBox;
    m_existing->addItems(numbers);
    // indexOf returns -1 for a current number that is not in the list, so the clamp falls back to
    // the first entry.
    m_existing->setCurrentIndex(std::max(0, int(numbers.indexOf(current))));
    m_number = new QSpinBox;
    m_number->setRange(0, 999);
    m_index = new QComboBox;
    for (char16_t c = u'a'; c <= u'z'; ++c)
        m_index->addItem(QString(QChar(c)));
    auto *grid = new QGridLayout;
    grid->addWidget(m_select, 0, 0, 1, 2);
    grid->addWidget(m_existing, 1, 1);
    grid->addWidget(m_new, 2, 0, 1, 2);
    grid->addWidget(new QLabel(msg(ToolMsg::Number)), 3, 0);
    grid->addWidget(m_number, 3, 1);
    grid->addWidget(new QLabel(msg(ToolMsg::Index)), 4, 0);
    grid->addWidget(m_index, 4, 1);
    grid->setColumnMinimumWidth(0, 24);
    // Only the controls of the chosen option are enabled.
    auto sync = [this] {
        m_existing->setEnabled(m_select->isChecked());
        m_number->setEnabled(m_new->isChecked());
        m_index->setEnabled(m_new->isChecked());
    };
    connect(m_select, &QRadioButton::toggled, this, sync);
    (numbers.isEmpty() ? m_new : m_select)->setChecked(true);
    m_select->setEnabled(!numbers.isEmpty());
    sync();
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto *v = new QVBoxLayout(this);
    v->addLayout(grid);
    v->addWidget(buttons);
}

bool ModuleNumberDlg::newModule() const { return m_new->isChecked(); }

QString ModuleNumberDlg::number() const
{
    if (!newModule())
        return m_existing->currentText();
    // Builds the number from the spin box value (0 to 999) and the first character of the chosen
    // letter (a to z).
    return factoryNumberText(m_number->value(), m_index->currentText().at(0));
}

// ---------------------------------------------------------------- the dialog

GraduationDlg::GraduationDlg(GradSession session, QWidget *parent) : QDialog(parent), m_session(std::move(session))
{
    setWindowTitle(msg(ToolMsg::GradDialogTitle));
    buildUi();
    for (int m = 0; m < m_session.moduleCount(); ++m)
        m_modules->addItem(m_session.moduleTitle(m));
    // setCurrentRow(0) emits currentRowChanged, which runs moduleChanged. With no modules, no
    // signal fires, so it is called directly to set up the empty state.
    if (m_session.moduleCount() > 0)
        m_modules->setCurrentRow(0);
    else
        moduleChanged();
}

void GraduationDlg::buildUi()
{
    m_modules = new QListWidget;
    m_readings = new QListWidget;
    // The column count set here is replaced by refreshPoints, which uses 2 or 4 columns depending
    // on the reading.
    m_points = new QTableWidget(0, 4);
    m_points->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_points->setSelectionMode(QAbstractItemView::SingleSelection);
    // Cells cannot be edited in place; points change only through RefPointDlg.
    m_points->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_points->verticalHeader()->setDefaultSectionSize(m_points->fontMetrics().height() + 6);
    m_points->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    m_method = new QComboBox;
    for (int i = 0; i < kGradMethodCount; ++i)
        m_method->addItem(gradMethodName(i));
    m_add = button(ToolMsg::Add);
    m_edit = button(ToolMsg::Edit);
    m_delete = button(ToolMsg::Delete);
    m_up = button(ToolMsg::Up);
    m_down = button(ToolMsg::Down);
    m_save = button(ToolMsg::Save);
    m_close = button(ToolMsg::Close);
    m_certificate = button(ToolMsg::Certificate);
    m_factory = button(ToolMsg::FactoryNumberButton);
    m_graph = new GradGraph;
    m_status = new QLabel;
    m_status->setStyleSheet(QStringLiteral("color: #a00000"));

    auto *left = new QVBoxLayout;
    left->addWidget(new QLabel(msg(ToolMsg::GradModules)));
    left->addWidget(m_modules, 1);
    left->addWidget(m_factory);
    left->addWidget(new QLabel(msg(ToolMsg::GradReadings)));
    left->addWidget(m_readings, 1);

    auto *pointButtons = new QVBoxLayout;
    for (QPushButton *b : {m_add, m_edit, m_delete, m_up, m_down})
        pointButtons->addWidget(b);
    pointButtons->addStretch();
    auto *pointsRow = new QHBoxLayout;
    pointsRow->addWidget(m_points, 1);
    pointsRow->addLayout(pointButtons);
    auto *methodRow = new QHBoxLayout;
    methodRow->addWidget(new QLabel(msg(ToolMsg::GradInterpolation)));
    methodRow->addWidget(m_method, 1);
    auto *right = new QVBoxLayout;
    right->addWidget(new QLabel(msg(ToolMsg::GradPoints)));
    right->addLayout(pointsRow, 2);
    right->addLayout(methodRow);
    right->addWidget(m_graph, 3);
    right->addWidget(m_status);

    auto *body = new QHBoxLayout;
    body->addLayout(left, 2);
    body->addLayout(right, 5);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(m_certificate);
    bottom->addStretch();
    bottom->addWidget(m_save);
    bottom->addWidget(m_close);
    auto *v = new QVBoxLayout(this);
    v->addLayout(body, 1);
    v->addLayout(bottom);
    resize(900, 620);

    connect(m_modules, &QListWidget::currentRowChanged, this, [this] { moduleChanged(); });
    connect(m_readings, &QListWidget::currentRowChanged, this, [this] { readingChanged(); });
    // A selection change only redraws the graph to mark the selected point. It is skipped while
    // m_filling is set because refreshPoints updates the graph itself at its end.
    connect(m_points, &QTableWidget::itemSelectionChanged, this, [this] {
        if (!m_filling && module() >= 0 && reading() >= 0)
            m_graph->setBlock(m_session.block(module(), reading()), m_session.twoCode(module(), reading()), point());
    });
    connect(m_points, &QTableWidget::cellDoubleClicked, this, [this] { editPoint(); });
    connect(m_method, &QComboBox::currentIndexChanged, this, [this](int i) { methodChanged(i); });
    connect(m_add, &QPushButton::clicked, this, [this] { addPoint(); });
    connect(m_edit, &QPushButton::clicked, this, [this] { editPoint(); });
    connect(m_delete, &QPushButton::clicked, this, [this] { deletePoint(); });
    connect(m_up, &QPushButton::clicked, this, [this] { movePoint(-1); });
    connect(m_down, &QPushButton::clicked, this, [this] { movePoint(1); });
    connect(m_save, &QPushButton::clicked, this, [this] { save(); });
    connect(m_close, &QPushButton::clicked, this, &GraduationDlg::reject);
    connect(m_factory, &QPushButton::clicked, this, [this] { chooseFactoryNumber(); });
    connect(m_certificate, &QPushButton::clicked, this, [this] {
        // The certificate is written into the temporary folder. A failure shows the pending error.
        if (module() >= 0 && !showGradCertificate(m_session, module(), tempDir()))
            showPendingErrorBox();
    });
}

QString GraduationDlg::mnemonic(int m, int p) const
{
    // Any index out of range gives an empty string. This covers an additional index of 0, which
    // the callers turn into -1.
    return p >= 0 && p < m_session.readingCount(m) ? m_session.module(m).readings[size_t(p)].mnemonic() : QString();
}

int GraduationDlg::module() const { return m_modules->currentRow(); }
// Without a module there is no reading, whatever row the reading list reports.
int GraduationDlg::reading() const { return module() >= 0 ? m_readings->currentRow() : -1; }
int GraduationDlg::point() const
{
    const QList<QTableWidgetSelectionRange> r = m_points->selectedRanges();
    // The table allows a single selection only, so the top row of the first range is the selected
    // point.
    return r.isEmpty() ? -1 : r.first().topRow();
}

void GraduationDlg::moduleChanged()
{
    const int m = module();
    // Clearing the list emits currentRowChanged. m_filling turns the resulting readingChanged into
    // a no-op, so the table is not rebuilt for a reading that is going away.
    m_filling = true;
    m_readings->clear();
    m_filling = false;
    m_factory->setEnabled(m >= 0);
    m_certificate->setEnabled(m >= 0);
    if (m < 0) {
        readingChanged();
        return;
    }
    // Modules are loaded on first selection. A load failure is reported, and the lists are then
    // filled from whatever the session holds.
    if (!m_session.loaded(m) && !m_session.load(m))
        showPendingErrorBox();
    m_modules->item(m)->setText(m_session.moduleTitle(m));
    m_filling = true;
    for (int p = 0; p < m_session.readingCount(m); ++p) {
        QString text = mnemonic(m, p);
        // A reading with an additional reading is listed as its mnemonic followed by "(+ second
        // mnemonic)".
        if (const QString second = mnemonic(m, m_session.additional(m, p) - 1); !second.isEmpty())
            text += QStringLiteral("  (+ ") + second + QLatin1Char(')');
        m_readings->addItem(text);
    }
    m_filling = false;
    // As in the constructor, setting row 0 fires readingChanged through the signal. An empty list
    // needs a direct call to clear the table and graph.
    if (m_readings->count() > 0)
        m_readings->setCurrentRow(0);
    else
        readingChanged();
}

void GraduationDlg::readingChanged()
{
    if (m_filling)
        return;
    refreshPoints(0);
}

void GraduationDlg::refreshPoints(int select)
{
    const int m = module(), p = reading();
    const bool have = m >= 0 && p >= 0;
    const bool two = have && m_session.twoCode(m, p);
    // Held while setting the table selection and the method index, so neither itemSelectionChanged
    // nor methodChanged acts on these programmatic changes.
    m_filling = true;
    m_points->clearContents();
    m_points->setColumnCount(two ? 4 : 2);
    QStringList headers{msg(ToolMsg::Standard), msg(ToolMsg::Code)};
    if (two)
        headers << msg(ToolMsg::SecondStandard) << msg(ToolMsg::SecondCode);
    m_points->setHorizontalHeaderLabels(headers);
    const int n = have ? m_session.block(m, p).pointCount() : 0;
    m_points->setRowCount(n);
    for (int i = 0; i < n; ++i) {
        const GradPoint q = m_session.block(m, p).point(i);
        // The cell order matches the headers: standard, code, second standard, second code. A
        // one-code row shows only the first two.
        const float cells[] = {q.s, q.x, q.t, q.y};
        for (int c = 0; c < (two ? 4 : 2); ++c) {
            auto *item = new QTableWidgetItem(number(cells[c]));
            item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            m_points->setItem(i, c, item);
        }
    }
    if (n > 0)
        m_points->selectRow(std::clamp(select, 0, n - 1));
    // A stored method outside the list is clamped for display only; the block itself is not
    // changed.
    m_method->setCurrentIndex(have ? std::clamp(m_session.block(m, p).method(), 0, kGradMethodCount - 1) : 0);
    m_method->setEnabled(have && !two);
    m_filling = false;
    m_add->setEnabled(have && n < kGradMaxPoints);
    m_edit->setEnabled(have && n > 0);
    m_delete->setEnabled(have && n > 0);
    m_up->setEnabled(two && n > 1);
    m_down->setEnabled(two && n > 1);
    m_save->setEnabled(m_session.anyChanged());
    // The message is shown on one line by turning its line breaks into spaces.
    m_status->setText(have && !m_session.computed(m, p) ? msg(ToolMsg::GradIdentical).replace(QLatin1Char('\n'), QLatin1Char(' ')) : QString());
    if (have)
        m_graph->setBlock(m_session.block(m, p), two, point());
    else
        m_graph->setBlock(SGradBlock(), false, -1);
    // The title gets " *" while the module has unsaved changes.
    if (m >= 0)
        m_modules->item(m)->setText(m_session.moduleTitle(m) + (m_session.changed(m) ? QStringLiteral(" *") : QString()));
}

namespace {

// Shows 17413 when the last computation failed.
void reportComputation()
{
    // The callers clear the pending error before calling the session, so only an error from that
    // call is shown.
    if (hasPendingError())
        showPendingErrorBox();
}

} // namespace

void GraduationDlg::addPoint(std::optional<GradPoint> given)
{
    const int m = module(), p = reading();
    if (m < 0 || p < 0)
        return;
    if (!given) {
        // With no point given, a blank point dialog is opened, labelled with the reading and its
        // additional reading.
        RefPointDlg dlg(mnemonic(m, p), mnemonic(m, m_session.additional(m, p) - 1), {}, true, this);
        if (dlg.exec() != QDialog::Accepted)
            return;
        given = dlg.point();
    }
    clearPendingError();
    // The session returns the row where the point ended up, and that row is selected in the
    // rebuilt table.
    const int at = m_session.addPoint(m, p, *given);
    refreshPoints(at);
    reportComputation();
}

void GraduationDlg::editPoint(std::optional<GradPoint> given)
{
    const int m = module(), p = reading(), i = point();
    if (m < 0 || p < 0 || i < 0)
        return;
    if (!given) {
        RefPointDlg dlg(mnemonic(m, p), mnemonic(m, m_session.additional(m, p) - 1), m_session.block(m, p).point(i), false, this);
        if (dlg.exec() != QDialog::Accepted)
            return;
        given = dlg.point();
    }
    clearPendingError();
    const int at = m_session.editPoint(m, p, i, *given);
    refreshPoints(at);
    reportComputation();
}

void GraduationDlg::deletePoint()
{
    const int m = module(), p = reading(), i = point();
    if (m < 0 || p < 0 || i < 0)
        return;
    clearPendingError();
    m_session.deletePoint(m, p, i);
    // The deleted row is selected again, so refreshPoints' clamp selects the next point, or the
    // previous one at the end of the table.
    refreshPoints(i);
    reportComputation();
}

void GraduationDlg::movePoint(int delta)
{
    const int m = module(), p = reading(), i = point();
    if (m < 0 || p < 0 || i < 0)
        return;
    clearPendingError();
    const int at = m_session.movePoint(m, p, i, delta);
    // A negative result means nothing moved, so the selection stays on the same row.
    refreshPoints(at >= 0 ? at : i);
    reportComputation();
}

void GraduationDlg::methodChanged(int index)
{
    const int m = module(), p = reading();
    // refreshPoints sets the method index while m_filling is set; that change must not be written
    // back to the session.
    if (m_filling || m < 0 || p < 0)
        return;
    clearPendingError();
    // The table and graph are refreshed only when the session reports that the method actually
    // changed.
    if (m_session.setMethod(m, p, index)) {
        refreshPoints(point());
        reportComputation();
    }
}

bool GraduationDlg::save()
{
    const bool ok = m_session.saveAll();
    if (!ok)
        showPendingErrorBox();
    // Refreshes even after a failure, so the Save button and the " *" marks follow whatever the
    // session now reports as changed.
    refreshPoints(point());
    return ok;
}

void GraduationDlg::chooseFactoryNumber()
{
    const int m = module();
    if (m < 0)
        return;
    const GradModuleRef &ref = m_session.module(m);
    ModuleNumberDlg dlg(ref.module.name(), m_session.factoryNumbers(m), ref.factoryNumber, this);
    if (dlg.exec() != QDialog::Accepted)
        return;
    clearPendingError();
    // The dialog result is either a new factory number or one of the existing numbers for the
    // module.
    const bool ok = dlg.newModule() ? m_session.newFactoryNumber(m, dlg.number()) : m_session.selectFactoryNumber(m, dlg.number());
    if (!ok)
        showPendingErrorBox();
    // Rebuilds the module's title and reading list from the session for the same module.
    moduleChanged();
}

void GraduationDlg::reject()
{
    // The question is asked only when something is unsaved. Since No is the default answer,
    // choosing it keeps the dialog open. Escape and the Close button both come here.
    if (m_session.anyChanged() && !askYesNo(msg(ToolMsg::GradModifiedQuestion), Answer::No))
        return;
    QDialog::reject();
}

} // namespace kvelt::tools
