#pragma once
// The frame of a document window inside the main window. Each document kind
// derives its frame from this one: it says whether it may hold unsaved work,
// answers the commands routed to the active document and takes its idle
// steps.

#include "app/Commands.h"
#include "app/DocumentKinds.h"

#include <QFileInfo>
#include <QMdiSubWindow>
#include <QStringList>

#include <functional>
#include <vector>

namespace kvelt {

class ChildFrame : public QMdiSubWindow, public CommandTarget {
    Q_OBJECT
public:
    explicit ChildFrame(int kindId, QWidget *parent = nullptr);
    int kindId() const { return m_kind; }

    // Frames of kinds that may hold unsaved work are asked before the main
    // window closes (the close event asks the user and may be ignored).
    virtual bool mayHoldUnsavedWork() const { return true; }
    // The control unit frame: asked to close first, and the main window stays
    // open while it is still active afterwards.
    virtual bool isActiveControlUnit() const { return false; }
    // One step of idle work; true when more is waiting.
    virtual bool idleStep() { return false; }
    // The file of the document ("" for one never saved or without a file);
    // a restart after a language switch opens these again.
    virtual QString documentFile() const { return QString(); }
    // Another window of the same document ("New window"); nullptr when the
    // kind has none.
    virtual bool canOpenNewWindow() const { return false; }
    virtual ChildFrame *newWindow() { return nullptr; }

    // The question before a document with changes closes (Yes / No /
    // Cancel): Yes saves, and a failed save keeps the window; No closes
    // without saving; Cancel keeps the window. True when it may close.
    static bool mayCloseWithChanges(const QString &question, const std::function<bool()> &save);

    // Makes the frame the active window of its area, with the focus.
    void bringToFront();

    // CommandTarget: by default a frame handles nothing.
    bool handlesCommand(int) const override { return false; }
    void runCommand(int) override {}

private:
    int m_kind;
};

// The frame among a kind's open `frames` whose document is the file at
// `path`, brought to the front; nullptr when that file is not open.
template <typename Frame>
Frame *bringOpenFileToFront(const std::vector<Frame *> &frames, const QString &path)
{
    const QFileInfo file(path);
    for (Frame *f : frames)
        if (QFileInfo(f->document()->path()) == file) {
            f->bringToFront();
            return f;
        }
    return nullptr;
}

// A document kind's view of its open windows: the files they hold and the
// closing of those under a path, each modified one after its usual save
// question. `frames` gives the kind's open frames (documentFile() of each).
template <typename Frames>
void attachOpenDocuments(DocumentKind &kind, Frames frames)
{
    kind.openDocumentFiles = [frames] {
        QStringList files;
        for (const auto *f : frames())
            files << f->documentFile();
        return files;
    };
    kind.closeDocumentsUnder = [frames](const QString &path) {
        // A copy: closing a window takes it out of the list. Cancel keeps it
        // open and stops.
        const auto list = frames();
        for (auto *f : list) {
            if (!pathIsUnder(f->documentFile(), path))
                continue;
            if (!f->close())
                return false;
        }
        return true;
    };
}

} // namespace kvelt
