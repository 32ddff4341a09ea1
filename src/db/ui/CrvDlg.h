#pragma once
// The curves dialog (CCrvDlg): Researches, Runs and curves of the working
// well with their information and removal buttons, in its browse mode and
// in its program-input mode (a program's choice of an input curve); and the
// "Select Research" dialog (CResDlg) in its Research and Run modes. Both
// share the remembered Research and Run of the program run.

#include "db/DbLists.h"
#include "db/RunFile.h"

#include <QDialog>
#include <functional>

class QHBoxLayout;
class QLabel;
class QListWidget;

namespace kvelt {
class ReferenceData;
}

namespace kvelt::db::ui {

// The remembered Research and Run (program-wide, not saved between runs).
struct RememberedRun {
    QString research;
    QString run; // display name
};
RememberedRun &rememberedRun();

// What the Research and Run buttons of both dialogs do.
class ResearchRunPanel {
public:
    ResearchRunPanel(QWidget *owner, const QString &wellDir, const ReferenceData &refs);
    QListWidget *researches() const { return m_researches; }
    QListWidget *runs() const { return m_runs; }
    bool buildResearches(); // false: the list could not be built (message shown)
    void researchChanged();
    void researchInfo();
    void removeResearch();
    void runInfo();
    void removeRun();
    QString researchName() const;   // selected, or empty
    QString researchDir() const;
    QString runFolder() const;      // selected Run folder name, or empty
    QString runDisplay() const;
    QString runDir() const;
    void selectRemembered();
    // Selects a Research by name and one of its Runs by folder name.
    void selectRun(const QString &research, const QString &runFolder);
    void remember() const;
    // The Research and Run columns with their information and removal
    // buttons, added to `row`.
    void addColumns(QHBoxLayout *row);
    std::function<void()> runChanged;

    CListRes resList;
    CListLog logList;

private:
    QWidget *m_owner;
    QString m_wellDir;
    const ReferenceData &m_refs;
    QListWidget *m_researches;
    QListWidget *m_runs;
};

// What a program asks the curves dialog in its program-input mode: the
// curves listed fit the type and the name pattern (see curveFitsInput), the
// prompt is the title, and the dialog opens on the Research and Run given
// (the remembered ones when empty).
struct ProgramInput {
    QString type, pattern, prompt;
    QString research, runFolder;
};

class CCrvDlg : public QDialog {
public:
    enum Mode { Browse = 0, ProgramInputMode = 3 };
    CCrvDlg(const QString &wellDir, const ReferenceData &refs, QWidget *parent = nullptr, const ProgramInput *input = nullptr);
    Mode mode() const { return m_mode; }
    // Program-input mode: OK with the chosen curve's descriptor read from
    // its Run (a failed read ends the dialog with Cancel).
    void accept() override;
    const SCrvW &chosenCurve() const { return m_chosen; }
    QString chosenRunDir() const { return m_chosenRunDir; }
    ~CCrvDlg() override;
    int exec() override;
    void done(int r) override;
    ResearchRunPanel &panel() { return m_panel; }
    QListWidget *curves() const { return m_curves; }
    void curveInfo();
    void removeCurve();

private:
    void runChanged();
    const ReferenceData &m_refs;
    ResearchRunPanel m_panel;
    QListWidget *m_curves;
    CListCrv m_curveList;
    bool m_usable = false;
    Mode m_mode = Browse;
    ProgramInput m_input;
    SCrvW m_chosen;
    QString m_chosenRunDir;
};

class CResDlg : public QDialog {
public:
    enum Mode { ResearchMode, RunMode };
    CResDlg(Mode mode, const QString &wellDir, const QString &field, const QString &wellNumber, const QString &pad,
            const ReferenceData &refs, const QString &preselect = {}, const QString &note = {}, QWidget *parent = nullptr);
    int exec() override;
    void accept() override;
    void done(int r) override;
    ResearchRunPanel &panel() { return m_panel; }
    QString researchName() const { return m_research; }
    QString runDisplayName() const { return m_runDisplay; }
    QString runFolderName() const { return m_runFolder; }

private:
    Mode m_mode;
    ResearchRunPanel m_panel;
    bool m_usable = false;
    QString m_research, m_runDisplay, m_runFolder;
};

} // namespace kvelt::db::ui
