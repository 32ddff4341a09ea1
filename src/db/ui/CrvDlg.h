#pragma once
// The curves dialog (CCrvDlg, browse mode): Researches, Runs and curves of
// the working well with their information and removal buttons; and the
// "Select Research" dialog (CResDlg) in its Research and Run modes. Both
// share the remembered Research and Run of the program run.

#include "db/DbLists.h"

#include <QDialog>
#include <functional>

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
    void remember() const;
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

class CCrvDlg : public QDialog {
public:
    enum Mode { Browse = 0 };
    CCrvDlg(const QString &wellDir, const ReferenceData &refs, QWidget *parent = nullptr);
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
