#include "db/demo/DemoSetup.h"
#include "db/demo/DemoDatabase.h"
#include "db/demo/DemoRunRecords.h"
#include "tools/ToolBase.h"
#include "app/AppContext.h"
#include "base/Paths.h"

#include <QFileInfo>

namespace kvelt::db {

bool installDemoDatabase(AppContext &app, const std::function<void(const QString &dbRoot)> &afterBuild)
{
    if (app.dbPathStored() || !app.dbPath().isEmpty())
        return false;
    const QString dir = joinPath(app.programFolder(), QStringLiteral("Demo DB"));
    // The graduations of the demo's run records go to the graduations
    // folder, which is chosen here when none is set.
    const bool setGradPath = app.gradPath().isEmpty();
    const QString gradDir = setGradPath ? joinPath(app.programFolder(), QStringLiteral("Graduations")) : QString();
    if (!QFileInfo(dir).isDir()) {
        DemoSummary s;
        QString error;
        if (!buildDemoDatabase(dir, &s, &error, gradDir))
            return false;
        if (afterBuild)
            afterBuild(dir);
    }
    app.setDbPath(dir);
    if (setGradPath && QFileInfo(gradDir).isDir()) {
        app.setGradPath(gradDir);
        // Without an assembly of its own the station starts with the string
        // that recorded the demo's run records (graduations included).
        const tools::CToolBD defaults = tools::defaultToolBase(interfaceLanguage());
        if (app.modules().isEmpty() && !defaults.tools.empty()) {
            const DemoString string = demoString(defaults.tools[0]);
            QByteArray raw;
            for (const research::SDesModSW &m : string.assembly.modules)
                raw += m.raw();
            app.measureInfo().setToolIndex(0);
            app.measureInfo().setToolDescription(string.assembly.info.tool().raw());
            app.setModules(raw);
        }
    }
    return true;
}

} // namespace kvelt::db
