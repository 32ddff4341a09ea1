#pragma once
// The curves dialog in its Plotting modes: add (curves chosen are added to
// the Plotting, the dialog stays open) and exchange (the chosen curve
// replaces the Plotting curve selected in "Curves of Plotting (exchanging)",
// whose type limits the list). Curves the Plotting already holds are written
// in red. Double-clicking a Research reads its well construction into the
// Plotting (17158); adding the first curve of a Plotting without one does
// the same.

#include "db/ui/CrvDlg.h"

#include <QDialog>
#include <QPointer>

class QComboBox;
class QListWidget;

namespace kvelt::plotting {

class CQ7PlnDoc;
struct SCrvPlnW;

class CrvPlnDlg : public QDialog {
    Q_OBJECT
public:
    enum Mode { Add = 1, Exchange = 2 };
    CrvPlnDlg(Mode mode, CQ7PlnDoc *doc, const QString &wellDir, QWidget *parent = nullptr);
    ~CrvPlnDlg() override;
    void done(int r) override;

    db::ui::ResearchRunPanel &panel() { return m_panel; }
    QListWidget *curves() const { return m_curves; }
    QComboBox *plottingCurves() const { return m_exchange; }
    // Whether line `row` of the curve list is drawn as held by the Plotting.
    bool lineInPlotting(int row) const;
    // Choose the selected database curve (double click, the button).
    void choose();
    // Read the selected Research's well construction into the Plotting.
    void readWellConstruction();

Q_SIGNALS:
    // The Plotting curve chosen in the exchange combo (the view selects it).
    void plottingCurveSelected(int index);

private:
    void runChanged();
    bool readSelected(SCrvPlnW *out);

    Mode m_mode;
    QPointer<CQ7PlnDoc> m_doc;
    QString m_wellDir;
    db::ui::ResearchRunPanel m_panel;
    QListWidget *m_curves;
    QComboBox *m_exchange = nullptr;
    db::CListCrv m_curveList;
    std::vector<QString> m_mnemonics; // of the listed curves
};

} // namespace kvelt::plotting
