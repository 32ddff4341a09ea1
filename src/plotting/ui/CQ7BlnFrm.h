#pragma once
// CQ7BlnFrm: the window of a Blank (document kind 131). Its view draws the
// Blank's layout with the renderer of Plottings (the depth column, the
// grid and the entries' names in the header); Enter or Service / Plotting
// Blank / Edit opens the graphical view editor in Blank mode. Closing with
// changes asks 17157.

#include "app/ui/ChildFrame.h"

#include <QPointer>
#include <memory>

namespace kvelt {
class MainWindow;
}

namespace kvelt::plotting {

class CQ7BlnDoc;
class CQ7PlnView;
class CEditGrfDlg;

class CQ7BlnFrm : public ChildFrame {
    Q_OBJECT
public:
    explicit CQ7BlnFrm(std::unique_ptr<CQ7BlnDoc> doc, MainWindow *main, QWidget *parent = nullptr);
    ~CQ7BlnFrm() override;

    CQ7BlnDoc *document() const { return m_doc.get(); }
    CQ7PlnView *view() const { return m_view; }
    CEditGrfDlg *editor() const { return m_editor; }

    QString documentFile() const override;
    bool handlesCommand(int id) const override;
    bool commandEnabled(int id) const override;
    std::optional<bool> commandChecked(int id) const override;
    void runCommand(int id) override;

    // The commands' work (also used by tests).
    bool save();
    bool saveAs();
    CEditGrfDlg *edit();
    void lookAtRun();

protected:
    void closeEvent(QCloseEvent *e) override;

private:
    void updateTitle();

    std::unique_ptr<CQ7BlnDoc> m_doc;
    MainWindow *m_main;
    CQ7PlnView *m_view;
    QPointer<CEditGrfDlg> m_editor;
    QString m_untitled;
};

// Registers the Blank kind (opening ".q7bln" files) and the commands of
// Blanks with the main window: New (12500), and New Plotting from Blank
// (12331) of the Plotting menu.
void attachBlankWindows(MainWindow &main);
// Opens a Blank file in a new window; nullptr when it cannot be read (the
// message was shown).
CQ7BlnFrm *openBlankWindow(MainWindow *main, const QString &path);
// A new Plotting window from a Blank file: the Blank's view block, one
// empty curve record per entry, then the exchange of curves so the user
// fills the entries with curves of the working well.
bool newPlottingFromBlank(MainWindow *main, const QString &blankPath, bool exchange = true);

} // namespace kvelt::plotting
