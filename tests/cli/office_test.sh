# kvelt-cli banner and office: the example blank form, a banner page of a
# demo Research, the text of the page, refusals and usage errors.
. "$(dirname "$0")/lib.sh"

expect_rc 0 "$CLI" demo-db "$WORK/db"
research=$(find "$WORK/db" -name Q7.q7res -printf '%h\n' | sort | head -n 1)
[ -n "$research" ] || fail "no Research in the demo database"

expect_rc 0 "$CLI" banner example -o "$WORK/form.docx" --lang en
expect_rc 0 "$CLI" office check "$WORK/form.docx"
expect_out "Field @FIELD, well @WELL, pad @KUST"

expect_rc 0 "$CLI" banner fill "$WORK/form.docx" "$research" -o "$WORK/page.docx" --lang en
expect_rc 0 "$CLI" office check "$WORK/page.docx"
well=$(basename "$(dirname "$research")")
expect_out ", well $well, pad"
expect_out "| Loop length, m | -12.5 |"
grep -q '@' "$WORK/out" && fail "a mark was left in the page"

# Refusals: a form that is not a .docx, a folder that is not a Research.
printf 'not a document' > "$WORK/old.doc"
expect_rc 1 "$CLI" banner fill "$WORK/old.doc" "$research" -o "$WORK/x.docx" --lang en
expect_err "is not a Word document that can be read"
expect_rc 1 "$CLI" office check "$WORK/old.doc" --lang en
expect_rc 1 "$CLI" office check "$WORK/page.docx.xlsx" --lang en
expect_err "is not available"
expect_rc 1 "$CLI" banner fill "$WORK/form.docx" "$WORK" -o "$WORK/x.docx" --lang en
[ -e "$WORK/x.docx" ] && fail "a page was written for a refused fill"

expect_rc 2 "$CLI" banner fill "$WORK/form.docx" "$research"
expect_rc 2 "$CLI" office show "$WORK/page.docx"
expect_rc 2 "$CLI" banner
exit 0
