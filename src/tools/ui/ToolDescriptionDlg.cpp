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

// The last folders of exchange with other installations (shared with the
// Research export and import).
const QString kExportTo = QStringLiteral("Export to");
const QString kImportFrom = QStringLiteral("Import from");

QSpinBox *spin(int lo, int hi)
{
    auto *s = new QSpinBox;
    s->setRange(lo, hi);
    s->setAccelerated(true);
    return s;
}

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
    if (!QFileInfo::exists(m_path) && !installDefaultToolFile(gradDir))
        showPendingErrorBox();
    if (QFileInfo::exists(m_path) && !m_db.load(m_path)) {
        // A file that cannot be read is never replaced from here: the lists
        // stay empty and nothing can be edited until the file is repaired
        // or removed (then the defaults are installed again).
        showPendingErrorBox();
        m_body->setEnabled(false);
    }
    fillTools(m_db.tools.empty() ? -1 : 0);
    m_ok->setEnabled(false);
}

void ToolDescriptionDlg::buildUi()
{
    auto listButtons = [this](QList<QPushButton *> &out, bool movable, auto add, auto del, auto up, auto down) {
        auto *col = new QVBoxLayout;
        auto make = [&](int text, auto slot) {
            auto *b = new QPushButton(msg(text));
            b->setAutoDefault(false);
            connect(b, &QPushButton::clicked, this, slot);
            col->addWidget(b);
            out << b;
        };
        make(ToolMsg::Add, add);
        make(ToolMsg::Delete, del);
        if (movable) {
            make(ToolMsg::Up, up);
            make(ToolMsg::Down, down);
        }
        col->addStretch();
        return col;
    };
    auto group = [](int title, QListWidget *list, QLayout *buttons, QLayout *fields) {
        auto *g = new QGroupBox(msg(title));
        auto *h = new QHBoxLayout(g);
        h->addWidget(list, 1);
        h->addLayout(buttons);
        auto *v = new QVBoxLayout;
        v->addLayout(fields);
        v->addStretch();
        h->addLayout(v);
        return g;
    };
    const QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);

    // Tools
    m_tools = new QListWidget;
    m_tools->setMinimumWidth(230);
    m_voltage = spin(0, 511);
    m_polarity = new QComboBox;
    m_polarity->addItems({QStringLiteral("+"), QStringLiteral("–")});
    m_thresholdNeg = spin(0, 100);
    m_thresholdPos = spin(0, 100);
    m_gainNeg = spin(1, 31);
    m_gainPos = spin(1, 31);
    m_telemetry = new QComboBox;
    for (int i = 0; i < kTelemetryCount; ++i)
        m_telemetry->addItem(telemetryName(i));
    auto *toolFields = new QFormLayout;
    toolFields->addRow(msg(ToolMsg::Telemetry), m_telemetry);
    toolFields->addRow(msg(ToolMsg::Voltage), m_voltage);
    toolFields->addRow(msg(ToolMsg::Polarity), m_polarity);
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
    toolFields->addRow(msg(ToolMsg::Threshold), pair(m_thresholdNeg, m_thresholdPos));
    toolFields->addRow(msg(ToolMsg::Gain), pair(m_gainNeg, m_gainPos));
    auto *toolsBox = group(ToolMsg::ToolsList, m_tools,
                           listButtons(m_toolButtons, true, &ToolDescriptionDlg::addTool, &ToolDescriptionDlg::deleteTool,
                                       [this] { moveTool(-1); }, [this] { moveTool(1); }),
                           toolFields);

    // Modules
    m_modules = new QListWidget;
    m_length = spin(0, 1023);
    m_current = spin(0, 1023);
    auto *moduleFields = new QFormLayout;
    moduleFields->addRow(msg(ToolMsg::Length), m_length);
    moduleFields->addRow(msg(ToolMsg::Current), m_current);
    auto *modulesBox = group(ToolMsg::ModulesList, m_modules,
                             listButtons(m_moduleButtons, true, &ToolDescriptionDlg::addModule, &ToolDescriptionDlg::deleteModule,
                                         [this] { moveModule(-1); }, [this] { moveModule(1); }),
                             moduleFields);

    // Channels
    m_channels = new QListWidget;
    m_channels->setFont(fixed);
    m_computerHandling = new QComboBox;
    for (int i = 0; i < kComputerHandlingCount; ++i)
        m_computerHandling->addItem(computerHandlingName(i));
    m_unitHandling = new QComboBox;
    for (int i = 0; i < kUnitHandlingCount; ++i)
        m_unitHandling->addItem(unitHandlingName(i));
    auto *channelFields = new QVBoxLayout;
    channelFields->addWidget(new QLabel(msg(ToolMsg::ComputerHandling)));
    channelFields->addWidget(m_computerHandling);
    channelFields->addWidget(new QLabel(msg(ToolMsg::UnitHandling)));
    channelFields->addWidget(m_unitHandling);
    auto *channelsBox = group(ToolMsg::ChannelsList, m_channels,
                              listButtons(m_channelButtons, false, &ToolDescriptionDlg::addChannel,
                                          &ToolDescriptionDlg::deleteChannel, [] {}, [] {}),
                              channelFields);

    // Readings
    m_readings = new QListWidget;
    m_readings->setFont(fixed);
    m_basic = spin(0, 0);
    m_additional = spin(0, 0);
    m_point = spin(0, 1023);
    auto *readingFields = new QFormLayout;
    readingFields->addRow(msg(ToolMsg::Basic), m_basic);
    readingFields->addRow(msg(ToolMsg::Additional), m_additional);
    readingFields->addRow(msg(ToolMsg::MeasurePoint), m_point);
    auto *readingsBox = group(ToolMsg::ReadingsList, m_readings,
                              listButtons(m_readingButtons, true, &ToolDescriptionDlg::addReading,
                                          &ToolDescriptionDlg::deleteReading, [this] { moveReading(-1); },
                                          [this] { moveReading(1); }),
                              readingFields);

    m_body = new QWidget;
    auto *grid = new QGridLayout(m_body);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->addWidget(toolsBox, 0, 0);
    grid->addWidget(modulesBox, 0, 1);
    grid->addWidget(channelsBox, 1, 0);
    grid->addWidget(readingsBox, 1, 1);

    auto *exchange = new QWidget;
    auto *bottom = new QHBoxLayout(exchange);
    bottom->setContentsMargins(0, 0, 0, 0);
    auto button = [this, bottom](int text, void (ToolDescriptionDlg::*slot)()) {
        auto *b = new QPushButton(msg(text));
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, slot);
        bottom->addWidget(b);
        return b;
    };
    m_exportTool = button(ToolMsg::ExportTool, &ToolDescriptionDlg::exportTool);
    m_exportModule = button(ToolMsg::ExportModule, &ToolDescriptionDlg::exportModule);
    button(ToolMsg::ImportTool, &ToolDescriptionDlg::importTool);
    m_importModule = button(ToolMsg::ImportModule, &ToolDescriptionDlg::importModule);
    bottom->addStretch();
    grid->addWidget(exchange, 2, 0, 1, 2);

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

    auto *top = new QVBoxLayout(this);
    top->addWidget(m_body);
    top->addLayout(closing);

    connect(m_tools, &QListWidget::currentRowChanged, this, [this] {
        if (!m_updating)
            fillModules(m_db.tools.empty() || tool() < 0 || currentTool()->modules.empty() ? -1 : 0);
    });
    connect(m_modules, &QListWidget::currentRowChanged, this, [this] {
        if (!m_updating) {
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
    connect(m_tools, &QListWidget::itemDoubleClicked, this, &ToolDescriptionDlg::renameTool);
    connect(m_modules, &QListWidget::itemDoubleClicked, this, &ToolDescriptionDlg::renameModule);
    connect(m_channels, &QListWidget::itemDoubleClicked, this, &ToolDescriptionDlg::renumberChannel);
    connect(m_readings, &QListWidget::itemDoubleClicked, this, &ToolDescriptionDlg::renameReading);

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
    m_modified = true;
    m_ok->setEnabled(true);
}

// ---- filling ------------------------------------------------------------------

void ToolDescriptionDlg::fillTools(int select)
{
    {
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
        m_thresholdNeg->setValue(t->rec.thresholdNegRaw() / 5);
        m_thresholdPos->setValue(t->rec.thresholdPosRaw() / 5);
        m_gainNeg->setValue(t->rec.gainNeg());
        m_gainPos->setValue(t->rec.gainPos());
        m_telemetry->setCurrentIndex(t->rec.telemetry() < kTelemetryCount ? t->rec.telemetry() : -1);
    }
    for (QWidget *w : std::initializer_list<QWidget *>{m_voltage, m_polarity, m_thresholdNeg, m_thresholdPos, m_gainNeg, m_gainPos})
        w->setEnabled(supply);
    m_telemetry->setEnabled(t != nullptr);
    m_toolButtons[1]->setEnabled(t != nullptr);
    m_toolButtons[2]->setEnabled(t && tool() > 0);
    m_toolButtons[3]->setEnabled(t && tool() + 1 < int(m_db.tools.size()));
    m_toolButtons[0]->setEnabled(m_db.tools.size() < size_t(kMaxTools));
    m_exportTool->setEnabled(t != nullptr);
    m_moduleButtons[0]->setEnabled(t && t->modules.size() < size_t(kMaxModules));
    m_importModule->setEnabled(!m_db.tools.empty());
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
    m_current->setEnabled(m && t->rec.telemetry() != kTelemetryNoSupply);
    m_moduleButtons[1]->setEnabled(m != nullptr);
    m_moduleButtons[2]->setEnabled(m && module() > 0);
    m_moduleButtons[3]->setEnabled(m && t && module() + 1 < int(t->modules.size()));
    m_exportModule->setEnabled(m != nullptr);
    m_channelButtons[0]->setEnabled(m && m->channels.size() < size_t(kMaxChannels));
    m_readingButtons[0]->setEnabled(m && !m->channels.empty() && m->readings.size() < size_t(kMaxReadings));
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
    m_channelButtons[1]->setEnabled(has);
}

void ToolDescriptionDlg::showReadingFields()
{
    Guard g(m_updating);
    Module *m = currentModule();
    const int p = reading();
    const bool has = m && p >= 0 && p < int(m->readings.size());
    if (m) {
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
    m_readingButtons[1]->setEnabled(has);
    m_readingButtons[2]->setEnabled(has && p > 0);
    m_readingButtons[3]->setEnabled(has && p + 1 < int(m->readings.size()));
    showModuleFields();
}

// ---- field edits ------------------------------------------------------------------

void ToolDescriptionDlg::toolFieldEdited()
{
    Tool *t = currentTool();
    if (m_updating || !t)
        return;
    SDesTooW &r = t->rec;
    const QByteArray before = r.raw();
    // Only the field that differs from what is shown is written, so stored
    // values the fields show rounded (thresholds not a multiple of 5, a gain
    // of 0 shown as 1) stay as they are.
    if (m_telemetry->currentIndex() >= 0 && m_telemetry->currentIndex() != r.telemetry())
        r.setTelemetry(m_telemetry->currentIndex());
    if (m_voltage->value() != r.voltage())
        r.setVoltage(m_voltage->value());
    if ((m_polarity->currentIndex() == 1) != r.negativePolarity())
        r.setNegativePolarity(m_polarity->currentIndex() == 1);
    if (m_thresholdNeg->value() != r.thresholdNegRaw() / 5)
        r.setThresholdNegRaw(m_thresholdNeg->value() * 5);
    if (m_thresholdPos->value() != r.thresholdPosRaw() / 5)
        r.setThresholdPosRaw(m_thresholdPos->value() * 5);
    if (m_gainNeg->value() != r.gainNeg())
        r.setGainNeg(m_gainNeg->value());
    if (m_gainPos->value() != r.gainPos())
        r.setGainPos(m_gainPos->value());
    if (r.raw() != before)
        markModified();
    showToolFields();
    showModuleFields();
}

void ToolDescriptionDlg::moduleFieldEdited()
{
    Module *m = currentModule();
    if (m_updating || !m)
        return;
    m->rec.setLength(m_length->value());
    m->rec.setCurrent(m_current->value());
    markModified();
}

void ToolDescriptionDlg::channelFieldEdited()
{
    Module *m = currentModule();
    const int c = channel();
    if (m_updating || !m || c < 0)
        return;
    SDesChnW &ch = m->channels[size_t(c)];
    if (m_computerHandling->currentIndex() >= 0)
        ch.setComputerHandling(m_computerHandling->currentIndex());
    if (m_unitHandling->currentIndex() >= 0)
        ch.setUnitHandling(m_unitHandling->currentIndex());
    markModified();
    fillChannels(c);
}

void ToolDescriptionDlg::readingFieldEdited()
{
    Module *m = currentModule();
    const int p = reading();
    if (m_updating || !m || p < 0)
        return;
    SDesParW &r = m->readings[size_t(p)];
    // A reading cannot be its own second argument: the spin steps over it.
    int additional = m_additional->value();
    if (additional == p + 1) {
        additional = additional > r.additional() ? additional + 1 : additional - 1;
        if (additional > m_additional->maximum())
            additional = r.additional();
    }
    const bool ok = m_db.setBasicChannel(tool(), module(), p, m_basic->value())
        && m_db.setAdditional(tool(), module(), p, additional);
    if (!ok)
        showPendingErrorBox();
    r.setMeasurePoint(m_point->value());
    markModified();
    fillReadings(p);
}

// ---- list operations ------------------------------------------------------------

void ToolDescriptionDlg::addTool()
{
    int index = -1;
    if (!m_db.addTool(msg(ToolMsg::NewTool) + QStringLiteral(" %1").arg(m_db.tools.size() + 1), &index)) {
        showPendingErrorBox();
        return;
    }
    markModified();
    fillTools(index);
    renameTool();
}

void ToolDescriptionDlg::renameTool()
{
    Tool *t = currentTool();
    if (!t)
        return;
    bool ok = false;
    const QString name = QInputDialog::getText(this, msg(ToolMsg::ToolsList), msg(ToolMsg::NameCaption), QLineEdit::Normal, t->name(), &ok);
    if (!ok || name == t->name())
        return;
    if (!m_db.renameTool(tool(), name)) {
        showPendingErrorBox();
        return;
    }
    markModified();
    fillTools(tool());
}

void ToolDescriptionDlg::deleteTool()
{
    Tool *t = currentTool();
    if (!t || !confirm(msgf(ToolMsg::DeleteToolQuestion, {t->name()})))
        return;
    const int i = tool();
    m_db.deleteTool(i);
    markModified();
    fillTools(std::min(i, int(m_db.tools.size()) - 1));
}

void ToolDescriptionDlg::moveTool(int delta)
{
    if (!currentTool())
        return;
    const int j = m_db.moveTool(tool(), delta);
    if (j != tool())
        markModified();
    fillTools(j);
}

void ToolDescriptionDlg::addModule()
{
    Tool *t = currentTool();
    if (!t)
        return;
    int index = -1;
    if (!m_db.addModule(tool(), msg(ToolMsg::NewModule) + QStringLiteral(" %1").arg(t->modules.size() + 1), &index)) {
        showPendingErrorBox();
        return;
    }
    markModified();
    fillModules(index);
    renameModule();
}

void ToolDescriptionDlg::renameModule()
{
    Module *m = currentModule();
    if (!m)
        return;
    bool ok = false;
    const QString name = QInputDialog::getText(this, msg(ToolMsg::ModulesList), msg(ToolMsg::NameCaption), QLineEdit::Normal, m->name(), &ok);
    if (!ok || name == m->name())
        return;
    if (!m_db.renameModule(tool(), module(), name)) {
        showPendingErrorBox();
        return;
    }
    markModified();
    fillModules(module());
}

void ToolDescriptionDlg::deleteModule()
{
    Module *m = currentModule();
    if (!m || !confirm(msgf(ToolMsg::DeleteModuleQuestion, {m->name()})))
        return;
    const int i = module();
    m_db.deleteModule(tool(), i);
    markModified();
    fillModules(std::min(i, int(currentTool()->modules.size()) - 1));
}

void ToolDescriptionDlg::moveModule(int delta)
{
    if (!currentModule())
        return;
    const int j = m_db.moveModule(tool(), module(), delta);
    if (j != module())
        markModified();
    fillModules(j);
}

void ToolDescriptionDlg::addChannel()
{
    if (!currentModule())
        return;
    int index = -1;
    if (!m_db.addChannel(tool(), module(), &index)) {
        showPendingErrorBox();
        return;
    }
    markModified();
    fillChannels(index);
    showReadingFields();
}

void ToolDescriptionDlg::renumberChannel()
{
    Module *m = currentModule();
    const int c = channel();
    if (!m || c < 0)
        return;
    bool ok = false;
    const int n = QInputDialog::getInt(this, msg(ToolMsg::ChannelsList), msg(ToolMsg::ChannelNumberCaption),
                                       m->channels[size_t(c)].number(), 0, 255, 1, &ok);
    if (!ok || n == m->channels[size_t(c)].number())
        return;
    m->channels[size_t(c)].setNumber(n);
    markModified();
    fillChannels(c);
}

void ToolDescriptionDlg::deleteChannel()
{
    const int c = channel();
    if (!currentModule() || c < 0)
        return;
    if (!m_db.deleteChannel(tool(), module(), c)) {
        showPendingErrorBox();
        return;
    }
    markModified();
    fillChannels(std::min(c, int(currentModule()->channels.size()) - 1));
    fillReadings(reading());
}

void ToolDescriptionDlg::addReading()
{
    Module *m = currentModule();
    if (!m)
        return;
    bool ok = false;
    const QString mnemonic = QInputDialog::getText(this, msg(ToolMsg::ReadingsList), msg(ToolMsg::MnemonicCaption),
                                                   QLineEdit::Normal, msg(ToolMsg::NewReading), &ok);
    if (!ok)
        return;
    int index = -1;
    if (!m_db.addReading(tool(), module(), mnemonic, &index)) {
        showPendingErrorBox();
        return;
    }
    markModified();
    fillReadings(index);
}

void ToolDescriptionDlg::renameReading()
{
    Module *m = currentModule();
    const int p = reading();
    if (!m || p < 0)
        return;
    bool ok = false;
    const QString mnemonic = QInputDialog::getText(this, msg(ToolMsg::ReadingsList), msg(ToolMsg::MnemonicCaption),
                                                   QLineEdit::Normal, m->readings[size_t(p)].mnemonic(), &ok);
    if (!ok || mnemonic == m->readings[size_t(p)].mnemonic())
        return;
    if (!m_db.renameReading(tool(), module(), p, mnemonic)) {
        showPendingErrorBox();
        return;
    }
    markModified();
    fillReadings(p);
}

void ToolDescriptionDlg::deleteReading()
{
    const int p = reading();
    if (!currentModule() || p < 0)
        return;
    if (!m_db.deleteReading(tool(), module(), p)) {
        showPendingErrorBox();
        return;
    }
    markModified();
    fillReadings(std::min(p, int(currentModule()->readings.size()) - 1));
}

void ToolDescriptionDlg::moveReading(int delta)
{
    const int p = reading();
    if (!currentModule() || p < 0)
        return;
    const int j = m_db.moveReading(tool(), module(), p, delta);
    if (j != p)
        markModified();
    fillReadings(j);
}

// ---- exchange -------------------------------------------------------------------

QString ToolDescriptionDlg::exportFolder()
{
    SettingsStore &s = SettingsStore::instance();
    const QString last = s.readString(SettingsRoot::User, kExportTo).value_or(QDir::homePath());
    const QString dir = QFileDialog::getExistingDirectory(this, msg(ToolMsg::ExportFolder), last);
    if (!dir.isEmpty())
        s.writeString(SettingsRoot::User, kExportTo, dir);
    return dir;
}

void ToolDescriptionDlg::exportTool()
{
    if (!currentTool())
        return;
    if (!CToolBD::checkFileNamePart(currentTool()->name())) {
        showPendingErrorBox();
        return;
    }
    const QString dir = exportFolder();
    if (!dir.isEmpty() && m_db.exportTool(tool(), dir) == Exchange::Failed)
        showPendingErrorBox();
}

void ToolDescriptionDlg::exportModule()
{
    if (!currentModule())
        return;
    if (!CToolBD::checkFileNamePart(currentModule()->name())) {
        showPendingErrorBox();
        return;
    }
    const QString dir = exportFolder();
    if (!dir.isEmpty() && m_db.exportModule(tool(), module(), dir) == Exchange::Failed)
        showPendingErrorBox();
}

void ToolDescriptionDlg::importTool()
{
    SettingsStore &s = SettingsStore::instance();
    const QString last = s.readString(SettingsRoot::User, kImportFrom).value_or(QDir::homePath());
    const QString file = QFileDialog::getOpenFileName(this, msg(ToolMsg::ImportTool), last, msg(ToolMsg::ToolFilesFilter));
    if (file.isEmpty())
        return;
    s.writeString(SettingsRoot::User, kImportFrom, QFileInfo(file).absolutePath());
    int index = -1;
    const Exchange r = m_db.importTool(file, &index);
    if (r == Exchange::Failed) {
        showPendingErrorBox();
        return;
    }
    if (r == Exchange::Cancelled)
        return;
    markModified();
    fillTools(index);
}

void ToolDescriptionDlg::importModule()
{
    SettingsStore &s = SettingsStore::instance();
    const QString last = s.readString(SettingsRoot::User, kImportFrom).value_or(QDir::homePath());
    const QString file = QFileDialog::getOpenFileName(this, msg(ToolMsg::ImportModule), last, msg(ToolMsg::ModuleFilesFilter));
    if (file.isEmpty())
        return;
    s.writeString(SettingsRoot::User, kImportFrom, QFileInfo(file).absolutePath());
    int t = -1, m = -1;
    const Exchange r = m_db.importModule(file, &t, &m);
    if (r == Exchange::Failed) {
        showPendingErrorBox();
        return;
    }
    if (r == Exchange::Cancelled)
        return;
    markModified();
    fillTools(t);
    fillModules(m);
}

// ---- closing ------------------------------------------------------------------

void ToolDescriptionDlg::accept()
{
    if (m_modified) {
        QDir().mkpath(m_gradDir);
        if (!m_db.save(m_path)) {
            showPendingErrorBox();
            return;
        }
    }
    QDialog::accept();
}

void ToolDescriptionDlg::reject()
{
    if (m_modified && !askYesNo(msg(ToolMsg::DiscardChanges), Answer::No))
        return;
    QDialog::reject();
}

bool openToolDescriptionDialog(QWidget *parent, const QString &gradDir)
{
    ToolDescriptionDlg dlg(gradDir, parent);
    return dlg.exec() == QDialog::Accepted && dlg.modified();
}

} // namespace kvelt::tools
