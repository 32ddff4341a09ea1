/*
 * Keeps, for each module of the assembly, its reference, its file contents, a computed flag per
 * reading and the flags loaded, available and changed. load reads a module's file lazily, once.
 * Every edit goes through touch, which marks the module changed and stamps the block's time, and
 * then recompute. save writes the file and clears changed. selectFactoryNumber resets a module and
 * loads again; newFactoryNumber first writes the file under the new number and then selects it.
 */
#include "tools/GradSession.h"

#include "base/Messages.h"
#include "base/PendingError.h"
#include "base/UserInteraction.h"
#include "tools/ToolTexts.h"

#include <QFileInfo>

#include <QDateTime>

namespace kvelt::tools {

// Blocks are sized to the reading count so that block() is valid before any load. computed starts
// true for each reading.
GradSession::GradSession(QString gradDir, std::vector<GradModuleRef> modules) : m_gradDir(std::move(gradDir))
{
    for (GradModuleRef &r : modules) {
        Module m;
        m.file.blocks.resize(r.readings.size());
        m.computed.assign(r.readings.size(), true);
        m.ref = std::move(r);
        m_modules.push_back(std::move(m));
    }
}

QString GradSession::moduleTitle(int m) const
{
    const GradModuleRef &r = module(m);
    return r.module.name() + QStringLiteral(" \u2116 ") + r.factoryNumber;
}

bool GradSession::load(int m)
{
    Module &mod = m_modules[size_t(m)];
    // Repeated calls return the first outcome without reading again; selectFactoryNumber clears
    // loaded to force a new read.
    if (mod.loaded)
        return mod.available;
    mod.loaded = true;
    GradFile f;
    // On failure mod.file keeps its empty blocks, and readGradFile's error stays pending for the
    // caller.
    mod.available = readGradFile(m_gradDir, mod.ref.toolName, mod.ref.module.name(), mod.ref.factoryNumber,
                                 int(mod.ref.readings.size()), &f);
    if (!mod.available)
        return false;
    mod.file = std::move(f);
    for (int p = 0; p < readingCount(m); ++p) {
        SGradBlock &b = mod.file.blocks[size_t(p)];
        if (!twoCode(m, p))
            b.sortByCode();
        // The outcome of each computation is kept in computed. The messages of failed computations
        // are dropped by clearPendingError below, so a load that read the file reports true.
        mod.computed[size_t(p)] = computeCoefficients(b, twoCode(m, p));
    }
    clearPendingError();
    return true;
}

bool GradSession::anyChanged() const
{
    for (const Module &m : m_modules)
        if (m.changed)
            return true;
    return false;
}

int GradSession::additional(int m, int p) const { return module(m).readings[size_t(p)].additional(); }

bool GradSession::recompute(int m, int p)
{
    Module &mod = m_modules[size_t(m)];
    const bool ok = computeCoefficients(mod.file.blocks[size_t(p)], twoCode(m, p));
    mod.computed[size_t(p)] = ok;
    return ok;
}

void GradSession::touch(int m, int p)
{
    Module &mod = m_modules[size_t(m)];
    mod.changed = true;
    mod.file.blocks[size_t(p)].setTime(SystemTime::fromDateTime(QDateTime::currentDateTime()));
}

int GradSession::addPoint(int m, int p, const GradPoint &point)
{
    SGradBlock &b = m_modules[size_t(m)].file.blocks[size_t(p)];
    const int n = b.pointCount();
    // A full block is refused unchanged.
    if (n >= kGradMaxPoints)
        return -1;
    b.setPoint(n, point);
    b.setPointCount(n + 1);
    // The point is appended at index n. For a one-code reading the sort then follows it: with
    // codes 1, 5, 9 and a new code 3, the point ends at index 1, and 1 is returned.
    const int at = twoCode(m, p) ? n : b.sortByCode(n);
    touch(m, p);
    recompute(m, p);
    return at;
}

int GradSession::editPoint(int m, int p, int i, const GradPoint &point)
{
    SGradBlock &b = m_modules[size_t(m)].file.blocks[size_t(p)];
    if (i < 0 || i >= b.pointCount())
        return -1;
    b.setPoint(i, point);
    const int at = twoCode(m, p) ? i : b.sortByCode(i);
    touch(m, p);
    recompute(m, p);
    return at;
}

bool GradSession::deletePoint(int m, int p, int i)
{
    SGradBlock &b = m_modules[size_t(m)].file.blocks[size_t(p)];
    const int n = b.pointCount();
    if (i < 0 || i >= n)
        return false;
    // Every later slot up to the maximum shifts down and the last slot is zeroed, so the slots
    // past the count stay zero.
    for (int k = i; k + 1 < kGradMaxPoints; ++k)
        b.setPoint(k, b.point(k + 1));
    b.setPoint(kGradMaxPoints - 1, {});
    b.setPointCount(n - 1);
    touch(m, p);
    recompute(m, p);
    return true;
}

int GradSession::movePoint(int m, int p, int i, int delta)
{
    SGradBlock &b = m_modules[size_t(m)].file.blocks[size_t(p)];
    const int j = i + delta;
    // Only two-code points move, since one-code order is fixed by sorting. For example i = 2 and
    // delta = -1 swaps points 2 and 1 and returns 1.
    if (!twoCode(m, p) || i < 0 || i >= b.pointCount() || j < 0 || j >= b.pointCount() || delta == 0)
        return -1;
    const GradPoint a = b.point(i);
    b.setPoint(i, b.point(j));
    b.setPoint(j, a);
    touch(m, p);
    recompute(m, p);
    return j;
}

bool GradSession::setMethod(int m, int p, int method)
{
    SGradBlock &b = m_modules[size_t(m)].file.blocks[size_t(p)];
    // Choosing the method already set is refused, so the module is not marked changed.
    if (method < 0 || method >= kGradMethodCount || b.method() == method)
        return false;
    b.setMethod(method);
    touch(m, p);
    recompute(m, p);
    return true;
}

bool GradSession::save(int m)
{
    Module &mod = m_modules[size_t(m)];
    if (!writeGradFile(m_gradDir, mod.ref.toolName, mod.ref.module.name(), mod.ref.factoryNumber, mod.file))
        return false;
    mod.changed = false;
    // Once written, the file exists, so the module counts as available.
    mod.available = true;
    return true;
}

bool GradSession::saveAll()
{
    // Stops at the first failure; modules before it are already saved and no longer marked
    // changed.
    for (int m = 0; m < moduleCount(); ++m)
        if (changed(m) && !save(m))
            return false;
    return true;
}

QStringList GradSession::factoryNumbers(int m) const
{
    return gradFactoryNumbers(m_gradDir, module(m).toolName, module(m).module.name());
}

bool GradSession::selectFactoryNumber(int m, const QString &number)
{
    Module &mod = m_modules[size_t(m)];
    // Unsaved edits are discarded. The blocks are reset first, so a failed load leaves empty
    // blocks and not the old number's data.
    mod.ref.factoryNumber = number;
    mod.loaded = false;
    mod.changed = false;
    mod.file.blocks.assign(mod.ref.readings.size(), SGradBlock());
    mod.computed.assign(mod.ref.readings.size(), true);
    return load(m);
}

bool GradSession::newFactoryNumber(int m, const QString &number)
{
    Module &mod = m_modules[size_t(m)];
    const QString tool = mod.ref.toolName, name = mod.ref.module.name();
    const std::optional<QString> path = gradFilePath(m_gradDir, tool, name, number);
    if (!path)
        return false;
    if (QFileInfo::exists(*path) && !askYesNo(msgf(ToolMsg::FileExistsReplace, {*path}), Answer::No))
        return false;
    // A module with graduations, read or edited, has its in-memory file written under the new
    // number. Otherwise a file of empty blocks is created. Selecting then reads that file back.
    const bool ok = mod.available || mod.changed ? writeGradFile(m_gradDir, tool, name, number, mod.file)
                                                 : createGradFile(m_gradDir, tool, name, number, readingCount(m));
    return ok && selectFactoryNumber(m, number);
}

} // namespace kvelt::tools
