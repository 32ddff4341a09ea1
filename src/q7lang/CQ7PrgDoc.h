#pragma once
// CQ7PrgDoc: an open Q7-program: its text (a QTextDocument the editor
// shows), its file and its bookmarks.
//
// The file is UTF-16LE after the mark FF FE with CR LF line ends; a file
// without the mark (or of odd size) is an old ANSI program, converted when
// read and written as UTF-16 only by an explicit Save. Saving writes
// "<name>_" and renames it over the file, so a failed save never harms the
// good file. The bookmarks follow the edits of the text and are never
// stored.

#include "q7lang/ProgramEditing.h"

#include <QObject>
#include <QString>
#include <QStringList>

class QTextDocument;

namespace kvelt::q7lang {

class CQ7PrgDoc : public QObject {
    Q_OBJECT
public:
    explicit CQ7PrgDoc(QObject *parent = nullptr);
    ~CQ7PrgDoc() override;

    QTextDocument *text() const { return m_text; }
    QString path() const { return m_path; }
    // The file name without its folder ("" for a new program).
    QString title() const;

    // Reads the file; false with 56903 as the pending error when it cannot
    // be read. The document is unmodified afterwards, its bookmarks empty.
    bool open(const QString &path);
    // True when the opened file was not UTF-16 (message 17675 is due).
    bool convertedFromAnsi() const { return m_fromAnsi; }

    // Writes the text to the document's file (saveAs: to `path`, which
    // becomes the document's file). False with 56900 (the file cannot be
    // created) or 56905 (it could not be written) as the pending error;
    // the document stays modified then.
    bool save();
    bool saveAs(const QString &path);

    bool isModified() const;
    void setModified(bool on);

    // The program text, one entry per line (what a run reads).
    QStringList lines() const;
    QString plainText() const;
    void setPlainText(const QString &text);

    Bookmarks &bookmarks() { return m_marks; }
    const Bookmarks &bookmarks() const { return m_marks; }

Q_SIGNALS:
    void modifiedChanged(bool modified);
    void bookmarksChanged();

private:
    void onContentsChange(int position, int removed, int added);

    QTextDocument *m_text;
    QString m_path;
    bool m_fromAnsi = false;
    Bookmarks m_marks;
    int m_blockCount = 1;
};

} // namespace kvelt::q7lang
