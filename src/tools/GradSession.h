#pragma once
// The graduation procedure without its window: the modules of the current
// assembly, the graduation blocks of the selected module read from its
// graduation file, and the editing of reference points and methods. Every
// change recomputes the block's coefficients and marks the module as
// changed; saving writes the module's file.
//
// Points of a one-code reading stay sorted by code (the edited point is
// followed); points of a two-code reading keep the user's order and only
// they move up and down.

#include "tools/GradFile.h"
#include "tools/ToolRecords.h"

#include <QString>
#include <QStringList>
#include <vector>

namespace kvelt::tools {

// A module of the assembly as graduation sees it.
struct GradModuleRef {
    QString toolName;
    SDesModW module;
    QString factoryNumber;
    std::vector<SDesParW> readings; // mnemonic, additional reading
};

class GradSession {
public:
    GradSession(QString gradDir, std::vector<GradModuleRef> modules);

    QString gradDir() const { return m_gradDir; }
    int moduleCount() const { return int(m_modules.size()); }
    const GradModuleRef &module(int m) const { return m_modules[size_t(m)].ref; }
    int readingCount(int m) const { return int(m_modules[size_t(m)].ref.readings.size()); }
    QString moduleTitle(int m) const; // "name № factory number"

    // Reads the module's graduation file the first time (false with 17411
    // or 17412; the module then has empty blocks and is not saved unless
    // edited).
    bool load(int m);
    bool loaded(int m) const { return m_modules[size_t(m)].loaded; }
    bool available(int m) const { return m_modules[size_t(m)].available; }
    bool changed(int m) const { return m_modules[size_t(m)].changed; }
    bool anyChanged() const;

    const SGradBlock &block(int m, int p) const { return m_modules[size_t(m)].file.blocks[size_t(p)]; }
    bool twoCode(int m, int p) const { return additional(m, p) > 0; }
    // The 1-based number of the additional reading, 0 for none.
    int additional(int m, int p) const;
    // Whether the last computation of the block succeeded.
    bool computed(int m, int p) const { return m_modules[size_t(m)].computed[size_t(p)]; }

    // Editing. Each returns the index of the point afterwards (-1 when
    // refused: a full block, an index out of range, a one-code move) and
    // leaves 17413 in the pending error when the computation fails.
    int addPoint(int m, int p, const GradPoint &point);
    int editPoint(int m, int p, int i, const GradPoint &point);
    bool deletePoint(int m, int p, int i);
    int movePoint(int m, int p, int i, int delta);
    bool setMethod(int m, int p, int method);

    // Writes the module's file (atomic; 56900 or 17411 on failure).
    bool save(int m);
    bool saveAll();

    // The factory numbers with a file for the module.
    QStringList factoryNumbers(int m) const;
    // Takes another factory number. An existing one ("Factory number
    // select") has its file read. A new module gets a copy of the current
    // graduations (as they are in the session) or, when there are none, a
    // file of empty blocks; 56901 is asked before an existing file is
    // replaced (No, the default, cancels). False when cancelled or failed.
    bool selectFactoryNumber(int m, const QString &number);
    bool newFactoryNumber(int m, const QString &number);

private:
    struct Module {
        GradModuleRef ref;
        GradFile file;
        std::vector<bool> computed;
        bool loaded = false, available = false, changed = false;
    };
    bool recompute(int m, int p);
    void touch(int m, int p);

    QString m_gradDir;
    std::vector<Module> m_modules;
};

} // namespace kvelt::tools
