# kvelt-cli blank and plot print: the demo Blanks, a Plotting made from a
# Blank with a Run's curves, its print into a PDF, and the refusals.
. "$(dirname "$0")/lib.sh"

expect_rc 0 "$CLI" demo-db "$WORK/db"
n=$(find "$WORK/db/Blanks" -name '*.q7bln' | wc -l)
[ "$n" -ge 3 ] || fail "the demo database has $n Blanks"
blank=$(find "$WORK/db/Blanks" -name '*.q7bln' | sort | head -n 1)

expect_rc 0 "$CLI" blank dump "$blank" --json
expect_out '"legacy": false'
expect_out '"mnemonic":'

# A Plotting from the Blank, filled from the first Run that has curves, lying
# in its well folder so that its curves are found when it is printed.
run=$(find "$WORK/db" -name '*.q7log' -printf '%h\n' | sort | head -n 1)
[ -n "$run" ] || fail "no Run in the demo database"
well=$(dirname "$(dirname "$run")")
expect_rc 0 "$CLI" blank new-plotting "$blank" "$run" -o "$well/From blank.q7pln"
expect_out "entries filled"
expect_rc 0 "$CLI" plot print "$well/From blank.q7pln" -o "$WORK/print.pdf" --dpi 150 --lang en
expect_out "page(s), 210 x 297 mm"
[ "$(head -c 5 "$WORK/print.pdf")" = "%PDF-" ] || fail "the print is not a PDF"
expect_rc 0 "$CLI" plot print "$well/From blank.q7pln" -o "$WORK/a3.pdf" --paper A3 --copies 2 --no-title --dpi 150 --lang en
expect_out "297 x 420 mm"
expect_out "2 copies"

# Refusals: a damaged Blank, an interval outside the Plotting.
head -c 100 "$blank" > "$WORK/cut.q7bln"
expect_rc 1 "$CLI" blank dump "$WORK/cut.q7bln" --lang en
expect_err "has an invalid format"
expect_rc 1 "$CLI" blank dump "$WORK/none.q7bln" --lang en
expect_err "is not available"
expect_rc 1 "$CLI" plot print "$well/From blank.q7pln" -o "$WORK/x.pdf" --from 1 --to 2 --lang en
expect_err "The interval for printing is incorrect"
[ -e "$WORK/x.pdf" ] && fail "a PDF was written for a refused interval"

expect_rc 2 "$CLI" blank new-plotting "$blank" "$run"
expect_rc 2 "$CLI" plot print "$well/From blank.q7pln" -o "$WORK/x.pdf" --paper B99
expect_rc 2 "$CLI" blank
exit 0
