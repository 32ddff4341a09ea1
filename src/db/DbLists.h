#pragma once
// The lists of the database tree. The database is a plain folder tree:
// every level is a folder, and a level's list holds the entries of its
// folder that pass the level's name rule and whose data file reads (read
// quietly, by takeEntry). Lists are rebuilt from the disk after every change; the order
// is the folder enumeration's (dialogs sort for display).
//
// Folders are opened by their absolute paths: the process never changes its
// current directory.

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

namespace kvelt::db {

class CList_Item {
public:
    explicit CList_Item(int nameLength) : m_nameLength(nameLength) {}
    virtual ~CList_Item() = default;
    // Is a folder or file name acceptable for this level by its form alone
    // (no file is read).
    virtual bool nameRule(const QString &name) const = 0;

    QString path() const { return m_path; }
    int count() const { return int(m_names.size()); }
    QString name(int i) const { return i >= 0 && i < m_names.size() ? m_names[i] : QString(); }
    const QStringList &names() const { return m_names; }
    int indexOf(const QString &name) const { return int(m_names.indexOf(name)); }
    // The absolute path of entry i (folder or file, as named on the disk).
    virtual QString entryPath(int i) const;
    int nameLength() const { return m_nameLength; }

protected:
    enum class Kind { Folders, Files };
    // Replaces the path, empties the list and enumerates the folder. A folder
    // that cannot be opened sets the pending error `accessText` and fails.
    bool enumerate(const QString &dir, Kind kind, const QStringList &patterns, const QString &accessText);
    // Called for every entry that passed nameRule: reads the entry's data
    // file where the level has one, and lists the entry with what the list
    // keeps of it; false (and nothing listed) when the data does not read.
    virtual bool takeEntry(const QString &name)
    {
        m_names.append(name);
        return true;
    }
    void clearList() { m_names.clear(); }

    QString m_path;
    int m_nameLength;
    QStringList m_names;
};

// Field folders, taken from the Field list of "Information": a name with a
// character forbidden in names, an empty name, "." and ".." get no folder;
// a missing folder is created.
class CListFld : public CList_Item {
public:
    CListFld() : CList_Item(36) {}
    bool nameRule(const QString &name) const override;
    // 56841 when the root is not usable, 16387 when no field remains.
    bool build(const QString &dbRoot, const QStringList &fieldList);
};

class CListWel : public CList_Item {
public:
    CListWel() : CList_Item(16) {}
    bool nameRule(const QString &name) const override;
    bool build(const QString &fieldDir); // 16388

protected:
    bool takeEntry(const QString &name) override;
};

class CListRes : public CList_Item {
public:
    CListRes() : CList_Item(16) {}
    bool nameRule(const QString &name) const override;
    bool build(const QString &wellDir); // 16389
    QDateTime start(int i) const;

protected:
    bool takeEntry(const QString &name) override;

private:
    std::vector<QDateTime> m_starts;
};

// A list of Runs or run records: each entry with its 140-byte Run header.
class CListRunHeaders : public CList_Item {
public:
    using CList_Item::CList_Item;
    QByteArray header(int i) const;

protected:
    void appendWithHeader(const QString &name, const QByteArray &header);
    void clearHeaders() { m_headers.clear(); }

private:
    std::vector<QByteArray> m_headers;
};

class CListLog : public CListRunHeaders {
public:
    CListLog() : CListRunHeaders(8) {}
    bool nameRule(const QString &name) const override;
    bool build(const QString &researchDir); // 16645
    QString displayName(int i) const;
    // Appends a Run created by the program (Create Run).
    void append(const QString &name, const QByteArray &header) { appendWithHeader(name, header); }

protected:
    bool takeEntry(const QString &name) override;
};

// Run record files "*.q7prl" of a Research. The header of a run record is
// read through the reader installed by the run record code; without it a
// file is listed by its name rule alone (and shown without the "E" mark).
class CListPrl : public CListRunHeaders {
public:
    CListPrl() : CListRunHeaders(8) {}
    bool nameRule(const QString &name) const override;
    bool build(const QString &researchDir); // 16645
    QString displayName(int i) const;
    using HeaderReader = std::function<bool(const QString &path, QByteArray *header)>;
    static void setHeaderReader(HeaderReader r);

protected:
    bool takeEntry(const QString &name) override;
};

class CListCrv : public CList_Item {
public:
    CListCrv() : CList_Item(36) {}
    bool nameRule(const QString &name) const override;
    // The curve names of the Run's file, in file order (16907 on failure).
    bool build(const QString &runDir);
};

// Plottings "*.q7pln" of a node (the extension in any letter case); entries
// are names without the extension, entryPath() the file as it is named.
// The Plotting reader installs its structure check; until then a file is
// listed by its name rule alone.
class CListPln : public CList_Item {
public:
    CListPln() : CList_Item(64) {}
    bool nameRule(const QString &name) const override;
    bool build(const QString &nodeDir); // 17159
    QString entryPath(int i) const override;
    using Check = std::function<bool(const QString &path)>;
    static void setStructureCheck(Check c);

protected:
    bool takeEntry(const QString &name) override;

private:
    QStringList m_files;
};

// The banner page of a node: "Титульный лист.docx" (and a page of the older
// format, "Титульный лист.doc", when there is one).
class CListShp : public CList_Item {
public:
    CListShp() : CList_Item(64) {}
    bool nameRule(const QString &name) const override;
    bool build(const QString &nodeDir); // 17159
};

// Office documents: "*.doc" and "*.docx", then "*.xls" and "*.xlsx"; the
// office programs' "~$" lock files are skipped.
class CListOD : public CList_Item {
public:
    CListOD() : CList_Item(64) {}
    bool nameRule(const QString &name) const override;
    bool build(const QString &nodeDir); // 17159
};

// Forbidden in names: * ? < > : " / \ |
bool hasForbiddenNameChar(const QString &name);

} // namespace kvelt::db
