# kvelt-cli settings: defaults, raw values, normalize, usage errors.
. "$(dirname "$0")/lib.sh"

expect_rc 0 "$CLI" --version
expect_out "kvelt-cli"
expect_rc 2 "$CLI" settings
expect_rc 2 "$CLI" no-such-command

# A 59-byte "Graphic Info" is not a record: defaults apply, normalize rewrites it at 60 bytes.
head -c 59 /dev/zero > "$WORK/gi59"
expect_rc 0 "$CLI" settings put-raw "Graphic Info" "$WORK/gi59" --user
expect_rc 0 "$CLI" settings show --json
expect_rc 0 "$CLI" settings normalize
expect_rc 0 "$CLI" settings get-raw "Graphic Info" --user
[ "$(stat -c %s "$WORK/out")" -eq 60 ] || fail "Graphic Info not rewritten at 60 bytes"
expect_rc 0 "$CLI" settings get-raw "Measure Info" --station
[ "$(stat -c %s "$WORK/out")" -eq 744 ] || fail "Measure Info not 744 bytes"
expect_rc 1 "$CLI" settings get-raw "No such value" --user
