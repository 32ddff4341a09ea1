#pragma once
// Shared by the LAS tests: the default curve types, and a well to import
// into.

#include "app/refs/ReferenceData.h"
#include "app/refs/ReferenceText.h"
#include "base/Paths.h"
#include "base/PendingError.h"
#include "db/DbOps.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace kvelt::test {

// The default "Curve names" in English, read from a file written into dir.
inline CurveNamesTable defaultCurveNames(const QString &dir)
{
    QFile res(QStringLiteral(":/defaults/curve-names.en.txt"));
    EXPECT_TRUE(res.open(QIODevice::ReadOnly));
    const QString path = joinPath(dir, QStringLiteral("Curve names"));
    QFile out(path);
    EXPECT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(encodeReferenceText(QString::fromUtf8(res.readAll())));
    out.close();
    ReferenceData refs;
    EXPECT_TRUE(refs.loadCurveNames(path)) << takePendingError().toStdString();
    return refs.curveNames();
}

// root/db/Field/101 (pad 12); returns the well folder.
inline QString makeWell(const QString &root)
{
    const QString field = joinPath(root, QStringLiteral("db/Field"));
    QDir().mkpath(field);
    EXPECT_TRUE(db::createWell(field, db::SWellIdW::make(QStringLiteral("101"), QStringLiteral("12"))));
    return joinPath(field, QStringLiteral("101"));
}

} // namespace kvelt::test
