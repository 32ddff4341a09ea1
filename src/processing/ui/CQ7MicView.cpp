/*
 * Builds and drives the Microprogram form: the chain of methods with up to five parameter fields
 * on the left, and on the right the processing and output types, the name addition, the chosen
 * Plotting, its input curves and the output names. Edits reach the document through readBackParams
 * and readBack, and the document's chainChanged signal refills the method list. While the form is
 * visible, a 20 ms timer polls the open Plottings and rebuilds the inputs. Ticking an input adds
 * an output name, and beginProcessing runs the chain over those outputs. m_filling silences widget
 * signals during refills, and m_shownRow records which chain row the parameter fields belong to.
 */
#include "processing/ui/CQ7MicView.h"

#include "app/refs/ReferenceData.h"
#include "base/Messages.h"
#include "base/Numbers.h"
#include "base/PendingError.h"
#include "base/UserInteraction.h"
#include "db/DbNames.h"
#include "db/ui/DbUiCommon.h"
#include "processing/CQ7MicDoc.h"
#include "processing/Methods.h"
#include "processing/ProcessingTexts.h"
#include "processing/ui/MethodChoiceDlg.h"
#include "processing/ui/TextEntryDlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStyle>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace kvelt::processing::ui {

namespace {

// The poll interval of the Plotting list; the timer runs only between showEvent and hideEvent.
constexpr int kRefreshMs = 20;
// Input items carry the host's curve index under this role.
constexpr int kIndexRole = Qt::UserRole;

QPushButton *toolButton(QStyle::StandardPixmap icon, int tip, const char *name, QWidget *parent)
{
    // NoFocus keeps keyboard focus on the list or field in use when a tool button is clicked.
    auto *b = new QPushButton(parent->style()->standardIcon(icon), QString(), parent);
    b->setToolTip(msg(tip));
    b->setObjectName(QString::fromLatin1(name));
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

} // namespace

CQ7MicView::CQ7MicView(CQ7MicDoc *doc, QWidget *parent) : QWidget(parent), m_doc(doc)
{
    setObjectName(QStringLiteral("CQ7MicView"));
    m_comment = new QLabel;
    m_comment->setObjectName(QStringLiteral("comment"));
    m_comment->setWordWrap(true);
    m_comment->setFrameShape(QFrame::StyledPanel);
    m_comment->setMinimumHeight(m_comment->fontMetrics().height() * 2);

    QLayout *chainBox = buildChainBox();
    QLayout *right = buildCurvesBox();

    auto *columns = new QHBoxLayout;
    columns->addLayout(chainBox, 1);
    columns->addLayout(right, 1);
    auto *top = new QVBoxLayout(this);
    top->addWidget(m_comment);
    top->addLayout(columns, 1);

    // The timer is created here but started only in showEvent.
    m_timer = new QTimer(this);
    m_timer->setInterval(kRefreshMs);
    connect(m_timer, &QTimer::timeout, this, &CQ7MicView::refreshPlottings);
    connect(m_doc, &CQ7MicDoc::chainChanged, this, &CQ7MicView::fillMethods);

    // The combos are filled before the chain, and refreshPlottings comes last so that m_host and
    // the inputs exist before the first paint.
    fillTypeCombos();
    fillMethods();
    showComment();
    refreshPlottings();
}

// The chain with its buttons and the parameters of the selected method.
QLayout *CQ7MicView::buildChainBox()
{
    m_methods = new QListWidget;
    m_methods->setObjectName(QStringLiteral("methods"));
    // The filter supplies Insert, Delete, Alt+Up/Down and Ctrl+U on the chain list.
    m_methods->installEventFilter(this);
    m_add = db::ui::iconButton(db::ui::ButtonKind::Add, this);
    m_add->setObjectName(QStringLiteral("addMethod"));
    m_add->setToolTip(msg(ProcMsg::AddMethod));
    m_delete = db::ui::iconButton(db::ui::ButtonKind::Remove, this);
    m_delete->setObjectName(QStringLiteral("deleteMethod"));
    m_delete->setToolTip(msg(ProcMsg::DeleteMethod));
    m_fill = toolButton(QStyle::SP_FileDialogDetailedView, ProcMsg::FillDepths, "fillDepths", this);
    m_up = toolButton(QStyle::SP_ArrowUp, ProcMsg::MoveUp, "moveUp", this);
    m_down = toolButton(QStyle::SP_ArrowDown, ProcMsg::MoveDown, "moveDown", this);
    connect(m_add, &QPushButton::clicked, this, &CQ7MicView::addMethod);
    connect(m_delete, &QPushButton::clicked, this, &CQ7MicView::deleteMethod);
    connect(m_fill, &QPushButton::clicked, this, &CQ7MicView::fillDepths);
    connect(m_up, &QPushButton::clicked, this, [this] { moveMethod(-1); });
    connect(m_down, &QPushButton::clicked, this, [this] { moveMethod(1); });
    connect(m_methods, &QListWidget::currentRowChanged, this, [this](int) {
        // A refill by fillMethods must not write the fields into a row, because the list is being
        // rebuilt under them.
        if (m_filling)
            return;
        // m_shownRow still names the previously shown row here, so its fields are saved before the
        // new row's parameters replace them.
        readBackParams(m_shownRow);
        showParams();
    });

    auto *chainButtons = new QVBoxLayout;
    for (QPushButton *b : {m_add, m_delete, m_fill, m_up, m_down})
        chainButtons->addWidget(b);
    chainButtons->addStretch();
    auto *params = new QGridLayout;
    // The five rows are fixed; showParams hides those the selected method does not use.
    for (int i = 0; i < 5; ++i) {
        m_paramLabels[std::size_t(i)] = new QLabel;
        m_paramEdits[std::size_t(i)] = new QLineEdit;
        m_paramEdits[std::size_t(i)]->setObjectName(QStringLiteral("param%1").arg(i));
        connect(m_paramEdits[std::size_t(i)], &QLineEdit::editingFinished, this, [this] { readBackParams(m_shownRow); });
        params->addWidget(m_paramLabels[std::size_t(i)], i, 0);
        params->addWidget(m_paramEdits[std::size_t(i)], i, 1);
    }
    auto *chainBox = new QGridLayout;
    chainBox->addWidget(new QLabel(msg(ProcMsg::MethodsList)), 0, 0);
    chainBox->addWidget(m_methods, 1, 0);
    chainBox->addLayout(chainButtons, 1, 1);
    chainBox->addLayout(params, 2, 0, 1, 2);
    return chainBox;
}

// The types, the name addition, the Plotting with its input curves and the
// outputs.
QLayout *CQ7MicView::buildCurvesBox()
{
    // Types and the name addition.
    m_processingType = new QComboBox;
    m_processingType->setObjectName(QStringLiteral("processingType"));
    m_outputType = new QComboBox;
    m_outputType->setObjectName(QStringLiteral("outputType"));
    m_addition = new QLineEdit;
    m_addition->setObjectName(QStringLiteral("addition"));
    m_addition->setMaxLength(MprHeader::kNameAdditionMax);
    connect(m_processingType, &QComboBox::activated, this, [this](int i) {
        // Combo index 0 is the "any curves" entry, so index i maps to curve-name entry i - 1, and
        // an empty mnemonic means no filter; the inputs are rebuilt because the filter changed.
        m_doc->setProcessingType(i <= 0 ? QString() : referenceData().curveNames().entry(i - 1).mnemonic);
        rebuildInputs();
    });
    connect(m_outputType, &QComboBox::activated, this, [this](int i) {
        // Index 0 here is the "prior" entry, stored as an empty mnemonic.
        m_doc->setOutputType(i <= 0 ? QString() : referenceData().curveNames().entry(i - 1).mnemonic);
    });
    // The addition is read back together with the shown parameters.
    connect(m_addition, &QLineEdit::editingFinished, this, &CQ7MicView::readBack);

    // The Plotting, its input curves and the outputs.
    m_plottings = new QComboBox;
    m_plottings->setObjectName(QStringLiteral("plottings"));
    connect(m_plottings, &QComboBox::activated, this, &CQ7MicView::choosePlotting);
    m_inputs = new QTreeWidget;
    m_inputs->setObjectName(QStringLiteral("inputs"));
    m_inputs->setHeaderHidden(true);
    m_inputs->setRootIsDecorated(false);
    // itemChanged also fires on programmatic check changes, which are skipped while filling.
    connect(m_inputs, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem *item) {
        if (!m_filling)
            inputTicked(item);
    });
    m_tickAll = toolButton(QStyle::SP_DialogApplyButton, ProcMsg::TickAll, "tickAll", this);
    m_untickAll = toolButton(QStyle::SP_DialogCancelButton, ProcMsg::UntickAll, "untickAll", this);
    connect(m_tickAll, &QPushButton::clicked, this, [this] { tickAll(true); });
    connect(m_untickAll, &QPushButton::clicked, this, [this] { tickAll(false); });
    m_save = new QCheckBox(msg(ProcMsg::SaveIntoDb));
    m_save->setObjectName(QStringLiteral("saveIntoDb"));
    // Outputs are saved into the database unless the user unticks this.
    m_save->setChecked(true);
    m_outputs = new QListWidget;
    m_outputs->setObjectName(QStringLiteral("outputs"));
    m_outputs->installEventFilter(this);
    connect(m_outputs, &QListWidget::itemDoubleClicked, this, &CQ7MicView::editOutputName);
    m_editName = toolButton(QStyle::SP_FileDialogContentsView, ProcMsg::EditName, "editName", this);
    connect(m_editName, &QPushButton::clicked, this, &CQ7MicView::editOutputName);
    m_begin = new QPushButton(msg(ProcMsg::BeginProcessing));
    m_begin->setObjectName(QStringLiteral("begin"));
    connect(m_begin, &QPushButton::clicked, this, [this] { beginProcessing(); });

