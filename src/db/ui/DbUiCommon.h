#pragma once
// Pieces shared by the database dialogs: the small icon buttons beside the
// lists (icon only, tool tip naming the key), the keys of the lists (Space:
// information, Delete: remove, Insert: add, Enter: choose), and the saved
// placement of a dialog.

#include <QListWidget>
#include <QPushButton>
#include <QString>
#include <functional>

class QDialog;

namespace kvelt::db::ui {

enum class ButtonKind { Add, Remove, Info, Select, WellInfo };
// tool tips 8450, 8451, 8454, 8460, 8461
QPushButton *iconButton(ButtonKind kind, QWidget *parent);

struct ListKeys {
    std::function<void()> space, del, insert, enter;
};
// Installs the keys on a list (or a tree); keys the list does not answer keep their
// usual dialog meaning.
void installListKeys(QAbstractItemView *list, ListKeys keys);

// Fills a list widget with names sorted for display; each line keeps the
// index of its entry in the list object (Qt::UserRole).
void fillSorted(QListWidget *list, const QStringList &names);
// The list-object index of the current line, or -1.
int currentEntry(const QListWidget *list);
// Selects the first line that begins with `prefix` (case-insensitive), else
// the first line.
void selectByPrefix(QListWidget *list, const QString &prefix);
// Selects the line at `row`, or the last line when fewer.
void selectRow(QListWidget *list, int row);

// The list that holds the focus gets a raised frame, which it loses with
// the focus.
void raiseFocusedLists(QDialog *dlg);

// Restores and saves the placement of a dialog in a per-user value.
void restorePlacement(QDialog *dlg, const QString &valueName);
void savePlacement(const QDialog *dlg, const QString &valueName);

// Closes the database documents as a change of the working well does: one
// plain message when any is open, then all are closed without asking. Called
// before a Research or Run that may have open documents is removed.
void closeDatabaseDocuments();

} // namespace kvelt::db::ui
