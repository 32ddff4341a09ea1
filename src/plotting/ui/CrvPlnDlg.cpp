/*
 * Builds the Plotting curve dialog over a shared Research/Run panel and keeps its curve list in
 * step with the panel's current Run and with the document. A change of Run, of the exchange choice
 * or of the document refills the list through runChanged(), which marks each curve the Plotting
 * already holds. choose() reads the selected database curve through readSelected() and either adds
 * it to the document or puts it in place of the Plotting curve picked in the exchange combo.
 * Adding the first curve to a Plotting that has no well construction yet also runs
 * readWellConstruction().
 */
#include "plotting/ui/CrvPlnDlg.h"

#include "app/refs/ReferenceData.h"
#include "base/Messages.h"
#include "base/PendingError.h"
#include "base/UserInteraction.h"
#include "db/ResearchDb.h"
#include "db/RunFile.h"
#include "db/ui/DbUiCommon.h"
#include "plotting/CQ7PlnDoc.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace kvelt::plotting {

namespace {
constexpr int kWellConstructionRead = 17158, kExchangeCaption = 17219, kTitle = 16920, kClose = 8213;
constexpr int kResearchesTitle = 16686, kRunsTitle = 16687, kCurvesTitle = 16923;
const char kPlacement[] = "Curves Window Placement";
constexpr int kInPlottingRole = db::ui::kHeldRole;

// True when any byte from offset 32 up to offset 159 is non-zero; an array of 32 bytes or fewer
// has no such byte and gives false, so a 20-byte record counts as having no well construction.
bool hasWellConstruction(const QByteArray &info)
{
    // Words 32..159: perforations, collars, diameters and depths.
    for (int off = 32; off < 160 && off < info.size(); ++off)
        if (info[off] != '\0')
            return true;
    return false;
}
} // namespace

CrvPlnDlg::CrvPlnDlg(Mode mode, CQ7PlnDoc *doc, const QString &wellDir, QWidget *parent)
    : QDialog(parent), m_mode(mode), m_doc(doc), m_wellDir(wellDir), m_panel(this, wellDir, referenceData())
{
    using db::ui::ButtonKind;
    setWindowTitle(msg(kTitle));
    db::ui::raiseFocusedLists(this);
    m_curves = new QListWidget;
    m_curves->setObjectName(QStringLiteral("curves"));
    db::ui::markHeldCurves(m_curves);
    // A list with its title above and its icon buttons beside it.
    auto column = [this](int title, QListWidget *list, std::initializer_list<std::pair<ButtonKind, std::function<void()>>> buttons) {
        auto *g = new QGridLayout;
        g->addWidget(new QLabel(msg(title)), 0, 0);
        g->addWidget(list, 1, 0);
        auto *col = new QVBoxLayout;
        for (const auto &[kind, act] : buttons) {
            QPushButton *b = db::ui::iconButton(kind, this);
            connect(b, &QPushButton::clicked, this, act);
            col->addWidget(b);
        }
        col->addStretch();
        g->addLayout(col, 1, 1);
        return g;
    };
    auto *lists = new QHBoxLayout;
    lists->addLayout(column(kResearchesTitle, m_panel.researches(),
                            {{ButtonKind::WellInfo, [this] { readWellConstruction(); }},
                             {ButtonKind::Info, [this] { m_panel.researchInfo(); }},
                             {ButtonKind::Remove, [this] { m_panel.removeResearch(); }}}));
    lists->addLayout(column(kRunsTitle, m_panel.runs(),
                            {{ButtonKind::Info, [this] { m_panel.runInfo(); }}, {ButtonKind::Remove, [this] { m_panel.removeRun(); }}}));
    lists->addLayout(column(kCurvesTitle, m_curves, {{ButtonKind::Select, [this] { choose(); }}}));
    m_panel.researches()->setFixedWidth(150);
    m_panel.runs()->setFixedWidth(90);
    m_curves->setFixedWidth(250);
    auto *all = new QVBoxLayout(this);
    all->addLayout(lists, 1);
    // The combo starts with no item current, so runChanged() lists every curve until a Plotting
    // curve is picked; picking one refills the list first, limited to that curve's type, and only
    // then tells the view.
    if (mode == Exchange) {
        // The choice of the Plotting curve stays at the bottom edge.
        m_exchange = new QComboBox;
        if (doc)
            for (int i = 0; i < int(doc->curves().size()); ++i)
                m_exchange->addItem(doc->curveLabel(i));
        m_exchange->setCurrentIndex(-1);
        all->addWidget(new QLabel(msg(kExchangeCaption)));
        all->addWidget(m_exchange);
        connect(m_exchange, &QComboBox::currentIndexChanged, this, [this](int i) {
            runChanged();
            if (i >= 0)
                Q_EMIT plottingCurveSelected(i);
        });
    }
    auto *close = new QPushButton(msg(kClose));
    close->setAutoDefault(false);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(close);
    all->addLayout(buttons);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_curves, &QListWidget::itemDoubleClicked, this, [this] { choose(); });
    connect(m_panel.researches(), &QListWidget::itemDoubleClicked, this, [this] { readWellConstruction(); });
    // Space and Delete on the Research and Run lists come with the panel.
    db::ui::installListKeys(m_panel.researches(), {{}, {}, {}, [this] { readWellConstruction(); }});
    db::ui::installListKeys(m_curves, {{}, {}, {}, [this] { choose(); }});
    // Set before buildResearches()/selectRemembered() below, so selecting the remembered Research
    // and Run already fills the curve list.
    m_panel.runChanged = [this] { runChanged(); };
    // Any change of the document refills the list, so the held-curve marks follow adds and
    // exchanges made here or elsewhere.
    if (doc)
        connect(doc, &CQ7PlnDoc::changed, this, [this] { runChanged(); });
    // Only the height can change.
    setMinimumHeight(300);
    adjustSize();
    // The width is fixed again after restorePlacement(), because a restored placement could carry
    // another width; only the height stays adjustable, starting at 420.
    setFixedWidth(sizeHint().width());
    resize(width(), 420);
    if (m_panel.buildResearches())
        m_panel.selectRemembered();
    db::ui::restorePlacement(this, QLatin1String(kPlacement));
    setFixedWidth(sizeHint().width());
}

