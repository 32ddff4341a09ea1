/*
 * Edits the tool description database m_db, whose tools hold modules and whose modules hold
 * channels and readings, through four linked lists. Selecting a tool fills the module list, and
 * selecting a module fills the channel and reading lists. Each fill then writes the selected
 * item's values into the field widgets and runs updateActions to enable or disable the buttons.
 * While m_updating is nonzero, the list handlers ignore row changes caused by the code itself. An
 * edit calls markModified, OK saves the file when something was modified, and Cancel asks before
 * discarding.
 */
#include "tools/ui/ToolDescriptionDlg.h"
#include "tools/ToolTexts.h"

#include "base/Messages.h"
#include "base/PendingError.h"
#include "base/SettingsStore.h"
#include "base/UserInteraction.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace kvelt::tools {

namespace {

QSpinBox *spin(int lo, int hi)
{
    auto *s = new QSpinBox;
    s->setRange(lo, hi);
    // With accelerated on, holding an arrow steps faster, which helps with the wide ranges such as
    // 0 to 1023.
    s->setAccelerated(true);
    return s;
}

// A list in its group box: the list, its buttons and its fields side by side.
QGroupBox *listGroup(int title, QListWidget *list, QLayout *buttons, QLayout *fields)
{
    auto *g = new QGroupBox(msg(title));
    auto *h = new QHBoxLayout(g);
    h->addWidget(list, 1);
    h->addLayout(buttons);
    auto *v = new QVBoxLayout;
    // The fields sit in a column with a stretch below them, so they stay at the top of the group.
    v->addLayout(fields);
    v->addStretch();
    h->addLayout(v);
    return g;
}

// A counter rather than a flag, so nested guards keep it raised. For example, showReadingFields
// takes it to 1, the showModuleFields it calls takes it to 2 and back to 1, and it returns to 0
// only when the outer guard ends.
struct Guard {
    explicit Guard(int &n) : n(n) { ++n; }
    ~Guard() { --n; }
    int &n;
};

} // namespace

ToolDescriptionDlg::ToolDescriptionDlg(const QString &gradDir, QWidget *parent) : QDialog(parent), m_gradDir(gradDir)
{
    setWindowTitle(msg(ToolMsg::DialogTitle));
    buildUi();
    m_path = CToolBD::filePath(gradDir);
    // A missing file is replaced by the default one. If that fails, the error is shown and the
    // dialog opens with empty lists.
    if (!QFileInfo::exists(m_path) && !installDefaultToolFile(gradDir))
        showPendingErrorBox();
    if (QFileInfo::exists(m_path) && !m_db.load(m_path)) {
        // A file that cannot be read is never replaced from here: the lists
        // stay empty and nothing can be edited until the file is repaired
        // or removed (then the defaults are installed again).
        showPendingErrorBox();
        m_body->setEnabled(false);
    }
    // The first tool is selected when there is one, and this cascades down to its first module,
    // channel and reading.
    fillTools(m_db.tools.empty() ? -1 : 0);
    m_ok->setEnabled(false);
}

// ---- building ------------------------------------------------------------------

QLayout *ToolDescriptionDlg::listButtons(ListButtons &out, void (ToolDescriptionDlg::*add)(),
                                         void (ToolDescriptionDlg::*remove)(), void (ToolDescriptionDlg::*move)(int))
{
    auto *col = new QVBoxLayout;
    auto make = [&](int text, auto slot) {
        auto *b = new QPushButton(msg(text));
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, slot);
        col->addWidget(b);
        return b;
    };
    out.add = make(ToolMsg::Add, add);
    out.remove = make(ToolMsg::Delete, remove);
    // A null move function means the list gets no Up and Down buttons, which is the case for
    // channels.
    if (move) {
        // Each button captures its own direction for the shared move function.
        out.up = make(ToolMsg::Up, [this, move] { (this->*move)(-1); });
        out.down = make(ToolMsg::Down, [this, move] { (this->*move)(1); });
    }
    col->addStretch();
    return col;
}

