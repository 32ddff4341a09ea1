#pragma once
// The "Tools and modules description" dialog: four lists (tools, modules,
// channels, measurable Readings) with their fields, editing buttons, and
// export/import of .exptoo and .expmod files. OK saves the tool description
// file of the interface language in the graduations folder.

#include "tools/ToolBase.h"

#include <QDialog>

class QComboBox;
class QLayout;
class QListWidget;
class QPushButton;
class QSpinBox;

namespace kvelt::tools {

class ToolDescriptionDlg : public QDialog {
    Q_OBJECT
public:
    // Installs the default file into gradDir when none is there, then loads
    // it (an unreadable file shows its message and the lists stay empty).
    ToolDescriptionDlg(const QString &gradDir, QWidget *parent = nullptr);

    const CToolBD &base() const { return m_db; }
    bool modified() const { return m_modified; }
    QString filePath() const { return m_path; }

    // The widgets, for tests and for the keyboard-free checks of the layout.
    QListWidget *toolList() const { return m_tools; }
    QListWidget *moduleList() const { return m_modules; }
    QListWidget *channelList() const { return m_channels; }
    QListWidget *readingList() const { return m_readings; }
    QComboBox *telemetryBox() const { return m_telemetry; }
    QSpinBox *voltageSpin() const { return m_voltage; }
    QSpinBox *currentSpin() const { return m_current; }
    QSpinBox *basicSpin() const { return m_basic; }
    QSpinBox *additionalSpin() const { return m_additional; }
    QPushButton *okButton() const { return m_ok; }
    bool editable() const;

    // Text of a reading in its list: basic channel in two places, the flag
    // letter or a blank, a blank and the mnemonic.
    static QString readingText(const SDesParW &p);

public Q_SLOTS:
    void accept() override;
    void reject() override;

private:
    // The editing buttons beside a list (up and down only where the order
    // of the list can be changed).
    struct ListButtons {
        QPushButton *add = nullptr;
        QPushButton *remove = nullptr;
        QPushButton *up = nullptr;
        QPushButton *down = nullptr;
    };

    void buildUi();
    QWidget *buildToolsBox();
    QWidget *buildModulesBox();
    QWidget *buildChannelsBox();
    QWidget *buildReadingsBox();
    QWidget *buildExchangeRow();
    QLayout *buildClosingRow();
    void connectLists();
    void connectFields();
    QLayout *listButtons(ListButtons &out, void (ToolDescriptionDlg::*add)(), void (ToolDescriptionDlg::*remove)(),
                         void (ToolDescriptionDlg::*move)(int));
    // Enables every button for the current selections.
    void updateActions();
    void fillTools(int select);
    void fillModules(int select);
    void fillChannels(int select);
    void fillReadings(int select);
    void showToolFields();
    void showModuleFields();
    void showChannelFields();
    void showReadingFields();
    void markModified();
    int tool() const;
    int module() const;
    int channel() const;
    int reading() const;
    Tool *currentTool();
    Module *currentModule();

    void addTool();
    void renameTool();
    void deleteTool();
    void moveTool(int delta);
    void addModule();
    void renameModule();
    void deleteModule();
    void moveModule(int delta);
    void addChannel();
    void renumberChannel();
    void deleteChannel();
    void addReading();
    void renameReading();
    void deleteReading();
    void moveReading(int delta);
    void exportTool();
    void exportModule();
    void importTool();
    void importModule();
    QString exportFolder();
    void toolFieldEdited();
    void moduleFieldEdited();
    void channelFieldEdited();
    void readingFieldEdited();

    CToolBD m_db;
    QString m_gradDir;
    QString m_path;
    bool m_modified = false;
    int m_updating = 0;

    QWidget *m_body = nullptr;
    QListWidget *m_tools = nullptr;
    QListWidget *m_modules = nullptr;
    QListWidget *m_channels = nullptr;
    QListWidget *m_readings = nullptr;
    QSpinBox *m_voltage = nullptr;
    QComboBox *m_polarity = nullptr;
    QSpinBox *m_thresholdNeg = nullptr;
    QSpinBox *m_thresholdPos = nullptr;
    QSpinBox *m_gainNeg = nullptr;
    QSpinBox *m_gainPos = nullptr;
    QComboBox *m_telemetry = nullptr;
    QSpinBox *m_length = nullptr;
    QSpinBox *m_current = nullptr;
    QComboBox *m_computerHandling = nullptr;
    QComboBox *m_unitHandling = nullptr;
    QSpinBox *m_basic = nullptr;
    QSpinBox *m_additional = nullptr;
    QSpinBox *m_point = nullptr;
    ListButtons m_toolButtons, m_moduleButtons, m_channelButtons, m_readingButtons;
    QPushButton *m_exportTool = nullptr;
    QPushButton *m_exportModule = nullptr;
    QPushButton *m_importModule = nullptr;
    QPushButton *m_ok = nullptr;
};

// Opens the dialog modally over `parent` for the graduations folder
// `gradDir` (menu Measurings > Tools > Description..., command 12811).
// Returns true when the descriptions were saved.
bool openToolDescriptionDialog(QWidget *parent, const QString &gradDir);

} // namespace kvelt::tools
