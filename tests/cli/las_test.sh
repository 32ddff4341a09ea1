# kvelt-cli las: dump, import into a demo database and export of a Plotting.
. "$(dirname "$0")/lib.sh"
CORPUS="$KVELT_LAS_CORPUS"

# dump: the JSON keys, depths in metres growing, a refused file and bad usage.
expect_rc 0 "$CLI" las dump "$CORPUS/sample.las" --json --values --lang en
expect_out '"version": "1.2"'
expect_out '"depthUnit": "M"'
expect_out '"rows": 3'
expect_out '"step": -0.125'
python3 - "$WORK/out" <<'PY' || fail "dump --values"
import json, sys
d = json.load(open(sys.argv[1]))
assert d["depth"] == [1669.75, 1669.875, 1670.0], d["depth"]
assert [c["mnemonic"] for c in d["curves"]] == ["DT", "RHOB", "NPHI", "SFLU", "SFLA", "ILM", "ILD"]
assert len(d["values"]) == 7 and d["values"][0] == [123.45, 123.45, 123.45]
assert d["null"] == -999.25 and d["wrap"] is False
PY
expect_rc 0 "$CLI" las dump "$CORPUS/autodepthindex_FT.las" --json
expect_out '"stop": 30.48'
expect_rc 1 "$CLI" las dump "$CORPUS/3.0/sample_3.0.las" --lang en
expect_err 'version 3.0 and later are not read'
expect_rc 1 "$CLI" las dump "$WORK/missing.las" --lang en
expect_err 'is not available'
expect_rc 2 "$CLI" las dump
expect_rc 2 "$CLI" las import "$CORPUS/sample.las" --well-dir x --research A --new-research "2024.05.01 10.00" --run B

# import into a well of the demo database.
expect_rc 0 "$CLI" demo-db "$WORK/db"
WELL=$(dirname "$(find "$WORK/db" -path '*/101/Q7.q7wel' | head -1)")
[ -d "$WELL" ] || fail "no demo well 101"
expect_rc 0 "$CLI" las import "$CORPUS/sample.las" --well-dir "$WELL" --new-research "2024.05.01 10.00" \
  --new-run --start "2024.05.01 10:30" --velocity 900 --direction down --map DT=DT --map ILD=ILR --lang en
expect_out 'Research 2024.05.01 10.00 created'
expect_out 'Run 00.30.00'
expect_out 'curve "Interval transit time" [DT] 1669.80..1670.00 m, 3 points'
expect_out 'curve "Induction resistivity" [ILR]'
expect_out 'curve "Time" [TTT]'
expect_rc 0 "$CLI" run dump "$WELL/2024.05.01 10.00/00.30.00" --json
expect_out '"averageVelocity": 900'

# Again into the same Run: the stored table ties DT without --map, names get " (LAS)".
expect_rc 0 "$CLI" las import "$CORPUS/sample.las" --well-dir "$WELL" --research "2024.05.01 10.00" --run 00.30.00 --lang en
expect_out 'curve "Interval transit time (LAS)" [DT]'
# The new Run exists: --no (the default) ends the import, --yes goes on into it.
expect_rc 1 "$CLI" las import "$CORPUS/sample.las" --well-dir "$WELL" --research "2024.05.01 10.00" \
  --new-run --start "2024.05.01 10:30" --lang en
expect_err 'The Run you create already exists'
expect_err 'Import of a LAS file has not been completed'
expect_rc 0 "$CLI" las import "$CORPUS/sample.las" --well-dir "$WELL" --research "2024.05.01 10.00" \
  --new-run --start "2024.05.01 10:30" --yes --lang en
expect_out 'curve "Interval transit time (LAS 1)" [DT]'
# A Run 99 hours after its Research is refused.
expect_rc 1 "$CLI" las import "$CORPUS/sample.las" --well-dir "$WELL" --research "2024.05.01 10.00" \
  --new-run --start "2024.05.05 13:00" --lang en
expect_err 'The start time of the created Run is incorrect'
expect_rc 2 "$CLI" las import "$CORPUS/sample.las" --well-dir "$WELL" --research "2024.05.01 10.00" --run 00.30.00 --map DT=NOPE

# export of a demo Plotting with the default blank, read back by the reader.
PLN=$(find "$WELL" -name '*.q7pln' | head -1)
[ -f "$PLN" ] || fail "no demo Plotting"
mkdir -p "$WORK/lasout"
expect_rc 0 "$CLI" las export "$PLN" -o "$WORK/lasout/plotting.las" --lang en
expect_out 'Export to LAS format completed successfully'
grep -q $'~Ascii Log Data\r$' "$WORK/lasout/plotting.las" || fail "no data line with CR LF"
expect_rc 0 "$CLI" las dump "$WORK/lasout/plotting.las" --json
expect_out '"null": -999.25'
expect_rc 1 "$CLI" las export "$PLN" -o "$WORK/lasout/bad|name.las" --lang en
expect_err 'Invalid characters in name'
expect_rc 1 "$CLI" las export "$PLN" -o "$WORK/lasout/x.las" --blank "$WORK/no-blank.txt" --lang en
expect_err 'is not available'
expect_err 'Export to LAS format was not completed'
echo "las: ok"
