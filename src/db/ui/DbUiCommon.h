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

// Curve lists of the curves dialogs: a line whose item has kHeldRole set is
// a curve the active Plotting already holds, written in red (in the
// highlight text colour while selected).
inline constexpr int kHeldRole = Qt::UserRole + 1;
void markHeldCurves(QListWidget *list);
// Whether the active document holds a curve (Research folder, Run folder,
// curve name); set by the Plotting windows, empty while none is active.
using HeldCurveCheck = std::function<bool(const QString &research, const QString &run, const QString &curve)>;
void setActiveDocumentCurves(std::function<HeldCurveCheck()> provider);
HeldCurveCheck activeDocumentCurves();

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

// Before a well, Research, Run or document file at `path` is removed or
// renamed (after the user confirmed it): the open database documents stored
// there close, each modified one after its usual save question; documents
// stored elsewhere stay as they are. False when one stayed open (the user
// cancelled): the removal or renaming does not happen.
bool closeDocumentsUnder(const QString &path);
// Choosing another working well: "You have selected a new Working Well..."
// (16403) once when database documents are open, then they all close, each
// modified one after its save question. False when one stayed open: the
// working well stays as it was.
bool closeDocumentsForNewWell();

} // namespace kvelt::db::ui