// Stores the panel's current Research and Run for the next dialog that uses the remembered run.
CrvPlnDlg::~CrvPlnDlg() { m_panel.remember(); }

void CrvPlnDlg::done(int r)
{
    // Runs for accept and reject alike, so the placement is kept however the dialog closes.
    db::ui::savePlacement(this, QLatin1String(kPlacement));
    QDialog::done(r);
}

bool CrvPlnDlg::lineInPlotting(int row) const
{
    const QListWidgetItem *item = m_curves->item(row);
    // Reads the role that markHeldCurves() uses; a row outside the list has no item and gives
    // false.
    return item && item->data(kInPlottingRole).toBool();
}

void CrvPlnDlg::runChanged()
{
    // Asked for again after the refill: a previous row 3 is requested as row 3, while -1 (no
    // current row) becomes row 0.
    const int keep = m_curves->currentRow();
    m_curves->clear();
    m_mnemonics.clear();
    const QString dir = m_panel.runDir();
    if (dir.isEmpty())
        return;
    std::vector<db::SCrvW> list;
    if (!db::readCurveList(dir, &list)) {
        showPendingErrorBox();
        return;
    }
    // In the exchange mode only curves of the type of the Plotting curve.
    QString type;
    if (m_exchange && m_doc && m_exchange->currentIndex() >= 0 && size_t(m_exchange->currentIndex()) < m_doc->view().entries.size())
        type = m_doc->view().entries[size_t(m_exchange->currentIndex())].mnemonic();
    for (size_t i = 0; i < list.size(); ++i) {
        // Before a Plotting curve is chosen every curve is listed.
        if (m_exchange && m_exchange->currentIndex() >= 0 && list[i].mnemonic() != type)
            continue;
        auto *item = new QListWidgetItem(list[i].name());
        // Keeps the curve's index in the database list, which differs from the row once the
        // exchange filter skips curves.
        item->setData(Qt::UserRole, int(i));
        item->setData(kInPlottingRole, m_doc && m_doc->holdsCurve(m_panel.researchName(), m_panel.runFolder(), list[i].name()));
        m_curves->addItem(item);
    }
    db::ui::selectRow(m_curves, std::max(0, keep));
}

bool CrvPlnDlg::readSelected(SCrvPlnW *out)
{
    const QListWidgetItem *item = m_curves->currentItem();
    const QString dir = m_panel.runDir();
    if (!item || dir.isEmpty())
        return false;
    db::DbCurve curve;
    bool found = false;
    // A read error shows the pending error; a curve that is simply not found returns false without
    // a message.
    if (!db::readCurve(dir, item->text(), -1, &curve, &found)) {
        showPendingErrorBox();
        return false;
    }
    if (!found)
        return false;
    SCrvPlnW c;
    c.setHead(curve.desc.head(), false);
    // The flag is cleared after setHead() so a curve taken from the database is never treated as
    // temporary output.
    c.setFlags(c.flags() & ~SCrvPlnW::kTemporaryOutput);
    c.setResearchName(m_panel.researchName());
    c.setRunName(m_panel.runFolder());
    c.setRunLabel(m_panel.runDisplay());
    c.values = std::move(curve.values);
    // Loaded only when the count is known and the values cover it: count 500 with 500 values is
    // loaded, with 499 it is not.
    c.loaded = c.count() >= 0 && std::int64_t(c.values.size()) >= c.count();
    *out = std::move(c);
    return true;
}

void CrvPlnDlg::choose()
{
    if (!m_doc)
        return;
    if (m_mode == Exchange) {
        const int target = m_exchange ? m_exchange->currentIndex() : -1;
        SCrvPlnW c;
        if (target < 0 || !readSelected(&c))
            return;
        m_doc->exchangeCurve(target, c);
        // The combo's text is refreshed from the document, so the line now names the curve that
        // was just put in.
        m_exchange->setItemText(target, m_doc->curveLabel(target));
        return;
    }
    SCrvPlnW c;
    if (!readSelected(&c))
        return;
    // Taken before addCurve(), which makes the list non-empty.
    const bool first = m_doc->curves().empty();
    m_doc->addCurve(c, -1, currentAddCurveSettings());
    if (first && !hasWellConstruction(m_doc->researchInfo()))
        readWellConstruction();
}

void CrvPlnDlg::readWellConstruction()
{
    const QString research = m_panel.researchName();
    if (!m_doc || research.isEmpty())
        return;
    research::ResearchInfo info;
    // The record is read from the well directory of the dialog, not from the document.
    if (!db::readResearchRecord(m_wellDir, research, false, &info)) {
        showPendingErrorBox();
        return;
    }
    m_doc->setResearchName(research);
    m_doc->setResearchInfo(info.raw());
    m_doc->setModified(true);
    showMessage(msg(kWellConstructionRead));
    // Also refills this dialog's list through the connection made in the constructor.
    Q_EMIT m_doc->changed();
}

} // namespace kvelt::plotting
