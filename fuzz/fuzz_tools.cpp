// The tool description file (current and legacy layouts, with the legacy
// conversion through the file) and the exchange files of one tool and one
// module.
#include "FuzzCommon.h"

#include "tools/ToolBase.h"

namespace {

using namespace kvelt;
using namespace kvelt::tools;

void writeSeeds(const QString &dir)
{
    const CToolBD base = defaultToolBase(Language::English);
    fuzz::writeSeed(dir, QStringLiteral("tools"), base.toBytes());
    if (!base.tools.empty()) {
        const Tool &t = base.tools.front();
        fuzz::writeSeed(dir, QStringLiteral("tool.exptoo"), CToolBD::toolExportBytes(t));
        if (!t.modules.empty())
            fuzz::writeSeed(dir, QStringLiteral("module.expmod"), CToolBD::moduleExportBytes(t, t.modules.front()));
    }
    CToolBD empty;
    fuzz::writeSeed(dir, QStringLiteral("empty"), empty.toBytes());
}

} // namespace

KVELT_FUZZ_SEEDS(writeSeeds)

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray in = fuzz::bytes(data, size);
    std::vector<Tool> tools;
    CToolBD::parse(in, &tools);
    tools.clear();
    CToolBD::parseLegacy(in, &tools);
    Tool tool;
    CToolBD::parseToolExport(in, &tool);
    QString toolName;
    Module module;
    CToolBD::parseModuleExport(in, &toolName, &module);
    // Through the file, as the dialog and the lists read it.
    CToolBD db;
    db.load(fuzz::writeScratch(QStringLiteral("grad/") + CToolBD::fileName(), in));
    for (const Tool &t : db.tools)
        for (const Module &m : t.modules)
            (void)CToolBD::referencesValid(m);
    return 0;
}