    auto *right = new QGridLayout;
    int row = 0;
    right->addWidget(new QLabel(msg(ProcMsg::ProcessingType)), row, 0);
    right->addWidget(m_processingType, row++, 1, 1, 2);
    right->addWidget(new QLabel(msg(ProcMsg::NameAddition)), row, 0);
    right->addWidget(m_addition, row++, 1, 1, 2);
    right->addWidget(new QLabel(msg(ProcMsg::OutputType)), row, 0);
    right->addWidget(m_outputType, row++, 1, 1, 2);
    right->addWidget(new QLabel(msg(ProcMsg::PlottingCurves)), row, 0);
    right->addWidget(m_plottings, row++, 1, 1, 2);
    right->addWidget(new QLabel(msg(ProcMsg::InputCurves)), row++, 0, 1, 3);
    auto *tickButtons = new QVBoxLayout;
    tickButtons->addWidget(m_tickAll);
    tickButtons->addWidget(m_untickAll);
    tickButtons->addStretch();
    right->addWidget(m_inputs, row, 0, 1, 2);
    right->addLayout(tickButtons, row++, 2);
    right->addWidget(m_save, row++, 0, 1, 3);
    right->addWidget(new QLabel(msg(ProcMsg::OutputCurves)), row++, 0, 1, 3);
    auto *editButtons = new QVBoxLayout;
    editButtons->addWidget(m_editName);
    editButtons->addStretch();
    right->addWidget(m_outputs, row, 0, 1, 2);
    right->addLayout(editButtons, row++, 2);
    right->addWidget(m_begin, row++, 0, 1, 3);
    right->setColumnStretch(1, 1);
    return right;
}