void ToolDescriptionDlg::buildUi()
{
    // All four lists and the exchange row sit in m_body, so disabling m_body stops all editing. OK
    // and Cancel are outside it and stay usable.
    m_body = new QWidget;
    auto *grid = new QGridLayout(m_body);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->addWidget(buildToolsBox(), 0, 0);
    grid->addWidget(buildModulesBox(), 0, 1);
    grid->addWidget(buildChannelsBox(), 1, 0);
    grid->addWidget(buildReadingsBox(), 1, 1);
    grid->addWidget(buildExchangeRow(), 2, 0, 1, 2);

    auto *top = new QVBoxLayout(this);
    top->addWidget(m_body);
    top->addLayout(buildClosingRow());

    // The signals are connected only once every widget exists, since the handlers touch the
    // widgets of the other lists.
    connectLists();
    connectFields();
}

QWidget *ToolDescriptionDlg::buildToolsBox()
{
    m_tools = new QListWidget;
    m_tools->setMinimumWidth(230);
    m_voltage = spin(0, 511);
    m_polarity = new QComboBox;
    // Index 0 is positive and index 1 is negative, matching negativePolarity() in showToolFields.
    m_polarity->addItems({QStringLiteral("+"), QStringLiteral("–")});
    m_thresholdNeg = spin(0, 100);
    m_thresholdPos = spin(0, 100);
    m_gainNeg = spin(1, 31);
    m_gainPos = spin(1, 31);
    m_telemetry = new QComboBox;
    for (int i = 0; i < kTelemetryCount; ++i)
        m_telemetry->addItem(telemetryName(i));
    auto *fields = new QFormLayout;
    fields->addRow(msg(ToolMsg::Telemetry), m_telemetry);
    fields->addRow(msg(ToolMsg::Voltage), m_voltage);
    fields->addRow(msg(ToolMsg::Polarity), m_polarity);
    auto pair = [](QWidget *a, QWidget *b) {
        auto *w = new QWidget;
        auto *h = new QHBoxLayout(w);
        h->setContentsMargins(0, 0, 0, 0);
        h->addWidget(new QLabel(msg(ToolMsg::NegativeShort)));
        h->addWidget(a);
        h->addWidget(new QLabel(msg(ToolMsg::PositiveShort)));
        h->addWidget(b);
        return w;
    };
    fields->addRow(msg(ToolMsg::Threshold), pair(m_thresholdNeg, m_thresholdPos));
    fields->addRow(msg(ToolMsg::Gain), pair(m_gainNeg, m_gainPos));
    return listGroup(ToolMsg::ToolsList, m_tools,
                     listButtons(m_toolButtons, &ToolDescriptionDlg::addTool, &ToolDescriptionDlg::deleteTool, &ToolDescriptionDlg::moveTool),
                     fields);
}

QWidget *ToolDescriptionDlg::buildModulesBox()
{
    m_modules = new QListWidget;
    m_length = spin(0, 1023);
    m_current = spin(0, 1023);
    auto *fields = new QFormLayout;
    fields->addRow(msg(ToolMsg::Length), m_length);
    fields->addRow(msg(ToolMsg::Current), m_current);
    return listGroup(ToolMsg::ModulesList, m_modules,
                     listButtons(m_moduleButtons, &ToolDescriptionDlg::addModule, &ToolDescriptionDlg::deleteModule,
                                 &ToolDescriptionDlg::moveModule),
                     fields);
}

