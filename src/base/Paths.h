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

} // namespace kvelt
