#pragma once
// CQ7PlnFrm: the window of a Plotting inside the main window. It holds the
// document and its plot view, answers the Plotting, View and file commands
// while it is active, and asks 17160 before closing with changes.

#include "app/ui/ChildFrame.h"
#include "plotting/ui/CEditGrfDlg.h"

#include <QPointer>
#include <memory>

namespace kvelt {
class MainWindow;
}

namespace kvelt::plotting {

class CQ7PlnDoc;
class CQ7PlnView;
class CEditPrimDlg;
class PlottingHost;

class CQ7PlnFrm : public ChildFrame {
    Q_OBJECT
public:
    explicit CQ7PlnFrm(std::unique_ptr<CQ7PlnDoc> doc, QWidget *parent = nullptr);
    ~CQ7PlnFrm() override;

    CQ7PlnDoc *document() const { return m_doc.get(); }
    CQ7PlnView *view() const { return m_view; }
    // The Plotting as the target of Microprogram runs.
    PlottingHost *processingHost() const { return m_host.get(); }

    QString documentFile() const override;
    bool handlesCommand(int id) const override;
    bool commandEnabled(int id) const override;
    std::optional<bool> commandChecked(int id) const override;
    void runCommand(int id) override;

    // The commands' work (also used by tests).
    bool saveAs();
    void addCurve();
    void exchangeCurve();
    void showInformation();
    void showPrimitives();
    // The primitives editor while it is open (one for all Plottings).
    static CEditPrimDlg *primitivesEditorShown();
    void toggleSuperposition();
    // The graphical view editor on this Plotting's layout (Enter).
    CEditGrfDlg *editView();
    CEditGrfDlg *viewEditor() const { return m_viewEditor; }
    // "Print...": the print dialog; on OK the Plotting is printed.
    void print();

protected:
    void closeEvent(QCloseEvent *e) override;

private:
    void updateTitle();

    std::unique_ptr<CQ7PlnDoc> m_doc;
    CQ7PlnView *m_view;
    std::unique_ptr<PlottingHost> m_host;
    QPointer<CEditGrfDlg> m_viewEditor;
    QString m_untitled;
};

// The working well's folder ("" without a working well or database).
QString workingWellFolder();

// Registers the Plotting kind (opening ".q7pln" files, counting and closing
// its windows) and the commands of Plottings and of the documents of the
// database with the main window: New (12330), Open (12332), Documents
// (12302), MS Office documents (12303), the banner pages' Fill in
// (12350) and Open (12351), and the Blanks (attachBlankWindows); and the
// open Plottings as the targets of Microprogram runs.
void attachPlottingWindows(MainWindow &main);
// Opens a Plotting file in a new window; nullptr when it cannot be read
// (the message was shown).
CQ7PlnFrm *openPlottingWindow(MainWindow *main, const QString &path);

} // namespace kvelt::plotting
