# kvelt-cli q7: the check pass, a run on a demo Run, answers, errors.
. "$(dirname "$0")/lib.sh"

expect_rc 2 "$CLI" q7
expect_rc 2 "$CLI" q7 check
expect_rc 2 "$CLI" q7 run a.q7prg --no-such-option
expect_rc 1 "$CLI" q7 check "$WORK/missing.q7prg" --lang en
expect_err "is not available"

expect_rc 0 "$CLI" demo-db "$WORK/db"
# A Run with full curves (the larger Run files) and its well.
LOG=$(find "$WORK/db" -name Q7.q7log -size +100k -print -quit)
[ -n "$LOG" ] || fail "the demo database has no Run with curves"
RUN=$(dirname "$LOG")
WELL=$(dirname "$(dirname "$RUN")")

# The check pass: clean, and an error with its number and line.
printf 'BEGIN_PROGRAM 1\r\nFLOAT X\r\nX = 1\r\n' > "$WORK/ok.q7prg"
expect_rc 0 "$CLI" q7 check "$WORK/ok.q7prg"
printf 'FLOAT X\nX = 1\nFOO\n' > "$WORK/bad.q7prg"
expect_rc 1 "$CLI" q7 check "$WORK/bad.q7prg" --lang en
expect_err "Unknown operator"
expect_err "line 3, message 56320"
expect_rc 1 "$CLI" q7 check "$WORK/bad.q7prg" --lang ru
expect_err "Неизвестный оператор"

# A run on an input curve of the demo database (UTF-8 program text).
cat > "$WORK/mean.q7prg" <<'EOF'
; the mean of the first input curve
BEGIN_PROGRAM 1
CURVE W
FLOAT M, N
STRING R
W = A[1]
M = #срд[W, 0, 0]
N = #чтч[W]
GET_INFO_LOG 1,, R,,
TRACE Research $R$: %N\1.0% points
PUT_BUF 3, N
WRITE_STR 1,0,points %N\1.0%
WRITE_TEXT mean.txt
EOF
expect_rc 0 "$CLI" q7 run "$WORK/mean.q7prg" --lang en --well-dir "$WELL" --input "$RUN:GR"
expect_err "Research $(basename "$(dirname "$RUN")"): 10001 points"
[ -f "$WELL/mean.txt" ] || fail "WRITE_TEXT wrote no file"
[ "$(head -c 2 "$WELL/mean.txt" | od -An -tx1 | tr -d ' ')" = "fffe" ] || fail "the output text is not UTF-16 with its mark"
[ -z "$(find "$KVELT_HOME/TEMP" -type f)" ] || fail "temporary files left: $(find "$KVELT_HOME/TEMP" -type f)"
[ "$(stat -c %s "$KVELT_HOME/Q7.buf")" -eq 4000 ] || fail "Q7.buf not written"

# An error while running: the message, its number and the line; exit 1.
printf 'BEGIN_PROGRAM 1\nFLOAT X\nX = 1 / 0\n' > "$WORK/div.q7prg"
expect_rc 1 "$CLI" q7 run "$WORK/div.q7prg" --lang en --input "$RUN:GR"
expect_err "Division by zero"
expect_err "line 3, message 56348"

# The working well chosen from the answers file, or refused without one.
printf 'FLOAT N\nGET_SIZE N, mean.txt\nTRACE size %%N\\1.0%%\n' > "$WORK/size.q7prg"
printf '%s\n' "$WELL" > "$WORK/answers"
expect_rc 0 "$CLI" q7 run "$WORK/size.q7prg" --lang en --answers "$WORK/answers"
expect_err "size 1"
expect_rc 1 "$CLI" q7 run "$WORK/size.q7prg" --lang en
expect_err "line 2, message 56370"

# A dialog still declared when the program ends is discarded quietly.
printf 'DIALOG Title\nTRACE after\n' > "$WORK/dialog.q7prg"
expect_rc 0 "$CLI" q7 run "$WORK/dialog.q7prg" --lang en
expect_err "after"

# Bad input curves are refused before the run.
expect_rc 1 "$CLI" q7 run "$WORK/mean.q7prg" --input "$RUN:NoSuchCurve"
expect_rc 1 "$CLI" q7 run "$WORK/mean.q7prg" --input "nocolon"

# Several --input options fill A[1], A[2], ... in their order.
printf 'BEGIN_PROGRAM 2\nFLOAT M\nM = #max[A[2], 0, 0]\nTRACE max %%M%%\n' > "$WORK/second.q7prg"
printf 'BEGIN_PROGRAM 1\nFLOAT M\nM = #max[A[1], 0, 0]\nTRACE max %%M%%\n' > "$WORK/first.q7prg"
expect_rc 0 "$CLI" q7 run "$WORK/first.q7prg" --input "$RUN:SP"
SP_MAX=$(grep "max" "$WORK/err")
expect_rc 0 "$CLI" q7 run "$WORK/first.q7prg" --input "$RUN:GR"
[ "$(grep "max" "$WORK/err")" != "$SP_MAX" ] || fail "GR and SP have the same maximum; the check below proves nothing"
expect_rc 0 "$CLI" q7 run "$WORK/second.q7prg" --input "$RUN:GR" --input "$RUN:SP"
[ "$(grep "max" "$WORK/err")" = "$SP_MAX" ] || fail "A[2] is not the curve of the second --input"