// ---- The chain ------------------------------------------------------------

void CQ7MicView::fillMethods()
{
    // The previous row is kept but clamped to the new count; for example row 3 becomes row 1 when
    // two methods remain, and -1 when the chain is empty.
    const int keep = m_methods->currentRow();
    // This suppresses the row-change handler so that no stale field text is read into the rebuilt
    // rows.
    m_filling = true;
    m_methods->clear();
    const Language lang = interfaceLanguage();
    for (const SMetInGrph &c : m_doc->chain())
        m_methods->addItem(methodName(c.method(), lang));
    m_methods->setCurrentRow(std::min(keep, m_methods->count() - 1));
    m_filling = false;
    // showParams then records the current row as the one the fields now show.
    showParams();
    updateButtons();
}

void CQ7MicView::showParams()
{
    // readBackParams uses this row later, so it must always match what the fields display.
    m_shownRow = m_methods->currentRow();
    const std::vector<SMetInGrph> &chain = m_doc->chain();
    const SMetInGrph *call = m_shownRow >= 0 && std::size_t(m_shownRow) < chain.size() ? &chain[std::size_t(m_shownRow)] : nullptr;
    const MethodDescriptor *d = call ? methodDescriptor(call->method()) : nullptr;
    const Language lang = interfaceLanguage();
    for (std::uint32_t i = 0; i < 5; ++i) {
        // A field is shown only when the method has a descriptor and the record actually holds
        // that parameter.
        const bool used = d && i < d->paramCount && i < call->params.size();
        m_paramLabels[i]->setVisible(used);
        m_paramEdits[i]->setVisible(used);
        if (used) {
            m_paramLabels[i]->setText(paramName(d->params[i].name, lang));
            m_paramEdits[i]->setText(formatText(QStringLiteral("%-g"), {double(call->params[i])}));
        }
    }
}

