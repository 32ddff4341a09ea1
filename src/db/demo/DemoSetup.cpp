#include "db/demo/DemoSetup.h"
#include "db/demo/DemoDatabase.h"
#include "app/AppContext.h"
#include "base/Paths.h"

#include <QFileInfo>

namespace kvelt::db {

bool installDemoDatabase(AppContext &app, const std::function<void(const QString &dbRoot)> &afterBuild)
{
    if (app.dbPathStored() || !app.dbPath().isEmpty())
        return false;
    const QString dir = joinPath(app.programFolder(), QStringLiteral("Demo DB"));
    if (!QFileInfo(dir).isDir()) {
        DemoSummary s;
        QString error;
        if (!buildDemoDatabase(dir, &s, &error))
            return false;
        if (afterBuild)
            afterBuild(dir);
    }
    app.setDbPath(dir);
    return true;
}

} // namespace kvelt::db
