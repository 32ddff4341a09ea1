// The editing of the tool description dialog: the fields of the selected
// entries, the operations on the four lists and the exchange of tools and
// modules with other installations.
#include "tools/ui/ToolDescriptionDlg.h"
#include "tools/ToolTexts.h"

#include "base/Messages.h"
#include "base/PendingError.h"
#include "base/SettingsStore.h"
#include "base/UserInteraction.h"

#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>

#include <algorithm>

namespace kvelt::tools {

namespace {

// The last folders of exchange with other installations (shared with the
// Research export and import).
const QString kExportTo = QStringLiteral("Export to");
// Keys in the user settings: exportFolder stores the folder chosen for an export under kExportTo,
// and each import stores the folder of the opened file under kImportFrom.
const QString kImportFrom = QStringLiteral("Import from");

} // namespace

// ---- field edits ------------------------------------------------------------------

void ToolDescriptionDlg::toolFieldEdited()
{
    // The method returns without writing while m_updating is nonzero, so widget changes made while
    // it is set do not flow back into the record.
    Tool *t = currentTool();
    if (m_updating || !t)
        return;
    SDesTooW &r = t->rec;
    // The raw bytes are kept so that only a real change of the record marks the base modified,
    // even though several setters may run.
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
    // Thresholds are shown in fifths of the raw value: a stored 23 shows as 4, and while the spin
    // still shows 4 nothing is written, so 23 stays; changing the spin to 5 stores 25.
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
    // Both field groups are shown again from the stored record after the write, so the widgets
    // show the values as they were saved.
    showToolFields();
    showModuleFields();
}

void ToolDescriptionDlg::moduleFieldEdited()
{
    Module *m = currentModule();
    if (m_updating || !m)
        return;
    // Both values are written and the base marked modified on every call, even when neither value
    // changed.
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
    // An index of -1 (no entry chosen in the combo) leaves that handling value untouched.
    if (m_computerHandling->currentIndex() >= 0)
        ch.setComputerHandling(m_computerHandling->currentIndex());
    if (m_unitHandling->currentIndex() >= 0)
        ch.setUnitHandling(m_unitHandling->currentIndex());
    markModified();
    // The channel list is refilled with the same row selected, so its text follows the new
    // handling values.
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
    // The spin counts readings from 1, so p + 1 is this reading itself. For p = 2 with a stored 2,
    // stepping up to 3 jumps to 4; with a stored 4, stepping down to 3 jumps to 2. A jump past the
    // spin's maximum keeps the stored value.
    if (additional == p + 1) {
        additional = additional > r.additional() ? additional + 1 : additional - 1;
        if (additional > m_additional->maximum())
            additional = r.additional();
    }
    // setAdditional runs only when setBasicChannel succeeds; on either failure the pending error
    // is shown, but the measure point is still written and the base marked modified.
    const bool ok = m_db.setBasicChannel(tool(), module(), p, m_basic->value())
        && m_db.setAdditional(tool(), module(), p, additional);
    if (!ok)
        showPendingErrorBox();
    r.setMeasurePoint(m_point->value());
    markModified();
    // Refilling redraws the reading's text, which starts with its basic channel, and keeps row p
    // selected.
    fillReadings(p);
}

// ---- list operations ------------------------------------------------------------

void ToolDescriptionDlg::addTool()
{
    int index = -1;
    // The default name numbers the new tool after the current count: with 3 tools it is the "new
    // tool" text plus " 4". The base reports the new position through index.
    if (!m_db.addTool(msg(ToolMsg::NewTool) + QStringLiteral(" %1").arg(m_db.tools.size() + 1), &index)) {
        showPendingErrorBox();
        return;
    }
    markModified();
    fillTools(index);
    // The name prompt follows at once; cancelling it keeps the default name.
    renameTool();
}

void ToolDescriptionDlg::renameTool()
{
    Tool *t = currentTool();
    if (!t)
        return;
    bool ok = false;
    const QString name = QInputDialog::getText(this, msg(ToolMsg::ToolsList), msg(ToolMsg::NameCaption), QLineEdit::Normal, t->name(), &ok);
    // Cancelling the prompt or keeping the same name leaves the base and the modified flag
    // untouched.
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
    // The same row stays selected, or the last one if the deleted tool was last: deleting row 4 of
    // 5 selects row 3, and deleting the only tool passes -1.
    fillTools(std::min(i, int(m_db.tools.size()) - 1));
}

void ToolDescriptionDlg::moveTool(int delta)
{
    if (!currentTool())
        return;
    // moveTool returns the tool's new position; at either end of the list it returns the old one
    // and nothing is marked modified.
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
    // As with tools, the default module name numbers the module after the tool's current module
    // count, and the name prompt follows.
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
    // The tool stays selected after the module is deleted, so currentTool() still gives the list
    // whose new size bounds the selection.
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
    // The reading fields are shown again because the module's set of channels has changed.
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
    // The readings are redrawn with the same row selected, since their texts show basic channels
    // that may refer to the deleted channel.
    fillReadings(reading());
}

void ToolDescriptionDlg::addReading()
{
    Module *m = currentModule();
    if (!m)
        return;
    bool ok = false;
    // Unlike tools and modules, a reading is added only after its mnemonic is entered; cancelling
    // the prompt adds nothing.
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
    // The same row stays selected, or the new last row, or -1 once the module has no readings.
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
    // A move that leaves the reading in place, at either end of the list, does not mark the base
    // modified.
    fillReadings(j);
}

// ---- exchange -------------------------------------------------------------------

QString ToolDescriptionDlg::exportFolder()
{
    SettingsStore &s = SettingsStore::instance();
    // Without a stored folder the dialog opens at the user's home folder.
    const QString last = s.readString(SettingsRoot::User, kExportTo).value_or(QDir::homePath());
    const QString dir = QFileDialog::getExistingDirectory(this, msg(ToolMsg::ExportFolder), last);
    // An empty result means the folder dialog was cancelled; nothing is stored and the callers
    // then skip the export.
    if (!dir.isEmpty())
        s.writeString(SettingsRoot::User, kExportTo, dir);
    return dir;
}

void ToolDescriptionDlg::exportTool()
{
    if (!currentTool())
        return;
    // The name is checked as part of a file name before any folder is asked for, so a name that
    // cannot be used stops the export at once.
    if (!CToolBD::checkFileNamePart(currentTool()->name())) {
        showPendingErrorBox();
        return;
    }
    const QString dir = exportFolder();
    // Only a Failed result shows a message; other results end the export silently.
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
    // The folder of the chosen file, not the file, becomes the starting point of the next import.
    s.writeString(SettingsRoot::User, kImportFrom, QFileInfo(file).absolutePath());
    int index = -1;
    const Exchange r = m_db.importTool(file, &index);
    if (r == Exchange::Failed) {
        showPendingErrorBox();
        return;
    }
    // A cancelled import returns without marking the base modified or refilling the lists.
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
    // The tool that received the module is selected first, because the module list is filled from
    // the current tool; only then can row m be selected in it.
    fillTools(t);
    fillModules(m);
}

} // namespace kvelt::tools
