# kvelt-cli prl and grad on the demo database: run records are dumped,
# decoded and converted into Runs; graduation files are dumped, evaluated
# and recomputed; damaged files are refused with the system's messages.
. "$(dirname "$0")/lib.sh"

DB="$WORK/db"
GRAD="$WORK/grad"
expect_rc 0 "$CLI" demo-db "$DB" --grad "$GRAD"
expect_out "3 run records"

PRL=$(find "$DB" -name '00.10.00.q7prl' | sort | head -1)
[ -n "$PRL" ] || fail "no demo run record"
RES=$(dirname "$PRL")

expect_rc 0 "$CLI" prl dump "$PRL" --json --decoded --frames 3 --lang en
expect_out '"decodedFrames"'
expect_out '"nameMatches": true'
expect_out '"PRS"'

# Convert two readings: the Run of the same name appears with their curves
# and the pseudo-curves.
expect_rc 0 "$CLI" prl convert "$PRL" --readings GR,TEM --json --lang en
expect_out '"run": "00.10.00"'
expect_out '"Gamma ray"'
expect_out '"Magnetic marks"'
grep -qF '"Pressure"' "$WORK/out" && fail "PRS was not selected"
[ -f "$RES/00.10.00/Q7.q7log" ] || fail "no Run file"
expect_rc 0 "$CLI" run dump "$RES/00.10.00" --json
expect_out '"Temperature"'

# The Run exists: --no (also the default) refuses, --yes merges.
expect_rc 1 "$CLI" prl convert "$PRL" --lang en
expect_err 'Run "00.10" is already in the Research.'
expect_rc 0 "$CLI" prl convert "$PRL" --yes --readings GR,TEM,PRS --json --lang en
expect_out '"merged": true'
expect_out '"Pressure"'

# The Run at a point converts on the emulated depth.
POINT=$(find "$RES" -name '00.52.40.q7prl' | head -1)
expect_rc 0 "$CLI" prl convert "$POINT" --step 2 --json --lang en
expect_out '"emulationStep": 2'

# Damaged and unconverted records.
head -c 400 "$PRL" > "$RES/00.00.01.q7prl"
expect_rc 1 "$CLI" prl dump "$RES/00.00.01.q7prl" --lang en
expect_err "The Run record file has an invalid format"
expect_rc 1 "$CLI" prl convert "$RES/00.00.01.q7prl" --lang en
expect_err "The Run record file has an invalid format"
expect_rc 2 "$CLI" prl convert "$PRL" --yes --no

# Graduation files of the demo's string.
GF=$(find "$GRAD" -name '*CCL collar locator*' | head -1)
[ -n "$GF" ] || fail "no graduation file"
expect_rc 0 "$CLI" grad dump "$GF" --json --lang en
expect_out '"mnemonic": "LMM"'
expect_out '"methodName": "polynomial"'
expect_rc 0 "$CLI" grad eval "$GF" 1 2000
awk '{ exit !($1 > 49.999 && $1 < 50.001) }' "$WORK/out" || fail "g(2000) is not 50: $(cat "$WORK/out")"
PF=$(find "$GRAD" -name '*MAN pressure*' | head -1)
expect_rc 0 "$CLI" grad dump "$PF" --json --lang en
expect_out '"twoCode": true'
expect_rc 0 "$CLI" grad compute "$PF" --lang en
# The pressure module's certificate: its names, the two-code reading with
# its additional one, the points and the signature line.
expect_rc 0 "$CLI" grad certificate "$PF" -o "$WORK/cert.docx" --lang en
expect_rc 0 "$CLI" office check "$WORK/cert.docx"
expect_out "Градуировки модуля"
expect_out "PRS (+ "
expect_out "Метролог____"
cp "$PF" "$WORK/orphan"
expect_rc 1 "$CLI" grad certificate "$WORK/orphan" -o "$WORK/orphan.docx" --lang en
[ -e "$WORK/orphan.docx" ] && fail "a certificate without the module's description"
expect_rc 2 "$CLI" grad certificate "$PF"
head -c 100 "$GF" > "$WORK/broken"
expect_rc 1 "$CLI" grad dump "$WORK/broken" --lang en
expect_err "have invalid size"
expect_rc 2 "$CLI" grad eval "$GF" 9 1

# An exported Research file of two run records: the information record,
# the count, and each record without its file header (no events).
RESNAME=$(basename "$RES")
EXP="$WORK/$RESNAME.q7res"
cp "$RES/Q7.q7res" "$EXP"
printf '\002\000\000\000' >> "$EXP"
tail -c +33 "$PRL" >> "$EXP"
tail -c +33 "$POINT" >> "$EXP"
expect_rc 0 "$CLI" research dump "$EXP" --json --lang en
expect_out '"runRecords"'
expect_out '"name": "00.52.40"'
expect_out '"nameMatches": true'
head -c 20000 "$EXP" > "$WORK/cut.q7res"
expect_rc 1 "$CLI" research dump "$WORK/cut.q7res" --lang en