void CQ7MicView::readBackParams(int row)
{
    const std::vector<SMetInGrph> &chain = m_doc->chain();
    if (row < 0 || std::size_t(row) >= chain.size())
        return;
    // The stored values are the starting point, so a text that fails to parse keeps its old value,
    // and parameters past the fifth stay untouched.
    std::vector<float> values = chain[std::size_t(row)].params;
    for (std::size_t i = 0; i < values.size() && i < 5; ++i)
        if (const auto v = parseDouble(m_paramEdits[i]->text()))
            values[i] = float(*v);
    m_doc->setParams(row, values);
    if (row == m_methods->currentRow())
        showParams(); // a basis shows its converted value; a bad text the old one
}

void CQ7MicView::readBack()
{
    readBackParams(m_shownRow);
    m_doc->setNameAddition(m_addition->text());
    // The field is rewritten only when the document kept a different text from what was typed.
    if (m_addition->text() != m_doc->nameAddition())
        m_addition->setText(m_doc->nameAddition());
}

void CQ7MicView::addMethod()
{
    // Pending edits are saved before the dialog, since the list may change afterwards.
    readBackParams(m_shownRow);
    MethodChoiceDlg dlg(true, QString(), this);
    // A negative choice means nothing was picked.
    if (dlg.exec() == QDialog::Accepted && dlg.chosen() >= 0)
        appendMethod(dlg.chosen());
}

void CQ7MicView::appendMethod(int index)
{
    const int pos = m_doc->addMethod(index);
    // A negative position means the document did not add the method; otherwise the new method
    // becomes current.
    if (pos >= 0) {
        m_methods->setCurrentRow(pos);
        showParams();
    }
}

void CQ7MicView::deleteMethod()
{
    const int row = m_methods->currentRow();
    if (row < 0)
        return;
    const int next = m_doc->removeMethod(row);
    // Clearing m_shownRow stops the row-change handler from writing the deleted method's fields
    // into whatever method now sits at that row.
    m_shownRow = -1;
    m_methods->setCurrentRow(next);
    showParams();
}

void CQ7MicView::moveMethod(int delta)
{
    const int row = m_methods->currentRow();
    // Pending edits travel with the method; moveMethod returns false at the chain's ends, and then
    // nothing moves.
    readBackParams(row);
    if (m_doc->moveMethod(row, delta)) {
        // The selection follows the moved method.
        m_methods->setCurrentRow(row + delta);
        showParams();
    }
}