QWidget *ToolDescriptionDlg::buildChannelsBox()
{
    m_channels = new QListWidget;
    m_channels->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    m_computerHandling = new QComboBox;
    for (int i = 0; i < kComputerHandlingCount; ++i)
        m_computerHandling->addItem(computerHandlingName(i));
    m_unitHandling = new QComboBox;
    for (int i = 0; i < kUnitHandlingCount; ++i)
        m_unitHandling->addItem(unitHandlingName(i));
    auto *fields = new QVBoxLayout;
    fields->addWidget(new QLabel(msg(ToolMsg::ComputerHandling)));
    fields->addWidget(m_computerHandling);
    fields->addWidget(new QLabel(msg(ToolMsg::UnitHandling)));
    fields->addWidget(m_unitHandling);
    // Channels keep the order of their numbers: no Up and Down.
    return listGroup(ToolMsg::ChannelsList, m_channels,
                     listButtons(m_channelButtons, &ToolDescriptionDlg::addChannel, &ToolDescriptionDlg::deleteChannel, nullptr),
                     fields);
}

QWidget *ToolDescriptionDlg::buildReadingsBox()
{
    m_readings = new QListWidget;
    m_readings->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    // These ranges start at 0 to 0. showReadingFields sets them from the current module before
    // writing any value.
    m_basic = spin(0, 0);
    m_additional = spin(0, 0);
    m_point = spin(0, 1023);
    auto *fields = new QFormLayout;
    fields->addRow(msg(ToolMsg::Basic), m_basic);
    fields->addRow(msg(ToolMsg::Additional), m_additional);
    fields->addRow(msg(ToolMsg::MeasurePoint), m_point);
    return listGroup(ToolMsg::ReadingsList, m_readings,
                     listButtons(m_readingButtons, &ToolDescriptionDlg::addReading, &ToolDescriptionDlg::deleteReading,
                                 &ToolDescriptionDlg::moveReading),
                     fields);
}

QWidget *ToolDescriptionDlg::buildExchangeRow()
{
    auto *exchange = new QWidget;
    auto *row = new QHBoxLayout(exchange);
    row->setContentsMargins(0, 0, 0, 0);
    auto button = [this, row](int text, void (ToolDescriptionDlg::*slot)()) {
        auto *b = new QPushButton(msg(text));
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, slot);
        row->addWidget(b);
        return b;
    };
    m_exportTool = button(ToolMsg::ExportTool, &ToolDescriptionDlg::exportTool);
    m_exportModule = button(ToolMsg::ExportModule, &ToolDescriptionDlg::exportModule);
    // Importing a tool needs no selection, so this button is not stored and is never disabled.
    button(ToolMsg::ImportTool, &ToolDescriptionDlg::importTool);
    m_importModule = button(ToolMsg::ImportModule, &ToolDescriptionDlg::importModule);
    row->addStretch();
    return exchange;
}

QLayout *ToolDescriptionDlg::buildClosingRow()
{
    auto *closing = new QHBoxLayout;
    closing->addStretch();
    m_ok = new QPushButton(msg(ToolMsg::Ok));
    m_ok->setDefault(true);
    connect(m_ok, &QPushButton::clicked, this, &ToolDescriptionDlg::accept);
    auto *cancel = new QPushButton(msg(ToolMsg::Cancel));
    cancel->setAutoDefault(false);
    connect(cancel, &QPushButton::clicked, this, &ToolDescriptionDlg::reject);
    closing->addWidget(m_ok);
    closing->addWidget(cancel);
    return closing;
}

void ToolDescriptionDlg::connectLists()
{
    connect(m_tools, &QListWidget::currentRowChanged, this, [this] {
        // Rebuilds the module list for the new tool, selecting its first module when it has any.
        if (!m_updating)
            fillModules(m_db.tools.empty() || tool() < 0 || currentTool()->modules.empty() ? -1 : 0);
    });
    connect(m_modules, &QListWidget::currentRowChanged, this, [this] {
        if (!m_updating) {
            // A module change rebuilds both lower lists before showing the module's own fields.
            fillChannels(currentModule() && !currentModule()->channels.empty() ? 0 : -1);
            fillReadings(currentModule() && !currentModule()->readings.empty() ? 0 : -1);
            showModuleFields();
        }
    });
    connect(m_channels, &QListWidget::currentRowChanged, this, [this] {
        if (!m_updating)
            showChannelFields();
    });
    connect(m_readings, &QListWidget::currentRowChanged, this, [this] {
        if (!m_updating)
            showReadingFields();
    });
    // Double-clicking an item renames it, or renumbers it in the case of a channel.
    connect(m_tools, &QListWidget::itemDoubleClicked, this, &ToolDescriptionDlg::renameTool);
    connect(m_modules, &QListWidget::itemDoubleClicked, this, &ToolDescriptionDlg::renameModule);
    connect(m_channels, &QListWidget::itemDoubleClicked, this, &ToolDescriptionDlg::renumberChannel);
    connect(m_readings, &QListWidget::itemDoubleClicked, this, &ToolDescriptionDlg::renameReading);
}

