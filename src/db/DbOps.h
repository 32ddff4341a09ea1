#pragma once
// Operations that change the database tree: wells are created, renamed and
// removed; Researches, Runs, curves and documents are removed. Each asks
// its confirmation through the user-interaction interface and reports a
// failure as the pending error.

#include "db/WellFile.h"

#include <QString>
#include <functional>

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

// Called after the user confirmed a removal and before anything is
// removed, with the absolute path of what goes (a folder or a document
// file): the open documents stored there are closed (each modified one
// after its save question). False cancels the removal and nothing changes.
using BeforeRemoval = std::function<bool(const QString &path)>;

// Confirmation (57089 + object message + 57090, No when Enter is pressed),
// then removal. Nothing is touched before the answer.
OpResult removeWell(const QString &fieldDir, const QString &wellNumber, const BeforeRemoval &before = {});      // 16400 / 16395
OpResult removeResearch(const QString &wellDir, const QString &researchName, const BeforeRemoval &before = {}); // 16649 / 16650
OpResult removeRun(const QString &researchDir, const QString &runName, const QString &displayName,
                   const BeforeRemoval &before = {});                                                          // 16911 / 16912
OpResult removeCurve(const QString &runDir, const QString &curveName);            // 16909 / Run file messages
// The document file `fileName` of a node (a Plotting's real file name,
// extension as stored); the question names it by `listedName`. 17154 / 17155.
OpResult removeDocument(const QString &nodeDir, const QString &fileName, const QString &listedName, const BeforeRemoval &before = {});

} // namespace kvelt::db
