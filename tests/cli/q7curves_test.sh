# kvelt-cli q7 run of the example programs on the demo database: input
# curves chosen from the answers, a curve saved into its Run, a Plotting
# written where the program names it, a report written by the program.
. "$(dirname "$0")/lib.sh"

expect_rc 0 "$CLI" demo-db "$WORK/db" --lang en
EXAMPLES="$WORK/db/Q7-programs"
[ -f "$EXAMPLES/Shale index.q7prg" ] || fail "the demo database has no example programs"
[ "$(head -c 2 "$EXAMPLES/Shale index.q7prg" | od -An -tx1 | tr -d ' ')" = "fffe" ] || fail "an example is not a UTF-16 program file"
# A Run with gamma ray and resistivity curves.
RUN=""
while IFS= read -r -d '' log; do
  d=$(dirname "$log")
  "$CLI" run dump "$d" --lang en > "$WORK/dump" 2>/dev/null || continue
  if grep -q '\[GR\]' "$WORK/dump" && grep -q '\[ILR\]' "$WORK/dump"; then RUN="$d"; break; fi
done < <(find "$WORK/db" -name Q7.q7log -size +100k -print0)
[ -n "$RUN" ] || fail "no demo Run with GR and ILR"
RESEARCH=$(basename "$(dirname "$RUN")")
LOGDIR=$(basename "$RUN")
WELL=$(dirname "$(dirname "$RUN")")

# The shale index: the group's Run from the answers, both inputs taken
# without asking (one curve fits each), the index saved and the Plotting
# written as "Shale index.q7pln" in the Run's folder.
printf '%s\n' "$RESEARCH/$LOGDIR" > "$WORK/answers"
expect_rc 0 "$CLI" q7 run "$EXAMPLES/Shale index.q7prg" --lang en --well-dir "$WELL" --answers "$WORK/answers"
expect_rc 0 "$CLI" run dump "$RUN" --lang en
expect_out 'curve "Gamma ray_Ish" [GR]'
[ -f "$RUN/Shale index.q7pln" ] || fail "the Plotting was not written: $(cat "$WORK/err")"
expect_rc 0 "$CLI" plot dump "$RUN/Shale index.q7pln" --lang en
expect_out "Gamma ray_Ish"
# Run again: the index is replaced, not added twice.
expect_rc 0 "$CLI" q7 run "$EXAMPLES/Shale index.q7prg" --lang en --well-dir "$WELL" --answers "$WORK/answers"
expect_rc 0 "$CLI" run dump "$RUN" --lang en
[ "$(grep -c 'Gamma ray_Ish' "$WORK/out")" -eq 1 ] || fail "the index is stored twice"

# Without a Run for the group the inputs are asked one by one; an answer
# that does not fit the request is not taken.
printf 'cancel\n%s:Gamma ray\n%s:Gamma ray\n' "$RUN" "$RUN" > "$WORK/answers"
expect_rc 1 "$CLI" q7 run "$EXAMPLES/Shale index.q7prg" --lang en --well-dir "$WELL" --answers "$WORK/answers"
expect_err "is not among the curves offered for A[2]"
expect_err "message 56332"

# The Run report.
expect_rc 0 "$CLI" q7 run "$EXAMPLES/Run report.q7prg" --lang en --well-dir "$WELL" --input "$RUN:GR"
REPORT="$WELL/Run report.txt"
[ -f "$REPORT" ] || fail "the report was not written"
iconv -f UTF-16 -t UTF-8 "$REPORT" > "$WORK/report.txt"
grep -q "Research:          $RESEARCH" "$WORK/report.txt" || { cat "$WORK/report.txt" >&2; fail "the report lacks the Research"; }
grep -q "Curve type:        Gamma ray" "$WORK/report.txt" || { cat "$WORK/report.txt" >&2; fail "the report lacks the curve type"; }

# PLANSHET names checked before they become paths: nothing leaves the well.
printf 'BEGIN_PROGRAM 1\nSAVE_SHOW_CURVE ,1,,,,0,0,2,1,1\nPLANSHET ..\\..\\escaped\n' > "$WORK/escape.q7prg"
expect_rc 0 "$CLI" q7 run "$WORK/escape.q7prg" --lang en --well-dir "$WELL" --input "$RUN:GR"
expect_err "has no place in the working well"
[ -z "$(find "$WORK" -name 'escaped*')" ] || fail "a Plotting was written outside the well"

# LAS_FILE writes the prepared curves through the LAS writer.
# (Run folders begin with "00", and "\\0" ends a text: the names come from variables.)
printf 'BEGIN_PROGRAM 1\nCURVE X\nSTRING R, L\nX = A[1]\nGET_INFO_LOG 1,, R, L,\nLAS_CURVE X, GR\nLAS_FILE $R$\\$L$\\gamma\n' > "$WORK/las.q7prg"
expect_rc 0 "$CLI" q7 run "$WORK/las.q7prg" --lang en --well-dir "$WELL" --input "$RUN:GR"
[ -f "$RUN/gamma.las" ] || fail "LAS_FILE wrote no file: $(cat "$WORK/err")"
grep -q '~Ascii Log Data\|~A' "$RUN/gamma.las" || fail "the LAS file has no data section"