void ToolDescriptionDlg::connectFields()
{
    // Each field reports to the edit handler of its own level: tool, module, channel or reading.
    for (QSpinBox *s : {m_voltage, m_thresholdNeg, m_thresholdPos, m_gainNeg, m_gainPos})
        connect(s, &QSpinBox::valueChanged, this, &ToolDescriptionDlg::toolFieldEdited);
    connect(m_polarity, &QComboBox::currentIndexChanged, this, &ToolDescriptionDlg::toolFieldEdited);
    connect(m_telemetry, &QComboBox::currentIndexChanged, this, &ToolDescriptionDlg::toolFieldEdited);
    for (QSpinBox *s : {m_length, m_current})
        connect(s, &QSpinBox::valueChanged, this, &ToolDescriptionDlg::moduleFieldEdited);
    for (QComboBox *c : {m_computerHandling, m_unitHandling})
        connect(c, &QComboBox::currentIndexChanged, this, &ToolDescriptionDlg::channelFieldEdited);
    for (QSpinBox *s : {m_basic, m_additional, m_point})
        connect(s, &QSpinBox::valueChanged, this, &ToolDescriptionDlg::readingFieldEdited);
}

QString ToolDescriptionDlg::readingText(const SDesParW &p)
{
    // Basic channel right-aligned in two characters, then 'v' when the flag is set (a space
    // otherwise), then the mnemonic. Channel 3 with the flag set gives " 3v " followed by the
    // mnemonic.
    return QStringLiteral("%1%2 %3").arg(p.basicChannel(), 2).arg(p.flag() ? QLatin1Char('v') : QLatin1Char(' ')).arg(p.mnemonic());
}

bool ToolDescriptionDlg::editable() const { return m_body->isEnabled(); }

int ToolDescriptionDlg::tool() const { return m_tools->currentRow(); }
int ToolDescriptionDlg::module() const { return m_modules->currentRow(); }
int ToolDescriptionDlg::channel() const { return m_channels->currentRow(); }
int ToolDescriptionDlg::reading() const { return m_readings->currentRow(); }

Tool *ToolDescriptionDlg::currentTool()
{
    const int t = tool();
    // Returns null when no row is selected or the row no longer matches the list of tools.
    return t >= 0 && t < int(m_db.tools.size()) ? &m_db.tools[size_t(t)] : nullptr;
}

Module *ToolDescriptionDlg::currentModule()
{
    Tool *t = currentTool();
    const int m = module();
    return t && m >= 0 && m < int(t->modules.size()) ? &t->modules[size_t(m)] : nullptr;
}

void ToolDescriptionDlg::markModified()
{
    // Enables OK at the first change.
    m_modified = true;
    m_ok->setEnabled(true);
}

// ---- filling ------------------------------------------------------------------

void ToolDescriptionDlg::fillTools(int select)
{
    {
        // The guard covers only the list refill, so setting the row does not start the module
        // handler. The module list is then filled once, directly.
        Guard g(m_updating);
        m_tools->clear();
        for (const Tool &t : m_db.tools)
            m_tools->addItem(t.name());
        m_tools->setCurrentRow(select);
    }
    fillModules(currentTool() && !currentTool()->modules.empty() ? 0 : -1);
}

