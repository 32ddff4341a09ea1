# kvelt-cli process and mpr on the demo database: the table, one method on a
# Run's curve (names, parameters, refusals, saving), Microprograms dumped,
# converted and run over a stored Plotting.
. "$(dirname "$0")/lib.sh"
DATA="$KVELT_TEST_DATA/processing"

expect_rc 0 "$CLI" demo-db "$WORK/db"
WELL="$WORK/db/Vostochno-Kedrovoye/101"
RUN="$WELL/2024.03.10 09.26/00.25.12"
PLN="$WELL/2024.03.10 09.26/Correlation GR-ILR.q7pln"

expect_rc 0 "$CLI" process list --json --lang en
expect_out '"shortNames": {'
expect_out 'Format:  $AVRG( , 1.0)'
expect_out '"ru": "модк"'
expect_rc 2 "$CLI" process list --lang de

# The same method by its Russian short name, its English short name and GROUP:INDEX.
expect_rc 0 "$CLI" process apply усрд "$RUN" "Gamma ray" 0.2 --json
cp "$WORK/out" "$WORK/by-ru"
expect_out '        0.3'
expect_rc 0 "$CLI" process apply AVRG "$RUN" "Gamma ray" 0.2 --json
cmp -s "$WORK/out" "$WORK/by-ru" || fail "AVRG differs from усрд"
expect_rc 0 "$CLI" process apply 1:0 "$RUN" "Gamma ray" 0.2 --json
cmp -s "$WORK/out" "$WORK/by-ru" || fail "1:0 differs from усрд"
expect_rc 2 "$CLI" process apply MODL "$RUN" "Gamma ray"
expect_rc 2 "$CLI" process apply 2:8 "$RUN" "Gamma ray"
expect_rc 2 "$CLI" process apply усрд "$RUN" "Gamma ray" abc

# Refusals: the numbered message on stderr, exit 1.
expect_rc 1 "$CLI" process apply фил2 "$RUN" "Gamma ray" 5000 --lang en
expect_err "The base is too large for this curve"
expect_rc 1 "$CLI" process apply логр "$RUN" "Gamma ray" 1 --lang en
expect_err "Invalid logarithm base value"
expect_rc 1 "$CLI" process apply усрд "$RUN" "No such curve" --lang en
expect_err 'The curve "No such curve" is not in the Run'
expect_rc 1 "$CLI" process apply перф "$RUN" "Gamma ray" --lang en
expect_err "Information on perforation spacings is not available"

# Two-curve methods take --second; Arithmetic with a zero divisor gives +-L.
expect_rc 2 "$CLI" process apply ариф "$RUN" "Gamma ray" 4
expect_rc 0 "$CLI" process apply ариф "$RUN" "Gamma ray" 1 1000 --second "$RUN" "Caliper" --json
expect_out '"n": 10001'

# Perforation reads the Research information of the Run's Research.
PRUN=$(ls -d "$WELL/2024.04.02 12.43"/??.??.?? | head -1)
expect_rc 0 "$CLI" process apply PERF "$PRUN" "Gamma ray" 2.5 --json
expect_out '"top": 205100'
expect_out '"max": 25000'

# --save-as stores the result in the Run.
expect_rc 0 "$CLI" process apply модл "$RUN" "Spontaneous potential" --save-as "SP abs"
expect_rc 0 "$CLI" run dump "$RUN" --json
expect_out '"SP abs"'

# Microprograms: dump, legacy conversion only with --convert, damaged files.
expect_rc 0 "$CLI" mpr dump "$DATA/smooth.q7mpr" --json --lang en
expect_out '"name": "Smoothing"'
expect_out '"basePoints": 5'
cp "$DATA/legacy.q7mpr" "$WORK/legacy.q7mpr"
expect_rc 0 "$CLI" mpr dump "$WORK/legacy.q7mpr" --json
expect_out '"legacy": true'
expect_out '"nameAddition": "_м"'
cmp -s "$DATA/legacy.q7mpr" "$WORK/legacy.q7mpr" || fail "dump without --convert changed the file"
expect_rc 0 "$CLI" mpr dump "$WORK/legacy.q7mpr" --convert --json
expect_out '"legacy": false'
[ "$(head -c 30 "$WORK/legacy.q7mpr" | tr -d '\0')" = "Q7-Unicode v1.0" ] || fail "legacy file not converted"
head -c 600 "$DATA/smooth.q7mpr" > "$WORK/cut.q7mpr"
expect_rc 1 "$CLI" mpr dump "$WORK/cut.q7mpr" --lang en
expect_err 'The file "cut.q7mpr" has an invalid format.'

# A run over the processing type (GR): one temporary output in the Plotting.
expect_rc 0 "$CLI" mpr run "$DATA/smooth.q7mpr" "$PLN" -o "$WORK/out.q7pln"
expect_out '"processed": 1'
expect_rc 0 "$CLI" plot dump "$WORK/out.q7pln" --json
expect_out '"name": "Gamma ray_mp"'
expect_out '"flags": 2147483648'
# With --save the output goes into the Run and is not temporary.
expect_rc 0 "$CLI" mpr run "$DATA/smooth.q7mpr" "$PLN" --save -o "$WORK/saved.q7pln"
expect_rc 0 "$CLI" run dump "$RUN" --json
expect_out '"Gamma ray_mp"'
# A failing method stops the run (exit 1): no output, the message on stderr.
expect_rc 1 "$CLI" mpr run "$DATA/failing.q7mpr" "$PLN" --curve 1 -o "$WORK/failed.q7pln" --lang en
expect_err 'Curve handling by Microprogram interrupted on the processing method "Filter 2"'
expect_out '"processed": 0'
expect_rc 2 "$CLI" mpr run "$DATA/smooth.q7mpr" "$PLN" --curve 99
echo "processing CLI scenarios passed"
