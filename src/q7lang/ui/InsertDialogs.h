#pragma once
// The choice dialogs of the program window's insert commands: a statement
// of one of the three tables ("Select operator") and a '#' function, each
// with the help of the selected entry beside the list (shown read-only,
// never through the clipboard). Methods use the processing method choice.
// Find and Replace of the program text.

#include "q7lang/ProgramEditing.h"

#include <QDialog>

class QCheckBox;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QTextBrowser;

namespace kvelt::q7lang::ui {

class StatementChoiceDlg : public QDialog {
    Q_OBJECT
public:
    // Preselects the keyword equal to `word`, else the first.
    StatementChoiceDlg(StatementTable table, const QString &word, QWidget *parent = nullptr);
    int chosen() const;   // the table entry, -1 when none
    QListWidget *list() const { return m_list; }
    QTextBrowser *help() const { return m_help; }

private:
    void showHelp();
    StatementTable m_table;
    QListWidget *m_list;
    QTextBrowser *m_help;
};

class FunctionChoiceDlg : public QDialog {
    Q_OBJECT
public:
    // Preselects the function whose short name equals `shortName`.
    FunctionChoiceDlg(const QString &shortName, QWidget *parent = nullptr);
    int chosen() const;   // the function table entry, -1 when none
    QListWidget *list() const { return m_list; }
    QTextBrowser *help() const { return m_help; }

private:
    void showHelp();
    QListWidget *m_list;
    QTextBrowser *m_help;
};

// Find (and Replace) in a program text; modeless, one per window.
class FindReplaceDlg : public QDialog {
    Q_OBJECT
public:
    FindReplaceDlg(QPlainTextEdit *editor, bool replace, QWidget *parent = nullptr);
    void setReplaceMode(bool replace);
    void setFindText(const QString &text);
    QLineEdit *findField() const { return m_find; }
    QLineEdit *replaceField() const { return m_replace; }
    // The actions of the buttons (true when something was found).
    bool findNext();
    bool replaceOne();
    int replaceAll();

private:
    QPlainTextEdit *m_editor;
    QLineEdit *m_find;
    QLineEdit *m_replace;
    QCheckBox *m_case;
    QWidget *m_replaceRow;
    QPushButton *m_replaceButton;
    QPushButton *m_replaceAllButton;
};

} // namespace kvelt::q7lang::ui