void CQ7MicView::fillDepths()
{
    if (!m_host || m_methods->currentRow() < 0)
        return;
    const auto depths = m_host->rememberedDepths();
    // Without depths remembered by the Plotting, nothing changes.
    if (!depths)
        return;
    readBackParams(m_methods->currentRow());
    // The fields are redrawn only when the document accepted the depths for that method.
    if (m_doc->fillDepths(m_methods->currentRow(), depths->first, depths->second))
        showParams();
}

void CQ7MicView::showComment() { m_comment->setText(m_doc->comment()); }

// ---- Types ----------------------------------------------------------------

void CQ7MicView::fillTypeCombos()
{
    const CurveNamesTable &names = referenceData().curveNames();
    const QStringList texts = names.choiceTexts();
    m_processingType->clear();
    m_processingType->addItem(msg(ProcMsg::AnyCurves));
    // Both combos list the same texts after one leading entry, so combo index = table index + 1.
    m_processingType->addItems(texts);
    m_outputType->clear();
    m_outputType->addItem(msg(ProcMsg::PriorType));
    m_outputType->addItems(texts);
    // An empty type gives -1 and so selects the leading entry.
    const int p = m_doc->processingType().isEmpty() ? -1 : names.indexOf(m_doc->processingType());
    const int o = m_doc->outputType().isEmpty() ? -1 : names.indexOf(m_doc->outputType());
    m_processingType->setCurrentIndex(p + 1);
    m_outputType->setCurrentIndex(o + 1);
    m_addition->setText(m_doc->nameAddition());
}

QString CQ7MicView::typeNameOf(const QString &mnemonic) const
{
    // An empty mnemonic gives an empty name, so the output name gets no type part.
    return mnemonic.isEmpty() ? QString() : referenceData().curveNames().nameOf(mnemonic);
}

// ---- The Plotting and its curves ------------------------------------------

void CQ7MicView::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    m_timer->start();
}

void CQ7MicView::hideEvent(QHideEvent *e)
{
    m_timer->stop();
    QWidget::hideEvent(e);
}

void CQ7MicView::refreshPlottings()
{
    const std::vector<ProcessingHost *> hosts = openHosts();
    QStringList titles;
    for (ProcessingHost *h : hosts)
        titles << h->title();
    // The combo is rebuilt only when the set of Plottings or one of their titles changed. The
    // current Plotting stays selected if it is still open; otherwise the first one is selected, or
    // none when no Plotting is open.
    if (hosts != m_hosts || titles != m_hostTitles) {
        m_hosts = hosts;
        m_hostTitles = titles;
        m_filling = true;
        m_plottings->clear();
        m_plottings->addItems(titles);
        const auto it = std::find(hosts.begin(), hosts.end(), m_host);
        const int keep = it == hosts.end() ? (hosts.empty() ? -1 : 0) : int(it - hosts.begin());
        m_plottings->setCurrentIndex(keep);
        m_filling = false;
        // Assigning m_host here, without choosePlotting, keeps the outputs; the combo's activated
        // signal fires only on user choice.
        m_host = keep < 0 ? nullptr : hosts[std::size_t(keep)];
    }
    // This runs on every tick and is cheap when the offered inputs are unchanged.
    rebuildInputs();
}

void CQ7MicView::choosePlotting(int comboIndex)
{
    // An index outside the list selects no Plotting.
    ProcessingHost *h = comboIndex >= 0 && std::size_t(comboIndex) < m_hosts.size() ? m_hosts[std::size_t(comboIndex)] : nullptr;
    if (h == m_host)
        return;
    m_host = h;
    // A different Plotting drops every output, and clearing m_offered forces the full rebuild
    // below.
    m_outputItems.clear();
    m_outputs->clear();
    m_offered.clear();
    rebuildInputs();
}

