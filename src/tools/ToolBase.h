#pragma once
// The tool description database (CToolBD): every tool with its modules,
// and each module with its measurable Readings and channels; the tool
// description file ("Tools" / "Аппаратура" in the graduations folder), its
// legacy ANSI predecessor, the exchange files .exptoo and .expmod, and the
// editing operations of the description dialog with their limits.
//
// Failures set the pending error (base/PendingError.h) and return false;
// questions go through base/UserInteraction.h.

#include "tools/ToolRecords.h"

#include <QString>
#include <vector>

namespace kvelt::tools {

struct Module {
    SDesModW rec;
    std::vector<SDesParW> readings;
    std::vector<SDesChnW> channels;
    QString name() const { return rec.name(); }
};

struct Tool {
    SDesTooW rec;
    std::vector<Module> modules;
    QString name() const { return rec.name(); }
};

enum class Exchange { Done, Replaced, Cancelled, Failed };

class CToolBD {
public:
    std::vector<Tool> tools;

    // "Tools" with the English interface, "Аппаратура" with the Russian one.
    static QString fileName();
    static QString fileName(Language lang);
    // The file in an absolute graduations folder; empty for a folder that is
    // empty or relative.
    static QString filePath(const QString &gradDir);

    // Reads a tool description file; a legacy ANSI file is converted to the
    // current layout through "<name>_" first. On failure the list is empty
    // and the pending error holds 56903, 17431 or 56900.
    bool load(const QString &path);
    // Writes the whole file in the current layout (atomic replace); 56900
    // on failure, the previous file stays as it was.
    bool save(const QString &path) const;
    QByteArray toBytes() const;

    // Decoding without file access; false for any damage (the caller picks
    // the message). Counts are checked against the remaining bytes before
    // anything is allocated, and readings' references against their module.
    static bool parse(const QByteArray &data, std::vector<Tool> *out);
    static bool parseLegacy(const QByteArray &data, std::vector<Tool> *out);

    // Exchange files.
    static QByteArray toolExportBytes(const Tool &tool);
    static QByteArray moduleExportBytes(const Tool &tool, const Module &module);
    static bool parseToolExport(const QByteArray &data, Tool *out);
    static bool parseModuleExport(const QByteArray &data, QString *toolName, Module *out);
    static QString exportFilePath(const QString &dir, const QString &name, const QString &extension);

    // Asks 17424 / 17425, then writes <dir>/<name>.exptoo / .expmod. A name
    // that is not a valid file name part is refused (17544).
    Exchange exportTool(int t, const QString &dir, QString *writtenPath = nullptr) const;
    Exchange exportModule(int t, int m, const QString &dir, QString *writtenPath = nullptr) const;
    // Reads an exchange file into the list (not saved): 17428 / 17429 for a
    // broken file, 17430 for a module of an unknown tool, 17426 / 17427 asked
    // before a replacement, the limits and the name rule applied. *index
    // receives the tool (and *moduleIndex the module) that was touched.
    Exchange importTool(const QString &path, int *index = nullptr);
    Exchange importModule(const QString &path, int *index = nullptr, int *moduleIndex = nullptr);

    // True when every reading of the module refers to one of its channels
    // and its additional reading is 0 or another reading of the module.
    static bool referencesValid(const Module &m);

    int findTool(const QString &name, int except = -1) const;
    static int findModule(const Tool &tool, const QString &name, int except = -1);

    // Editing operations of the dialog; each refusal sets the pending error.
    bool addTool(const QString &name, int *index = nullptr);
    bool renameTool(int t, const QString &name);
    void deleteTool(int t);
    int moveTool(int t, int delta);
    bool addModule(int t, const QString &name, int *index = nullptr);
    bool renameModule(int t, int m, const QString &name);
    void deleteModule(int t, int m);
    int moveModule(int t, int m, int delta);
    bool addChannel(int t, int m, int *index = nullptr);
    bool deleteChannel(int t, int m, int c);
    bool addReading(int t, int m, const QString &mnemonic, int *index = nullptr);
    bool renameReading(int t, int m, int p, const QString &mnemonic);
    bool deleteReading(int t, int m, int p);
    int moveReading(int t, int m, int p, int delta);
    bool setBasicChannel(int t, int m, int p, int channel);
    bool setAdditional(int t, int m, int p, int additional);

    // Telemetry index 13: no supply, thresholds or gains. Clears voltage,
    // polarity and thresholds and sets both gains to 1; true when the record
    // changed.
    static bool applyNoSupply(SDesTooW &tool);

    // Mnemonic rule: trimmed, not empty, at most 3 characters.
    static QString checkMnemonic(const QString &text, bool *ok);
    // Name usable as an export file name part (the user-entered name rule).
    static bool checkFileNamePart(const QString &name);
};

// Writes the default tool description file into the graduations folder
// when the file of the interface language does not exist there. True when
// the file exists afterwards (56900 otherwise).
bool installDefaultToolFile(const QString &gradDir);
// The default descriptions, built from resources/defaults/tools/tools.txt.
CToolBD defaultToolBase(Language lang);

} // namespace kvelt::tools
