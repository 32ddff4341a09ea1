/*
 * Reads and writes the tool database and its exchange files as sequences of fixed-size records,
 * grouped into separated blocks: all tool records, then all module records, then all readings,
 * then all channels, each in tool-then-module order. The counts held inside tool and module
 * records decide how many entries of the next block belong to each owner, so writers stamp those
 * counts from the vectors before writing. The reader checks each block's total size against the
 * remaining bytes before allocating, and validates every module's references at the end. The
 * legacy layout has the same block structure, converted record by record with fromLegacy; load
 * rewrites such a file in the current layout and parses the rewritten file. Imports and exports
 * report through the pending error and yes/no questions, and return an Exchange outcome.
 */
#include "tools/ToolBase.h"
#include "tools/ToolTexts.h"

#include "base/AtomicFile.h"
#include "base/FileFormat.h"
#include "base/Names.h"
#include "base/Paths.h"
#include "base/PendingError.h"
#include "base/UserInteraction.h"

#include <QFileInfo>

#include <algorithm>

namespace kvelt::tools {

namespace {

// Sizes of the four records in the current and the legacy layout.
struct Sizes {
    // Byte size of one record of each kind. readToolBlocks multiplies these by counts to test the
    // remaining bytes and, for legacy tools and modules, to step to the next record.
    int tool, module, reading, channel;
};
constexpr Sizes kUnicode{SDesTooW::kSize, SDesModW::kSize, SDesParW::kSize, SDesChnW::kSize};
constexpr Sizes kLegacy{kSDesTooASize, kSDesModASize, kSDesParASize, kSDesChnASize};

// Record copies as they go into a file: counts from the arrays, pointer
// slots cleared, everything else as it is.
SDesTooW stamped(const Tool &t)
{
    // The counts are taken from the vectors, so a reader walking the following blocks consumes
    // exactly the entries written here, even if the counts stored in rec are out of date.
    SDesTooW r = t.rec;
    r.setModuleCount(int(t.modules.size()));
    r.clearSlots();
    return r;
}

SDesModW stamped(const Module &m)
{
    SDesModW r = m.rec;
    r.setReadingCount(int(m.readings.size()));
    r.setChannelCount(int(m.channels.size()));
    r.clearSlots();
    return r;
}

// The three blocks run over one flattened module list in the same order. A reader can therefore
// hand consecutive readings and channels to each module by its stamped counts.
void writeModuleBlocks(ByteWriter &w, const std::vector<const Module *> &mods)
{
    for (const Module *m : mods)
        stamped(*m).write(w);
    writeSeparator(w);
    for (const Module *m : mods)
        for (const SDesParW &p : m->readings)
            p.write(w);
    writeSeparator(w);
    for (const Module *m : mods)
        for (const SDesChnW &c : m->channels)
            c.write(w);
    writeSeparator(w);
}

void writeToolBlocks(ByteWriter &w, const std::vector<Tool> &tools)
{
    // The pointers refer into tools, which is not changed during the call, so they stay valid
    // until writeModuleBlocks returns.
    std::vector<const Module *> mods;
    for (const Tool &t : tools) {
        stamped(t).write(w);
        for (const Module &m : t.modules)
            mods.push_back(&m);
    }
    writeSeparator(w);
    writeModuleBlocks(w, mods);
}

// Reads T tools and the three blocks that follow them. Each block's count
// is the sum of the counts already read and is checked against the bytes
// that remain before anything is allocated.
bool readToolBlocks(ByteReader &r, std::int64_t count, bool legacy, std::vector<Tool> *out)
{
    const Sizes s = legacy ? kLegacy : kUnicode;
    // Callers pass either a 32-bit count or 1, so the 64-bit product cannot overflow.
    if (count < 0 || !r.has(count * s.tool))
        return false;
    std::vector<Tool> tools(static_cast<size_t>(count));
    for (Tool &t : tools) {
        if (legacy) {
            const qsizetype at = r.pos();
            t.rec = SDesTooW::fromLegacy(r, false);
            // Seeking from the saved start by the legacy record size keeps the next record
            // aligned, however many bytes fromLegacy consumed.
            r.seek(at + s.tool);
        } else {
            t.rec.read(r);
            t.rec.clearSlots();
        }
    }
    if (!readSeparator(r))
        return false;

    std::int64_t modules = 0;
    for (const Tool &t : tools)
        modules += t.rec.moduleCount();
    // The module total is the sum of every tool's stored count. A file claiming more modules than
    // its bytes can hold fails here, before any resize.
    if (!r.has(modules * s.module))
        return false;
    for (Tool &t : tools) {
        t.modules.resize(size_t(t.rec.moduleCount()));
        for (Module &m : t.modules) {
            if (legacy) {
                const qsizetype at = r.pos();
                m.rec = SDesModW::fromLegacy(r);
                r.seek(at + s.module);
            } else {
                m.rec.read(r);
                m.rec.clearSlots();
            }
        }
    }
    if (!readSeparator(r))
        return false;

    // Channel totals are gathered now but checked only after the reading block and its separator
    // have been consumed, when the remaining bytes start at the channel block.
    std::int64_t readings = 0, channels = 0;
    for (const Tool &t : tools)
        for (const Module &m : t.modules) {
            readings += m.rec.readingCount();
            channels += m.rec.channelCount();
        }
    if (!r.has(readings * s.reading))
        return false;
    for (Tool &t : tools)
        for (Module &m : t.modules) {
            m.readings.resize(size_t(m.rec.readingCount()));
            for (SDesParW &p : m.readings) {
                if (legacy)
                    p = SDesParW::fromLegacy(r);
                else
                    p.read(r);
            }
        }
    if (!readSeparator(r))
        return false;
    if (!r.has(channels * s.channel))
        return false;
    for (Tool &t : tools)
        for (Module &m : t.modules) {
            m.channels.resize(size_t(m.rec.channelCount()));
            for (SDesChnW &c : m.channels) {
                if (legacy) {
                    c = SDesChnW::fromLegacy(r);
                    r.skip(1);
                } else {
                    c.read(r);
                }
            }
        }
    // The per-record reads above have their results ignored; a stream that ran short is caught by
    // r.ok().
    if (!readSeparator(r) || !r.ok())
        return false;
    // Nothing is written to *out until every block and every module's references have passed, so
    // on any failure the caller's vector is left as it was.
    for (const Tool &t : tools)
        for (const Module &m : t.modules)
            if (!CToolBD::referencesValid(m))
                return false;
    *out = std::move(tools);
    return true;
}

} // namespace

QString CToolBD::fileName() { return fileName(interfaceLanguage()); }

QString CToolBD::fileName(Language lang)
{
    return lang == Language::English ? QStringLiteral("Tools") : QStringLiteral("Аппаратура");
}

QString CToolBD::filePath(const QString &gradDir)
{
    // Never relative to the current directory.
    if (gradDir.isEmpty() || !QFileInfo(gradDir).isAbsolute())
        return QString();
    return joinPath(gradDir, fileName());
}

bool CToolBD::parse(const QByteArray &data, std::vector<Tool> *out)
{
    if (!hasFileHeader(data))
        return false;
    // Current layout: file header, a 32-bit tool count, then the four blocks. A count above
    // kMaxTools is refused before any record is read.
    ByteReader r(data, kFileHeaderSize);
    if (!r.has(4))
        return false;
    const std::uint32_t count = r.u32();
    if (count > std::uint32_t(kMaxTools))
        return false;
    return readToolBlocks(r, count, false, out);
}

bool CToolBD::parseLegacy(const QByteArray &data, std::vector<Tool> *out)
{
    // A legacy file has no header; its first four bytes are the tool count. load calls this only
    // when hasFileHeader is false.
    ByteReader r(data);
    if (!r.has(4))
        return false;
    const std::uint32_t count = r.u32();
    if (count > std::uint32_t(kMaxTools))
        return false;
    return readToolBlocks(r, count, true, out);
}

QByteArray CToolBD::toBytes() const
{
    ByteWriter w;
    // Produces exactly the layout that parse reads back.
    writeFileHeader(w);
    w.u32(std::uint32_t(tools.size()));
    writeToolBlocks(w, tools);
    return w.take();
}

bool CToolBD::load(const QString &path)
{
    // Clearing first means that every failure path below leaves the list empty.
    tools.clear();
    QByteArray data;
    if (!readWholeFile(path, &data))
        return raiseError(msgf(MsgId::FileNotAvailable, {path}));
    std::vector<Tool> parsed;
    if (hasFileHeader(data)) {
        if (!parse(data, &parsed))
            return raiseError(msg(ToolMsg::ToolsFileBroken));
        tools = std::move(parsed);
        return true;
    }
    // Legacy ANSI file: read it whole, convert, write the current layout to
    // "<name>_" and only then let it take the legacy file's place.
    if (!parseLegacy(data, &parsed))
        return raiseError(msg(ToolMsg::ToolsFileBroken));
    CToolBD converted;
    converted.tools = std::move(parsed);
    const QByteArray bytes = converted.toBytes();
    if (!writeFileAtomic(path, bytes))
        return raiseError(msgf(ToolMsg::FileCannotBeCreated, {replacementPath(path)}));
    QByteArray reread;
    // The converted file is read back and parsed, so the loaded list is what is now on disk. If
    // this fails, tools is still empty.
    if (!readWholeFile(path, &reread) || !parse(reread, &parsed))
        return raiseError(msg(ToolMsg::ToolsFileBroken));
    tools = std::move(parsed);
    return true;
}

bool CToolBD::save(const QString &path) const
{
    QString reason;
    if (!writeFileAtomic(path, toBytes(), &reason))
        return raiseError(msgf(ToolMsg::FileCannotBeCreated, {path}));
    return true;
}

// ---- exchange files -------------------------------------------------------

QByteArray CToolBD::toolExportBytes(const Tool &tool)
{
    ByteWriter w;
    // A tool export is the database layout without header and count. It holds exactly one tool and
    // its blocks, which parseToolExport reads back with a fixed count of 1.
    writeToolBlocks(w, {tool});
    return w.take();
}

QByteArray CToolBD::moduleExportBytes(const Tool &tool, const Module &module)
{
    ByteWriter w;
    // The tool record travels only so the importer can find the tool by name. Its module count is
    // not stamped, because parseModuleExport ignores it and reads a single module record.
    SDesTooW t = tool.rec;
    t.clearSlots();
    t.write(w);
    writeSeparator(w);
    stamped(module).write(w);
    writeSeparator(w);
    for (const SDesParW &p : module.readings)
        p.write(w);
    writeSeparator(w);
    for (const SDesChnW &c : module.channels)
        c.write(w);
    writeSeparator(w);
    return w.take();
}

bool CToolBD::parseToolExport(const QByteArray &data, Tool *out)
{
    ByteReader r(data);
    std::vector<Tool> tools;
    if (!readToolBlocks(r, 1, false, &tools))
        return false;
    *out = std::move(tools.front());
    return true;
}

// There is no legacy form here. The reading and channel counts come from the single module record
// and are checked against the remaining bytes before each resize.
bool CToolBD::parseModuleExport(const QByteArray &data, QString *toolName, Module *out)
{
    ByteReader r(data);
    SDesTooW tool;
    Module m;
    if (!tool.read(r) || !readSeparator(r) || !m.rec.read(r) || !readSeparator(r))
        return false;
    m.rec.clearSlots();
    const int readings = m.rec.readingCount();
    const int channels = m.rec.channelCount();
    if (!r.has(std::int64_t(readings) * SDesParW::kSize))
        return false;
    m.readings.resize(size_t(readings));
    for (SDesParW &p : m.readings)
        p.read(r);
    if (!readSeparator(r) || !r.has(std::int64_t(channels) * SDesChnW::kSize))
        return false;
    m.channels.resize(size_t(channels));
    for (SDesChnW &c : m.channels)
        c.read(r);
    if (!readSeparator(r) || !r.ok() || !referencesValid(m))
        return false;
    *toolName = tool.name();
    *out = std::move(m);
    return true;
}

QString CToolBD::exportFilePath(const QString &dir, const QString &name, const QString &extension)
{
    return joinPath(dir, name + extension);
}

// There are three outcomes. A valid user name passes. A name that checkUserName accepts but
// isValidUserName rejects raises NameNotForFile. Anything else returns false without that message.
bool CToolBD::checkFileNamePart(const QString &name)
{
    if (isValidUserName(name))
        return true;
    bool ok = false;
    checkUserName(name, &ok);
    if (ok)
        return raiseError(msgf(ToolMsg::NameNotForFile, {name}));
    return false;
}

Exchange CToolBD::exportTool(int t, const QString &dir, QString *writtenPath) const
{
    // at() throws std::out_of_range for a bad index instead of reading past the vector.
    const Tool &tool = tools.at(size_t(t));
    if (!checkFileNamePart(tool.name()))
        return Exchange::Failed;
    const QString path = exportFilePath(dir, tool.name(), QStringLiteral(".exptoo"));
    // The order is name check, then the question defaulting to No, then the atomic write. A
    // declined question returns Cancelled and leaves the files untouched.
    if (!askYesNo(msgf(ToolMsg::ExportToolQuestion, {tool.name(), path}), Answer::No))
        return Exchange::Cancelled;
    if (!writeFileAtomic(path, toolExportBytes(tool))) {
        raiseError(msgf(ToolMsg::FileCannotBeCreated, {path}));
        return Exchange::Failed;
    }
    if (writtenPath)
        *writtenPath = path;
    return Exchange::Done;
}

Exchange CToolBD::exportModule(int t, int m, const QString &dir, QString *writtenPath) const
{
    const Tool &tool = tools.at(size_t(t));
    const Module &module = tool.modules.at(size_t(m));
    if (!checkFileNamePart(module.name()))
        return Exchange::Failed;
    // The file is named after the module alone, so same-named modules of different tools map to
    // the same path.
    const QString path = exportFilePath(dir, module.name(), QStringLiteral(".expmod"));
    if (!askYesNo(msgf(ToolMsg::ExportModuleQuestion, {module.name(), tool.name(), path}), Answer::No))
        return Exchange::Cancelled;
    if (!writeFileAtomic(path, moduleExportBytes(tool, module))) {
        raiseError(msgf(ToolMsg::FileCannotBeCreated, {path}));
        return Exchange::Failed;
    }
    if (writtenPath)
        *writtenPath = path;
    return Exchange::Done;
}

Exchange CToolBD::importTool(const QString &path, int *index)
{
    QByteArray data;
    if (!readWholeFile(path, &data)) {
        raiseError(msgf(MsgId::FileNotAvailable, {path}));
        return Exchange::Failed;
    }
    Tool tool;
    if (!parseToolExport(data, &tool)) {
        raiseError(msg(ToolMsg::ToolFileBroken));
        return Exchange::Failed;
    }
    // Names are checked only after the whole file parsed. The tool and all of its modules must
    // pass before the list is changed.
    if (!checkFileNamePart(tool.name()))
        return Exchange::Failed;
    for (const Module &m : tool.modules)
        if (!checkFileNamePart(m.name()))
            return Exchange::Failed;
    const int existing = findTool(tool.name());
    // A tool with the same name is replaced whole at its old index. The kMaxTools limit applies
    // only when the list would grow.
    if (existing >= 0) {
        if (!askYesNo(msg(ToolMsg::ToolAlreadyInList), Answer::No))
            return Exchange::Cancelled;
        tools[size_t(existing)] = std::move(tool);
        if (index)
            *index = existing;
        return Exchange::Replaced;
    }
    if (tools.size() >= size_t(kMaxTools)) {
        raiseError(msgf(ToolMsg::TooManyTools, {kMaxTools}));
        return Exchange::Failed;
    }
    tools.push_back(std::move(tool));
    if (index)
        *index = int(tools.size()) - 1;
    return Exchange::Done;
}

Exchange CToolBD::importModule(const QString &path, int *index, int *moduleIndex)
{
    QByteArray data;
    if (!readWholeFile(path, &data)) {
        raiseError(msgf(MsgId::FileNotAvailable, {path}));
        return Exchange::Failed;
    }
    QString toolName;
    Module module;
    if (!parseModuleExport(data, &toolName, &module)) {
        raiseError(msg(ToolMsg::ModuleFileBroken));
        return Exchange::Failed;
    }
    // The module's tool is matched by name. Nothing is added when no tool of that name exists.
    const int t = findTool(toolName);
    if (t < 0) {
        raiseError(msg(ToolMsg::ModuleToolMissing));
        return Exchange::Failed;
    }
    if (!checkFileNamePart(module.name()))
        return Exchange::Failed;
    Tool &tool = tools[size_t(t)];
    // *index is set as soon as the tool is known, so it is filled even when the question is
    // declined or the module limit refuses.
    if (index)
        *index = t;
    const int existing = findModule(tool, module.name());
    if (existing >= 0) {
        if (!askYesNo(msg(ToolMsg::ModuleAlreadyInList), Answer::No))
            return Exchange::Cancelled;
        tool.modules[size_t(existing)] = std::move(module);
        if (moduleIndex)
            *moduleIndex = existing;
        return Exchange::Replaced;
    }
    // A replacement does not grow the list, so this limit is reached only for a new module.
    if (tool.modules.size() >= size_t(kMaxModules)) {
        raiseError(msgf(ToolMsg::TooManyModules, {kMaxModules}));
        return Exchange::Failed;
    }
    tool.modules.push_back(std::move(module));
    if (moduleIndex)
        *moduleIndex = int(tool.modules.size()) - 1;
    return Exchange::Done;
}

} // namespace kvelt::tools
