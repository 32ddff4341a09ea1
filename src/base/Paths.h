#pragma once
// Where the program keeps its data and settings.
//   program data folder: $KVELT_HOME, else $XDG_DATA_HOME/kvelt, else ~/.local/share/kvelt
//     (reference files, Q7.buf, the TEMP folder, the lock file, the demo database)
//   settings, per user:   $KVELT_CONFIG_DIR/user, else $XDG_CONFIG_HOME/kvelt, else ~/.config/kvelt
//   settings, station:    $KVELT_CONFIG_DIR/station, else $KVELT_STATION_DIR, else <user root>-station
// Every path is absolute; the process never changes its current directory.

#include <QString>

namespace kvelt {

QString programDataDir();
QString tempDir();
QString userSettingsDir();
QString stationSettingsDir();

// Joins a folder and a name with one '/'.
QString joinPath(const QString &dir, const QString &name);

// A runtime folder of this user when the session gives none
// (XDG_RUNTIME_DIR unset): <tempRoot>/kvelt-runtime-<uid>, made with mode
// 0700. One that exists already is used only when it is a real folder (a
// symbolic link is never followed) owned by the user and closed to others;
// otherwise a fresh private folder <tempRoot>/kvelt-runtime-<uid>-XXXXXX is
// made (*fresh set: the caller removes it when done). Empty when none can
// be made.
QString privateRuntimeDir(const QString &tempRoot, bool *fresh = nullptr);

} // namespace kvelt
