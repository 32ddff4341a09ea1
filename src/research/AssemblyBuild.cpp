/*
 * Builds a tool assembly from chosen modules of a tool description and reads or locates those
 * modules' graduations. buildAssembly lays out the modules' channels and readings in flat arrays,
 * and each module records where its own part starts. readAssemblyGraduations uses those offsets to
 * pass each module's reading blocks to the graduation reader and to write them back.
 * graduationModules pairs assembly modules with the readings of their descriptions, and
 * currentGraduationModules does this for the current measurement in AppContext.
 */
#include "research/AssemblyBuild.h"

#include "app/AppContext.h"
#include "base/PendingError.h"
#include "tools/GradFile.h"

#include <memory>

namespace kvelt::research {

Assembly buildAssembly(const tools::Tool &tool, int toolIndex, const std::vector<int> &moduleIndices,
                       const QStringList &factoryNumbers)
{
    Assembly a;
    a.info.setToolIndex(toolIndex);
    a.info.setTool(tool.rec);
    for (size_t k = 0; k < moduleIndices.size(); ++k) {
        const int mi = moduleIndices[k];
        // An out-of-range index is skipped, and no module entry is made for it.
        if (mi < 0 || size_t(mi) >= tool.modules.size())
            continue;
        const tools::Module &m = tool.modules[size_t(mi)];
        SDesModSW e;
        tools::SDesModW rec = m.rec;
        rec.setReadingCount(int(m.readings.size()));
        rec.setChannelCount(int(m.channels.size()));
        rec.clearSlots();
        e.setModule(rec);
        e.setModuleIndex(std::uint32_t(mi));
        // Factory numbers pair with modules by position in moduleIndices, so a skipped index still
        // uses up its number. A missing number becomes an empty string.
        e.setFactoryNumber(k < size_t(factoryNumbers.size()) ? factoryNumbers[qsizetype(k)] : QString());
        // The offsets are taken before this module's items are appended. Modules with 3 and 2
        // readings get first readings of 0 and 3.
        e.setFirstReading(int(a.readings.size()));
        e.setFirstChannel(int(a.channels.size()));
        e.setNumeralMonitor(true);
        a.modules.push_back(e);
        for (const tools::SDesChnW &c : m.channels) {
            SDesChnSW ce;
            ce.setChannel(c);
            a.channels.push_back(ce);
        }
        for (const tools::SDesParW &p : m.readings) {
            SDesParSW pe;
            pe.setReading(p);
            pe.setName(p.mnemonic());
            a.readings.push_back(pe);
        }
    }
    a.info.setCounts(std::uint32_t(a.modules.size()), std::uint32_t(a.channels.size()), std::uint32_t(a.readings.size()));
    return a;
}

int readAssemblyGraduations(const QString &gradDir, Assembly &a, QStringList *failures)
{
    const QString toolName = a.info.tool().name();
    int read = 0;
    for (const SDesModSW &m : a.modules) {
        const int first = m.firstReading(), n = m.readingCount();
        // A module whose range would run past the readings is skipped and not counted.
        if (first < 0 || first + n > int(a.readings.size()))
            continue;
        std::vector<tools::SGradBlock> blocks;
        // The array has one element more than n, so it is allocated even for a module with no
        // readings, while the span passes only n flags.
        const std::unique_ptr<bool[]> twoCode(new bool[size_t(n) + 1]);
        for (int i = 0; i < n; ++i) {
            blocks.push_back(a.readings[size_t(first + i)].gradBlock());
            twoCode[size_t(i)] = a.readings[size_t(first + i)].secondReading() != 0;
        }
        if (!tools::readModuleGraduations(gradDir, toolName, m.module().name(), m.factoryNumber(), blocks,
                                          std::span<const bool>(twoCode.get(), size_t(n)))) {
            if (failures)
                *failures << takePendingError();
            continue;
        }
        clearPendingError();
        // Blocks are written back only after a successful read.
        for (int i = 0; i < n; ++i)
            a.readings[size_t(first + i)].setGradBlock(blocks[size_t(i)]);
        ++read;
    }
    // The result counts modules whose graduations were read, not readings.
    return read;
}

std::vector<tools::GradModuleRef> graduationModules(const tools::SDesTooW &tool, const std::vector<SDesModSW> &modules,
                                                    const tools::CToolBD &descriptions)
{
    std::vector<tools::GradModuleRef> out;
    const int t = descriptions.findTool(tool.name());
    for (const SDesModSW &m : modules) {
        tools::GradModuleRef r;
        r.toolName = tool.name();
        r.module = m.module();
        r.factoryNumber = m.factoryNumber();
        if (t >= 0) {
            const tools::Tool &desc = descriptions.tools[size_t(t)];
            int mi = int(m.moduleIndex());
            // The stored index is used only when it is in range and names the same module.
            // Otherwise the module is looked up by name.
            if (mi < 0 || size_t(mi) >= desc.modules.size() || desc.modules[size_t(mi)].name() != r.module.name())
                mi = tools::CToolBD::findModule(desc, r.module.name());
            // When the tool or module is not found, readings stay empty, but the ref is still
            // added.
            if (mi >= 0)
                r.readings = desc.modules[size_t(mi)].readings;
        }
        out.push_back(std::move(r));
    }
    return out;
}

std::vector<tools::GradModuleRef> currentGraduationModules()
{
    const AppContext &app = AppContext::instance();
    const tools::SDesTooW tool(app.measureInfo().toolDescription());
    std::vector<SDesModSW> modules;
    for (int i = 0; i < app.modules().count(); ++i)
        modules.emplace_back(app.modules().module(i));
    tools::CToolBD descriptions;
    {
        // The descriptions file is loaded inside a QuietErrors scope that ends before the modules
        // are matched. A tool that is still missing after the load gives refs without readings.
        QuietErrors quiet;
        descriptions.load(tools::CToolBD::filePath(app.gradPath()));
    }
    return graduationModules(tool, modules, descriptions);
}

} // namespace kvelt::research