void ToolDescriptionDlg::fillModules(int select)
{
    // The tool fields are shown first because the tool selection has just changed.
    showToolFields();
    {
        Guard g(m_updating);
        m_modules->clear();
        if (Tool *t = currentTool())
            for (const Module &m : t->modules)
                m_modules->addItem(m.name());
        m_modules->setCurrentRow(select);
    }
    fillChannels(currentModule() && !currentModule()->channels.empty() ? 0 : -1);
    fillReadings(currentModule() && !currentModule()->readings.empty() ? 0 : -1);
    showModuleFields();
}

void ToolDescriptionDlg::fillChannels(int select)
{
    {
        Guard g(m_updating);
        m_channels->clear();
        if (Module *m = currentModule())
            for (const SDesChnW &c : m->channels)
                m_channels->addItem(QStringLiteral("%1  %2").arg(c.number(), 3).arg(computerHandlingName(c.computerHandling())));
        m_channels->setCurrentRow(select);
    }
    showChannelFields();
}

void ToolDescriptionDlg::fillReadings(int select)
{
    {
        Guard g(m_updating);
        m_readings->clear();
        if (Module *m = currentModule())
            for (const SDesParW &p : m->readings)
                m_readings->addItem(readingText(p));
        m_readings->setCurrentRow(select);
    }
    showReadingFields();
}

void ToolDescriptionDlg::showToolFields()
{
    Guard g(m_updating);
    Tool *t = currentTool();
    // A tool of telemetry 13 has no supply, threshold or gain settings.
    if (t && t->rec.telemetry() == kTelemetryNoSupply && CToolBD::applyNoSupply(t->rec))
        markModified();
    const bool supply = t && t->rec.telemetry() != kTelemetryNoSupply;
    if (t) {
        m_voltage->setValue(t->rec.voltage());
        m_polarity->setCurrentIndex(t->rec.negativePolarity() ? 1 : 0);
        // Thresholds are stored raw and shown divided by 5 with integer division, so raw 47 shows
        // as 9.
        m_thresholdNeg->setValue(t->rec.thresholdNegRaw() / 5);
        m_thresholdPos->setValue(t->rec.thresholdPosRaw() / 5);
        m_gainNeg->setValue(t->rec.gainNeg());
        m_gainPos->setValue(t->rec.gainPos());
        // A telemetry value beyond the list leaves the combo box with no selection.
        m_telemetry->setCurrentIndex(t->rec.telemetry() < kTelemetryCount ? t->rec.telemetry() : -1);
    }
    for (QWidget *w : std::initializer_list<QWidget *>{m_voltage, m_polarity, m_thresholdNeg, m_thresholdPos, m_gainNeg, m_gainPos})
        w->setEnabled(supply);
    m_telemetry->setEnabled(t != nullptr);
    updateActions();
}

void ToolDescriptionDlg::showModuleFields()
{
    Guard g(m_updating);
    Tool *t = currentTool();
    Module *m = currentModule();
    if (m) {
        m_length->setValue(m->rec.length());
        m_current->setValue(m->rec.current());
    }
    m_length->setEnabled(m != nullptr);
    // t is non-null whenever m is, because currentModule looks the module up through currentTool.
    m_current->setEnabled(m && t->rec.telemetry() != kTelemetryNoSupply);
    updateActions();
}

void ToolDescriptionDlg::showChannelFields()
{
    Guard g(m_updating);
    Module *m = currentModule();
    const int c = channel();
    const bool has = m && c >= 0 && c < int(m->channels.size());
    if (has) {
        const SDesChnW &ch = m->channels[size_t(c)];
        m_computerHandling->setCurrentIndex(ch.computerHandling() < kComputerHandlingCount ? ch.computerHandling() : -1);
        m_unitHandling->setCurrentIndex(ch.unitHandling() < kUnitHandlingCount ? ch.unitHandling() : -1);
    }
    m_computerHandling->setEnabled(has);
    m_unitHandling->setEnabled(has);
    updateActions();
}

