#!/usr/bin/env bash
# Checks every #include "folder/..." under src/ against the include table of
# docs/architecture.md ("Which folder may include which"). Prints each edge
# the table does not allow and exits 1 when there is one.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
table="$root/docs/architecture.md"

# Also fails on a Qt Widgets header included outside a ui/ folder and
# src/main: every feature's logic must run headless.
# "module dep dep ..." lines from the table rows "| module | a, b, c |".
rows=$(awk -F'|' '/^\| [a-z0-9]+ \| / {
    m=$2; gsub(/ /, "", m); if (m == "folder") next;
    d=$3; gsub(/\([^)]*\)/, "", d); gsub(/,/, " ", d); print m, d }' "$table")
[ -n "$rows" ] || { echo "no include table in $table" >&2; exit 1; }

find "$root/src" \( -name '*.cpp' -o -name '*.h' \) -print0 | sort -z | xargs -0 awk -v rows="$rows" '
BEGIN {
    n = split(rows, lines, "\n")
    for (i = 1; i <= n; i++) {
        k = split(lines[i], w, " ")
        known[w[1]] = 1
        for (j = 2; j <= k; j++) allow[w[1], w[j]] = 1
    }
    bad = 0
}
FNR == 1 {
    rel = FILENAME; sub(/.*\/src\//, "", rel)
    split(rel, p, "/")
    from = p[1]; fromUi = (p[2] == "ui")
}
/^[ \t]*#[ \t]*include[ \t]*<(QtWidgets|QtPrintSupport|QWidget|QDialog|QMainWindow|QMessageBox|QApplication|QMdi[A-Za-z]*|QPushButton|QLabel|QLineEdit|QComboBox|QListWidget|QTreeWidget|QFileDialog|QPrinter|QPrintDialog)[>\/.]/ {
    if (!fromUi && from != "main") { printf "%s:%d: Qt Widgets outside a ui/ folder: %s\n", rel, FNR, $0; bad = 1 }
    next
}
/^[ \t]*#[ \t]*include[ \t]*"/ {
    inc = $0; sub(/^[^"]*"/, "", inc); sub(/".*/, "", inc)
    if (index(inc, "/") == 0) next
    split(inc, q, "/")
    to = q[1]; toUi = (q[2] == "ui")
    if (!(to in known) && to != "cli" && to != "main") next
    ok = 0
    if (from == "main") ok = 1
    else if (from == "cli") ok = !toUi && to != "main" && to != "cli" || to == "cli"
    else if (!(from in known)) ok = 1
    else if (to == "main" || to == "cli") ok = 0
    else if (fromUi) ok = (to == from || (from, to) in allow || to == "base" && toUi)
    else ok = (!toUi && (to == from || (from, to) in allow))
    if (!ok) { printf "%s:%d: %s may not include \"%s\"\n", rel, FNR, (fromUi ? from "/ui" : from), inc; bad = 1 }
}
END { exit bad }
' || exit 1
