#pragma once
// CQ7BlnDoc: the Blank document, a reusable layout saved as ".q7bln". Its
// view block lives in a layout document of the Plotting kind whose curve
// records only name the entries' curve types (no Research, no values):
// the one renderer draws it as a Plotting without curves, and the view
// editor edits it as it edits a Plotting.

#include "plotting/BlankFile.h"
#include "plotting/CQ7PlnDoc.h"

#include <QObject>
#include <QString>

namespace kvelt::plotting {

class CQ7BlnDoc : public QObject {
    Q_OBJECT
public:
    CQ7BlnDoc();

    // New: the defaults of a new Plotting's layout, no entries.
    void newDocument();
    // Open: reads the file (legacy files converted); false with the message
    // pending, the document as it was.
    bool open(const QString &path);
    // Save to the document's path / under a new one: 17156 for a Blank
    // without entries, 56900 when the file cannot be written (message
    // pending, still modified).
    bool save();
    bool saveAs(const QString &path);

    QString path() const { return m_path; }
    // The Blank's name in messages and titles: the file name without its
    // extension.
    QString title() const;
    bool isModified() const { return m_layout.isModified(); }
    void setModified(bool on) { m_layout.setModified(on); }

    const BlankView &view() const { return m_layout.view(); }
    // The layout as the renderer and the editor see it.
    CQ7PlnDoc *layout() { return &m_layout; }
    const CQ7PlnDoc *layout() const { return &m_layout; }

    // The layout document of a view block: one curve record per entry,
    // carrying the entry's name and mnemonic.
    static PlnFileData layoutData(const BlankView &view);

private:
    CQ7PlnDoc m_layout;
    QString m_path;
};

} // namespace kvelt::plotting