void ToolDescriptionDlg::showReadingFields()
{
    Guard g(m_updating);
    Module *m = currentModule();
    const int p = reading();
    const bool has = m && p >= 0 && p < int(m->readings.size());
    if (m) {
        // The basic channel can be any existing channel up to kMaxBasicChannel. With 4 channels
        // and a larger limit, the range is 0 to 3, and with no channels it is 0 to 0.
        m_basic->setRange(0, std::max(0, std::min(int(m->channels.size()) - 1, kMaxBasicChannel)));
        m_additional->setRange(0, int(m->readings.size()));
    }
    if (has) {
        const SDesParW &r = m->readings[size_t(p)];
        m_basic->setValue(r.basicChannel());
        m_additional->setValue(r.additional());
        m_point->setValue(r.measurePoint());
    }
    for (QWidget *w : std::initializer_list<QWidget *>{m_basic, m_additional, m_point})
        w->setEnabled(has);
    // Refreshes the module fields, which also re-runs updateActions for the new reading selection.
    showModuleFields();
}

void ToolDescriptionDlg::updateActions()
{
    const Tool *t = currentTool();
    const Module *m = currentModule();
    const int tl = tool(), md = module(), ch = channel(), rd = reading();
    const bool hasChannel = m && ch >= 0 && ch < int(m->channels.size());
    const bool hasReading = m && rd >= 0 && rd < int(m->readings.size());

    // Each Add button is enabled only below its level's maximum count, and module Add also needs a
    // selected tool.
    m_toolButtons.add->setEnabled(m_db.tools.size() < size_t(kMaxTools));
    m_toolButtons.remove->setEnabled(t != nullptr);
    m_toolButtons.up->setEnabled(t && tl > 0);
    m_toolButtons.down->setEnabled(t && tl + 1 < int(m_db.tools.size()));

    m_moduleButtons.add->setEnabled(t && t->modules.size() < size_t(kMaxModules));
    m_moduleButtons.remove->setEnabled(m != nullptr);
    m_moduleButtons.up->setEnabled(m && md > 0);
    m_moduleButtons.down->setEnabled(m && md + 1 < int(t->modules.size()));

    m_channelButtons.add->setEnabled(m && m->channels.size() < size_t(kMaxChannels));
    m_channelButtons.remove->setEnabled(hasChannel);

    // A reading needs a basic channel, so Add stays disabled until the module has at least one
    // channel.
    m_readingButtons.add->setEnabled(m && !m->channels.empty() && m->readings.size() < size_t(kMaxReadings));
    m_readingButtons.remove->setEnabled(hasReading);
    m_readingButtons.up->setEnabled(hasReading && rd > 0);
    m_readingButtons.down->setEnabled(hasReading && rd + 1 < int(m->readings.size()));

    m_exportTool->setEnabled(t != nullptr);
    m_exportModule->setEnabled(m != nullptr);
    // A module can be imported once any tool exists.
    m_importModule->setEnabled(!m_db.tools.empty());
}

// ---- closing ------------------------------------------------------------------

void ToolDescriptionDlg::accept()
{
    // Nothing is written when nothing was modified. The folder is created before the database is
    // saved into it.
    if (m_modified) {
        QDir().mkpath(m_gradDir);
        if (!m_db.save(m_path)) {
            showPendingErrorBox();
            // After a save failure, the dialog stays open with its edits intact.
            return;
        }
    }
    QDialog::accept();
}

void ToolDescriptionDlg::reject()
{
    // Unsaved edits need confirmation. The default answer No keeps the dialog open.
    if (m_modified && !askYesNo(msg(ToolMsg::DiscardChanges), Answer::No))
        return;
    QDialog::reject();
}

bool openToolDescriptionDialog(QWidget *parent, const QString &gradDir)
{
    ToolDescriptionDlg dlg(gradDir, parent);
    // Returns true only when the dialog was accepted and reports that changes were made.
    return dlg.exec() == QDialog::Accepted && dlg.modified();
}

} // namespace kvelt::tools
