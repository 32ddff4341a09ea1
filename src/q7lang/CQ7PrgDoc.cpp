/*
 * Holds a program's text in an undoable QTextDocument, together with its file path. It loads the
 * text through readProgramFile and saves it atomically in the encodeProgramFile format. Bookmarks
 * stay on their lines because the block count is compared before and after each change. For this
 * to work, m_blockCount must be reset whenever the whole text is replaced. The modified flag is
 * the document's own, forwarded as modifiedChanged.
 */
#include "q7lang/CQ7PrgDoc.h"

#include "base/AtomicFile.h"
#include "base/Messages.h"
#include "base/PendingError.h"
#include "q7lang/ProgramText.h"
#include "q7lang/Q7Texts.h"

#include <QFile>
#include <QFileInfo>
#include <QTextBlock>
#include <QTextDocument>

namespace kvelt::q7lang {

CQ7PrgDoc::CQ7PrgDoc(QObject *parent) : QObject(parent), m_text(new QTextDocument(this))
{
    m_text->setUndoRedoEnabled(true);
    // A laid-out document reports its changes (the bookmarks follow them);
    // the editor puts its own line layout in place of this one.
    (void)m_text->documentLayout();
    connect(m_text, &QTextDocument::modificationChanged, this, &CQ7PrgDoc::modifiedChanged);
    connect(m_text, &QTextDocument::contentsChange, this, &CQ7PrgDoc::onContentsChange);
}

CQ7PrgDoc::~CQ7PrgDoc() = default;

// A document that has never been saved has an empty path and gets an empty title.
QString CQ7PrgDoc::title() const { return m_path.isEmpty() ? QString() : QFileInfo(m_path).fileName(); }

bool CQ7PrgDoc::isModified() const { return m_text->isModified(); }
void CQ7PrgDoc::setModified(bool on) { m_text->setModified(on); }

QStringList CQ7PrgDoc::lines() const
{
    QStringList out;
    out.reserve(m_text->blockCount());
    for (QTextBlock b = m_text->begin(); b.isValid(); b = b.next())
        out << b.text();
    return out;
}

QString CQ7PrgDoc::plainText() const { return lines().join(u'\n'); }

void CQ7PrgDoc::setPlainText(const QString &text)
{
    QString t = text;
    // CRLF is replaced before lone CR, so "a\r\nb" becomes "a\nb" and not "a\n\nb".
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    t.replace(u'\r', u'\n');
    const bool undo = m_text->isUndoRedoEnabled();
    m_text->setUndoRedoEnabled(false);
    m_text->setPlainText(t);
    m_text->setUndoRedoEnabled(undo);
    // Resyncing here stops the whole-text replacement from being read as inserted lines; old marks
    // cannot follow it, so they are dropped.
    m_blockCount = m_text->blockCount();
    m_marks.clear();
    Q_EMIT bookmarksChanged();
}

bool CQ7PrgDoc::open(const QString &path)
{
    QString text;
    bool fromAnsi = false;
    if (!readProgramFile(path, false, &text, &fromAnsi))
        return false;
    m_path = QFileInfo(path).absoluteFilePath();
    // An empty file is not treated as coming from ANSI.
    m_fromAnsi = fromAnsi && QFileInfo(path).size() > 0;
    setPlainText(text);
    m_text->setModified(false);
    return true;
}

bool CQ7PrgDoc::save() { return saveAs(m_path); }

bool CQ7PrgDoc::saveAs(const QString &path)
{
    // This is the case of save() on a document that has no path yet.
    if (path.isEmpty()) {
        setPendingError(msgf(Q7Msg::FileCannotBeCreated, {path}));
        return false;
    }
    const QString target = QFileInfo(path).absoluteFilePath();
    {
        // The replacement must be creatable before anything is written.
        QFile probe(replacementPath(target));
        if (!probe.open(QIODevice::WriteOnly)) {
            setPendingError(msgf(Q7Msg::FileCannotBeCreated, {target}));
            return false;
        }
        probe.close();
        probe.remove();
    }
    if (!writeFileAtomic(target, encodeProgramFile(plainText()))) {
        setPendingError(msgf(Q7Msg::FileNotWritten, {target}));
        return false;
    }
    m_path = target;
    m_fromAnsi = false;
    m_text->setModified(false);
    return true;
}

void CQ7PrgDoc::onContentsChange(int position, int removed, int added)
{
    const int count = m_text->blockCount();
    const int delta = count - m_blockCount;
    m_blockCount = count;
    // An edit inside one line leaves the marks where they are, for example typing a single
    // character.
    if (delta == 0 || (removed == 0 && added == 0))
        return;
    const QTextBlock first = m_text->findBlock(position);
    const QTextBlock last = m_text->findBlock(position + added);
    const int addedBreaks = last.blockNumber() - first.blockNumber();
    // addedBreaks - delta counts the removed line breaks. Deleting a selection that spans two
    // breaks gives delta -2, first equal to last, and so 0 added and 2 removed.
    m_marks.linesReplaced(first.blockNumber(), addedBreaks - delta, addedBreaks);
    Q_EMIT bookmarksChanged();
}

} // namespace kvelt::q7lang
