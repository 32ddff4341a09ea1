#pragma once
// CQ7MicFrm: the window of a Microprogram inside the main window. It holds
// the document and its form, answers Save, Save as and the Microprogram's
// Comment command while active, and asks 17665 before closing with changes.

#include "app/Commands.h"
#include "app/ui/ChildFrame.h"

#include <memory>

namespace kvelt {
class MainWindow;
}

namespace kvelt::processing {
class CQ7MicDoc;
}

namespace kvelt::processing::ui {

class CQ7MicView;

class CQ7MicFrm : public ChildFrame {
    Q_OBJECT
public:
    explicit CQ7MicFrm(std::unique_ptr<CQ7MicDoc> doc, QWidget *parent = nullptr);
    ~CQ7MicFrm() override;

    CQ7MicDoc *document() const { return m_doc.get(); }
    CQ7MicView *view() const { return m_view; }
    QString displayName() const;

    QString documentFile() const override;
    bool handlesCommand(int id) const override;
    void runCommand(int id) override;

    // The commands' work (also used by tests).
    bool save();
    bool saveAs();
    void editComment();

protected:
    void closeEvent(QCloseEvent *e) override;

private:
    void updateTitle();
    // The empty chain is not written: 17666, and the document counts as saved.
    bool refuseEmptyChain();

    std::unique_ptr<CQ7MicDoc> m_doc;
    CQ7MicView *m_view;
    QString m_untitled;
};

// Registers the Microprogram kind (opening ".q7mpr" files, counting and
// closing its windows) and the command New (12600); Open (12601) is the
// main window's open command of the kind, Comment (12602) goes to the
// active Microprogram window.
void attachMicroprogramWindows(CommandRegistry &registry, MainWindow &main);
// Opens a Microprogram file in a new window (or brings its window to the
// front); nullptr when it cannot be read (the message was shown).
CQ7MicFrm *openMicroprogramWindow(MainWindow *main, const QString &path);

} // namespace kvelt::processing::ui
