#pragma once
// Operations that change the database tree: wells are created, renamed and
// removed; Researches, Runs, curves and documents are removed. Each asks
// its confirmation through the user-interaction interface and reports a
// failure as the pending error.

#include "db/WellFile.h"

#include <QString>

namespace kvelt::db {

enum class OpResult { Done, Cancelled, Failed };

// Removes a file or a folder with everything in it. A symbolic link is
// removed itself, its target is never entered nor touched. Read-only files
// and folders are made writable first. Stops at the first failure
// (entries already removed stay removed).
bool removeTree(const QString &path);

// fieldDir/<number> with its well file. 16394 on failure (nothing left behind).
bool createWell(const QString &fieldDir, const SWellIdW &id);
// Moves the well folder to the new number and rewrites the well file; when
// the file cannot be rewritten the folder is moved back. An existing target
// is never replaced. 16396 on failure; when the number stays, only the well
// file is rewritten (16399 on failure).
bool renameWell(const QString &fieldDir, const QString &oldNumber, const SWellIdW &newId);

// Confirmation (57089 + object message + 57090), then removal.
OpResult removeWell(const QString &fieldDir, const QString &wellNumber);          // 16400 / 16395
OpResult removeResearch(const QString &wellDir, const QString &researchName);     // 16649 / 16650
OpResult removeRun(const QString &researchDir, const QString &runName, const QString &displayName); // 16911 / 16912
OpResult removeCurve(const QString &runDir, const QString &curveName);            // 16909 / Run file messages
// The listed name; a Plotting gets ".q7pln" appended. 17154 / 17155.
OpResult removeDocument(const QString &nodeDir, const QString &listedName, bool plotting);

} // namespace kvelt::db
