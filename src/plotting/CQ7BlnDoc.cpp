/*
 * Implements the Blank document on top of a CQ7PlnDoc: the layout document holds the view block,
 * so the Plotting renderer and editor work on it unchanged, while only the view block is written
 * back to the Blank file. open replaces the layout only after the file has been read successfully,
 * and saveAs restores the previous path when the write fails.
 */
#include "plotting/CQ7BlnDoc.h"

#include <QFileInfo>

namespace kvelt::plotting {

CQ7BlnDoc::CQ7BlnDoc() { newDocument(); }

PlnFileData CQ7BlnDoc::layoutData(const BlankView &view)
{
    PlnFileData d;
    d.view = view;
    d.curves.reserve(view.entries.size());
    // Builds one curve record per entry, in entry order, so curve i stays paired with entry i as
    // CQ7PlnDoc expects.
    for (const SINF_CRVW &e : view.entries) {
        SCrvPlnW c;
        c.setName(e.name());
        c.setMnemonic(e.mnemonic());
        d.curves.push_back(std::move(c));
    }
    return d;
}

void CQ7BlnDoc::newDocument()
{
    m_layout.newDocument();
    m_path.clear();
}

bool CQ7BlnDoc::open(const QString &path)
{
    BlankView v;
    if (!readBlankFile(path, &v))
        return false;
    // The layout is reset before setData so that no primitives, Research information or path
    // survive from the previous document.
    m_layout.newDocument();
    m_layout.setData(layoutData(v));
    m_layout.setModified(false);
    m_path = path;
    Q_EMIT m_layout.changed();
    return true;
}

bool CQ7BlnDoc::save()
{
    if (!writeBlankFile(m_path, m_layout.view()))
        return false;
    m_layout.setModified(false);
    return true;
}

bool CQ7BlnDoc::saveAs(const QString &path)
{
    const QString old = m_path;
    m_path = path;
    if (!save()) {
        m_path = old;
        return false;
    }
    return true;
}

QString CQ7BlnDoc::title() const { return m_path.isEmpty() ? QString() : QFileInfo(m_path).completeBaseName(); }

} // namespace kvelt::plotting
