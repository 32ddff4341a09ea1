#pragma once
// The six document kinds of the program (the document templates), created at
// start in the order of their ids. Each kind is described by its numbered
// text of seven newline-separated fields; the subsystem that implements a
// kind attaches its factory (opening a file, creating a new document) and
// reports its open documents. A kind without a factory cannot open files.

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace kvelt {

namespace DocKind {
inline constexpr int Research = 129;
inline constexpr int ControlUnit = 130;
inline constexpr int Blank = 131;
inline constexpr int Plotting = 132;
inline constexpr int Microprogram = 133;
inline constexpr int Program = 134;
} // namespace DocKind

struct DocumentKind {
    int id = 0;
    // The seven fields of the descriptor text, in the interface language.
    QString windowTitle, docName, fileNewName, filterName, filterExt, fileType, fileTypeName;

    // Attached by the subsystem of the kind.
    std::function<bool(const QString &path)> openFile;   // true when the document opened
    // The files of the open documents ("" for one never saved).
    std::function<QStringList()> openDocumentFiles;
    // Closes the open documents whose file is `path` or lies in the folder
    // `path` (every document for an empty path), each modified one after
    // its usual save question. False when one stayed open (cancelled).
    std::function<bool(const QString &path)> closeDocumentsUnder;

    // The extension without its dot ("q7pln"), empty for a kind without files.
    QString extension() const;
    // The open-file filter: the filter name and "*" + extension.
    QString fileDialogFilter() const;
    bool canOpenFiles() const { return bool(openFile); }
    int documentCount() const { return openDocumentFiles ? int(openDocumentFiles().size()) : 0; }
    // The number of open documents stored at `path` or below it (all for an
    // empty path).
    int documentCountUnder(const QString &path) const;
};

// True when `file` is `path` itself or lies in the folder `path` (absolute
// paths, compared after cleaning); every file for an empty path.
bool pathIsUnder(const QString &file, const QString &path);

class DocumentKinds {
public:
    // The program's registry.
    static DocumentKinds &instance();

    // Creates the six kinds from their descriptor texts (in the interface
    // language), in the order of their ids; factories already attached to a
    // kind of the same id are kept.
    void createAll();
    bool created() const { return !m_kinds.empty(); }
    void clear() { m_kinds.clear(); }

    DocumentKind *find(int id);
    // The kind whose file extension matches the file's (case-insensitive).
    DocumentKind *forFile(const QString &path);
    std::vector<DocumentKind> &all() { return m_kinds; }

private:
    std::vector<DocumentKind> m_kinds;
};

// The descriptor fields of a text "title\nname\nnew\nfilter\next\ntype\ntypename".
DocumentKind parseDocumentKind(int id, const QString &descriptor);

} // namespace kvelt
