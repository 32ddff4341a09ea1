# kvelt-cli q7 run: dialogs answered from the answers file (one line per
# control, then OK or Cancel), GET_NUM, and the example program with a dialog
# on the demo database.
. "$(dirname "$0")/lib.sh"
EXAMPLES="$(dirname "$0")/../../resources/q7programs"

expect_rc 2 "$CLI" q7
expect_err "one line per control"

expect_rc 0 "$CLI" demo-db "$WORK/db"
LOG=$(find "$WORK/db" -name Q7.q7log -print -quit)
[ -n "$LOG" ] || fail "the demo database has no Run"
WELL=$(dirname "$(dirname "$(dirname "$LOG")")")

# Every control in order, then OK: the values reach the variables.
cat > "$WORK/values.q7prg" <<'EOF'
FLOAT X, C, L, R
STRING S
DIALOG Values
GET_NUMBER X,10,10,1,Depth
GET_STR S,20,10,3,Name
CHECK C,2,5,Flag
LIST L,3,10,3,2,8,Kind,a,b,c
ACTIV_DIALOG R
TRACE [%R\1.0%] [%X\1.1%] [$S$] [%C\1.0%] [%L\1.0%]
EOF
printf '12.5abc\nWell 7\nyes\nc\nOK\n' > "$WORK/answers"
expect_rc 0 "$CLI" q7 run "$WORK/values.q7prg" --lang en --answers "$WORK/answers"
expect_err "[1] [12.5] [Well 7] [1] [2]"
expect_err 'dialog "Values"'
# Cancel, or answers that end early: nothing stored, the result 0.
printf '1\nx\n0\n0\nCancel\n' > "$WORK/answers"
expect_rc 0 "$CLI" q7 run "$WORK/values.q7prg" --lang en --answers "$WORK/answers"
expect_err "[0] [0.0] [] [0] [0]"
printf '1\n' > "$WORK/answers"
expect_rc 0 "$CLI" q7 run "$WORK/values.q7prg" --lang en --answers "$WORK/answers"
expect_err "[0] [0.0] [] [0] [0]"

# GET_NUM: a number and OK; OK without a valid number is refused as Cancel.
printf 'FLOAT X\nX = 3\nGET_NUM X, 1, Step\nTRACE [%%X\\1.2%%]\n' > "$WORK/getnum.q7prg"
printf ' 0.25\nOK\n' > "$WORK/answers"
expect_rc 0 "$CLI" q7 run "$WORK/getnum.q7prg" --lang en --answers "$WORK/answers"
expect_err "[0.25]"
printf 'abc\nOK\n' > "$WORK/answers"
expect_rc 0 "$CLI" q7 run "$WORK/getnum.q7prg" --lang en --answers "$WORK/answers"
expect_err "Please enter a number."
expect_err "[3.00]"

# The statements' errors end the run with their message and line.
printf 'DIALOG A\nDIALOG B\n' > "$WORK/nested.q7prg"
expect_rc 1 "$CLI" q7 run "$WORK/nested.q7prg" --lang ru
expect_err "Вложенность диалогов недопустима"
expect_err "line 2, message 56352"

# The example program, unchanged, on the demo database.
PROGRAM="$EXAMPLES/IntervalReport.q7prg"
[ -f "$PROGRAM" ] || fail "no example program $PROGRAM"
printf '1510\n1580.5\n0.5\nPetrov\nSandstone, shaly at the top\n1\nm\nReservoir\nOK\n' > "$WORK/answers"
expect_rc 0 "$CLI" q7 run "$PROGRAM" --lang en --well-dir "$WELL" --answers "$WORK/answers"
expect_err 'dialog "Interval report"'
expect_err "Interval report written: 70.50 m, Reservoir"
REPORT="$WELL/IntervalReport.txt"
[ -f "$REPORT" ] || fail "the example wrote no report"
iconv -f UTF-16 -t UTF-8 "$REPORT" | tr -d '\r' > "$WORK/report.txt"
grep -qF "Interval report by Petrov" "$WORK/report.txt" || fail "report: $(cat "$WORK/report.txt")"
grep -qF "Thickness 70.50 m, 142 points at 0.50 m" "$WORK/report.txt" || fail "report: $(cat "$WORK/report.txt")"
grep -qF "Note: Sandstone, shaly at the top" "$WORK/report.txt" || fail "report: $(cat "$WORK/report.txt")"
# A step of 0 is asked again with GET_NUM; Cancel there ends without a report.
rm "$REPORT"
printf '1510\n1580.5\n0\nPetrov\n\n0\nft\n2\nOK\n0.5\nCancel\n' > "$WORK/answers"
expect_rc 0 "$CLI" q7 run "$PROGRAM" --lang en --well-dir "$WELL" --answers "$WORK/answers"
expect_err "No report: the step must be above zero"
[ ! -f "$REPORT" ] || fail "a report was written after Cancel"
printf 'Cancel\n' > "$WORK/answers"
expect_rc 0 "$CLI" q7 run "$PROGRAM" --lang en --well-dir "$WELL" --answers "$WORK/answers"
expect_err "The interval report was cancelled"