// The offered inputs: curves with values that are not temporary outputs
// and, with a processing type set, of that type. Rebuilt only when they
// change; ticks and outputs follow their curves by name.
void CQ7MicView::rebuildInputs()
{
    QStringList offered;
    std::vector<std::pair<int, QString>> curves;
    if (m_host) {
        const QString type = m_doc->processingType();
        for (int i = 0; i < m_host->curveCount(); ++i) {
            const HostCurve c = m_host->curve(i, false);
            if (!c.hasValues || c.isTemporary() || (!type.isEmpty() && c.mnemonic() != type))
                continue;
            curves.emplace_back(i, c.displayName());
            // Each entry has the form "index display name", so a change of either index or name
            // shows up when the lists are compared.
            offered << QString::number(i) + QLatin1Char(' ') + c.displayName();
        }
    }
    if (offered == m_offered) {
        // Unchanged inputs keep their ticks and outputs; only the buttons are refreshed.
        updateButtons();
        return;
    }
    // Outputs whose input is still offered follow it to its new index.
    std::vector<OutputItem> kept;
    // Each output's old index is looked up in the previous entries to get its display name, which
    // is then found among the new curves. For example, an output on index 3 whose curve is now at
    // index 5 moves to 5, and an output whose curve is gone is dropped.
    for (const OutputItem &o : m_outputItems) {
        QString display;
        for (const QString &entry : m_offered)
            if (entry.section(QLatin1Char(' '), 0, 0).toInt() == o.inputIndex) {
                // section(' ', 1) keeps everything after the first space, so display names that
                // contain spaces survive.
                display = entry.section(QLatin1Char(' '), 1);
                break;
            }
        // When two curves share a display name, the first one is taken.
        const auto hit = std::find_if(curves.begin(), curves.end(), [&](const auto &c) { return c.second == display; });
        if (!display.isEmpty() && hit != curves.end())
            kept.push_back({o.name, hit->first});
    }
    m_offered = offered;
    m_outputItems.clear();
    for (OutputItem &o : kept)
        insertOutput(m_outputItems, std::move(o));

    // This keeps setCheckState below from reaching inputTicked.
    m_filling = true;
    m_inputs->clear();
    for (const auto &[index, display] : curves) {
        auto *item = new QTreeWidgetItem(m_inputs, QStringList{display});
        item->setData(0, kIndexRole, index);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        // An input is ticked exactly when an output refers to its index.
        const bool ticked = std::any_of(m_outputItems.begin(), m_outputItems.end(), [&](const OutputItem &o) { return o.inputIndex == index; });
        item->setCheckState(0, ticked ? Qt::Checked : Qt::Unchecked);
    }
    m_outputs->clear();
    // The rows of m_outputs are kept parallel to m_outputItems; inputTicked and editOutputName
    // rely on matching positions.
    for (const OutputItem &o : m_outputItems)
        m_outputs->addItem(o.name);
    m_filling = false;
    updateButtons();
}

void CQ7MicView::inputTicked(QTreeWidgetItem *item)
{
    const int index = item->data(0, kIndexRole).toInt();
    const auto at = std::find_if(m_outputItems.begin(), m_outputItems.end(), [&](const OutputItem &o) { return o.inputIndex == index; });
    if (item->checkState(0) == Qt::Checked) {
        // At most one output exists per input, and without a Plotting no name can be built.
        if (at != m_outputItems.end() || !m_host)
            return;
        // This makes the name use the output type and addition as currently typed.
        readBack();
        const HostCurve c = m_host->curve(index, false);
        const QString name = outputName(c.runLabel, c.name(), typeNameOf(m_doc->outputType()), m_doc->nameAddition());
        const int pos = insertOutput(m_outputItems, {name, index});
        m_outputs->insertItem(pos, name);
        m_outputs->setCurrentRow(pos);
    } else if (at != m_outputItems.end()) {
        const int pos = int(at - m_outputItems.begin());
        m_outputItems.erase(at);
        // The list row at the same position as the removed item is deleted with it.
        delete m_outputs->takeItem(pos);
    }
    updateButtons();
}

void CQ7MicView::tickAll(bool on)
{
    for (int i = 0; i < m_inputs->topLevelItemCount(); ++i)
        m_inputs->topLevelItem(i)->setCheckState(0, on ? Qt::Checked : Qt::Unchecked);
}

