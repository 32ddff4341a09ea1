# kvelt-cli q7 run with Word and Excel statements: the report and the
# workbook in the working well, read back by office check; refusals.
. "$(dirname "$0")/lib.sh"

WELL="$WORK/well"
mkdir -p "$WELL/Research 1"

cat > "$WORK/report.q7prg" <<'Q7'
FLOAT I, D
WD_CREATE
WD_SET_FONT Arial,14,0,1,0,0,0,
WD_TYPE_TEXT Depth report
WD_NEW_PRGR
WD_TABLE 3,2
FOR I, 1, 3, 1
  WD_CELL I,1,%I\1.0%,,A,1,4,
  D = I * 100
  WD_CELL I,2,%D\1.1%,,,,,
ENDFOR
WD_END_TABLE
WD_SAVE_&_CLOSE Research 1\Report
Q7
expect_rc 0 "$CLI" q7 run "$WORK/report.q7prg" --lang en --well-dir "$WELL"
expect_rc 0 "$CLI" office check "$WELL/Research 1/Report.docx"
expect_out "Depth report"
expect_out "| 2 | 200.0 |"

cat > "$WORK/book.q7prg" <<'Q7'
FLOAT R
XD_CREATE Data
XD_CELL_OUT A1,X
XD_CELL_OUT B1,Y
FOR R, 2, 6, 1
  XD_CELL_OUT A%R\1.0%,%R%
  XD_CELL_OUT B%R\1.0%,=A%R\1.0%*3+1
ENDFOR
XD_CHART A1, B6, D2, J15, 2, B, te, X, Y, Fit
XD_SAVE_&_CLOSE Book
Q7
expect_rc 0 "$CLI" q7 run "$WORK/book.q7prg" --lang en --well-dir "$WELL"
expect_rc 0 "$CLI" office check "$WELL/Book.xlsx"
expect_out "Data!B4	=A4*3+1"
expect_out "trend line linear with equation"

# Without a working well (none chosen when asked): 56370, in Russian too.
expect_rc 1 "$CLI" q7 run "$WORK/book.q7prg" --lang ru
expect_err "Рабочая скважина не выбрана"
expect_err "line 2, message 56370"

# A statement out of order ends the run with its message; a document left
# open leaves no file.
printf 'WD_CREATE\nWD_TYPE_TEXT x\nWD_CELL 1,1,x,,,,,\n' > "$WORK/notable.q7prg"
expect_rc 1 "$CLI" q7 run "$WORK/notable.q7prg" --lang en --well-dir "$WELL"
expect_err "This operator is not valid until the table is created"
expect_err "line 3, message 56405"
[ "$(find "$WELL" -type f | wc -l)" -eq 2 ] || fail "files left in the well: $(find "$WELL" -type f)"
[ -z "$(find "$KVELT_HOME/TEMP" -type f)" ] || fail "temporary files left: $(find "$KVELT_HOME/TEMP" -type f)"
exit 0