void CQ7MicView::editOutputName()
{
    const int row = m_outputs->currentRow();
    if (row < 0 || std::size_t(row) >= m_outputItems.size())
        return;
    OutputItem &o = m_outputItems[std::size_t(row)];
    const qsizetype bs = o.name.indexOf(QLatin1Char('\\'));
    // The part up to and including the first backslash is kept, and only the rest is edited; for
    // example, in "R1\X" the part "R1\" is kept and "X" is edited.
    const QString runPart = bs < 0 ? QString() : o.name.left(bs + 1);
    TextEntryDlg dlg(msg(ProcMsg::CurveNameTitle), namePart(o.name), db::kCurveNameMax, this);
    if (dlg.exec() != QDialog::Accepted)
        return;
    bool ok = false;
    // The checked text, which may differ from what was typed, becomes the name; a refusal shows
    // the pending error and keeps the old name.
    const QString name = db::checkCurveName(dlg.text(), {}, &ok);
    if (!ok) {
        showPendingErrorBox();
        return;
    }
    o.name = runPart + name;
    m_outputs->item(row)->setText(o.name);
}

RunResult CQ7MicView::beginProcessing()
{
    readBack();
    // The chosen Plotting must still be open.
    const std::vector<ProcessingHost *> hosts = openHosts();
    // The call returns an empty result if the Plotting was closed since it was chosen, a run is
    // already going, or there is no output.
    if (!m_host || std::find(hosts.begin(), hosts.end(), m_host) == hosts.end() || m_doc->processing()
        || m_outputItems.empty())
        return {};
    // While the flag is set the window refuses to close and Begin is disabled; updateButtons
    // applies this before the run blocks.
    m_doc->setProcessing(true);
    updateButtons();
    const RunResult r = runMicroprogram(m_doc->data(), *m_host, m_outputItems, m_save->isChecked());
    m_doc->setProcessing(false);
    // The run can change the Plotting's curves, so the inputs are rebuilt afterwards.
    rebuildInputs();
    return r;
}

void CQ7MicView::updateButtons()
{
    const bool haveHost = m_host != nullptr;
    const bool chain = !m_doc->chain().empty();
    const bool selected = m_methods->currentRow() >= 0;
    m_delete->setEnabled(selected);
    m_up->setEnabled(selected && m_methods->currentRow() > 0);
    m_down->setEnabled(selected && m_methods->currentRow() < m_methods->count() - 1);
    m_fill->setEnabled(selected && haveHost);
    m_tickAll->setEnabled(haveHost);
    m_untickAll->setEnabled(haveHost);
    m_editName->setEnabled(haveHost && !m_outputItems.empty());
    m_begin->setEnabled(haveHost && chain && !m_outputItems.empty() && !m_doc->processing());
    // A Plotting that went away takes its inputs and outputs with it.
    if (!haveHost && m_inputs->topLevelItemCount() > 0) {
        m_inputs->clear();
        m_outputs->clear();
        m_outputItems.clear();
    }
}

// ---- Keys -----------------------------------------------------------------

bool CQ7MicView::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    auto *key = static_cast<QKeyEvent *>(event);
    // Only Ctrl, Alt and Shift are compared, so other modifiers such as the keypad flag do not
    // block a match.
    const Qt::KeyboardModifiers mods = key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier);
    if (watched == m_methods) {
        if (key->key() == Qt::Key_Insert && mods == Qt::NoModifier) {
            addMethod();
            // Returning true consumes the key so the list does not also handle it.
            return true;
        }
        if (key->key() == Qt::Key_Delete && mods == Qt::NoModifier) {
            deleteMethod();
            return true;
        }
        if ((key->key() == Qt::Key_Up || key->key() == Qt::Key_Down) && mods == Qt::AltModifier) {
            moveMethod(key->key() == Qt::Key_Up ? -1 : 1);
            return true;
        }
        if (key->key() == Qt::Key_U && mods == Qt::ControlModifier) {
            fillDepths();
            return true;
        }
    } else if (watched == m_outputs && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && mods == Qt::NoModifier) {
        editOutputName();
        return true;
    }
    // All other events keep their normal handling.
    return QWidget::eventFilter(watched, event);
}

} // namespace kvelt::processing::ui
