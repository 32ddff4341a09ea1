# kvelt-cli: folder arguments with or without a trailing slash, integers
# in text dumps, a missing input reported as missing, the menu's built
# marks, and the private runtime folder when the session gives none.
. "$(dirname "$0")/lib.sh"

expect_rc 0 "$CLI" demo-db "$WORK/db" --lang en
run=$(find "$WORK/db" -name Q7.q7log | head -n 1)
rundir=$(dirname "$run")
expect_rc 0 "$CLI" run dump "$rundir/"
expect_out "curve \""
cp "$WORK/out" "$WORK/with-slash"
expect_rc 0 "$CLI" run dump "$rundir"
cmp -s "$WORK/out" "$WORK/with-slash" || fail "run dump differs with a trailing slash"
# Integer fields as integers: "top = 140000", never "top = 1.4e+05".
grep -Eq '^  top = [0-9]+$' "$WORK/out" || { cat "$WORK/out" >&2; fail "top is not an integer"; }
grep -q 'e+0' "$WORK/out" && fail "a number in exponent form"
expect_rc 0 "$CLI" db tree "$WORK/db/" --lang en
expect_out "Research"

# A missing input is missing, not unreadable.
expect_rc 1 "$CLI" run dump "$WORK/no-such-run"
expect_err "is not available"
expect_rc 1 "$CLI" plot dump "$WORK/none.q7pln"
expect_err "is not available"
expect_rc 1 "$CLI" well dump "$WORK/none/Q7.q7wel"
expect_err "is not available"

# The menu marks the commands not built yet, with what brings them.
expect_rc 0 "$CLI" menu --json --lang en
item() { tr -d ' \n' < "$WORK/out" | grep -o "{[^{}]*\"id\":$1[,}][^{}]*" ; }
item 12900 | grep -q '"built":false' || fail "12900 not marked unbuilt"
item 12900 | grep -q '"comesWith":"notyetfiled:Researchdocuments"' || fail "12900 does not say what brings it"
item 12700 | grep -q '"built":true' || fail "12700 not marked built"
item 12811 | grep -q '"built":true' || fail "12811 not marked built"

# Without XDG_RUNTIME_DIR: never a folder another user could have made.
tmp="$WORK/tmp"
mkdir -p "$tmp"
target="$tmp/kvelt-runtime-$(id -u)"
mkdir -p "$target"
chmod 0777 "$target"
env -u XDG_RUNTIME_DIR TMPDIR="$tmp" "$CLI" --version >/dev/null 2>"$WORK/err" || fail "kvelt-cli failed with an open runtime folder"
[ "$(stat -c %a "$target")" = 777 ] || fail "the open folder was changed"
rmdir "$target"
ln -s "$WORK/elsewhere" "$target"
mkdir -p "$WORK/elsewhere"
env -u XDG_RUNTIME_DIR TMPDIR="$tmp" "$CLI" --version >/dev/null 2>&1 || fail "kvelt-cli failed with a link in place"
[ -z "$(ls -A "$WORK/elsewhere")" ] || fail "something was made through the link"
rm "$target"
env -u XDG_RUNTIME_DIR TMPDIR="$tmp" "$CLI" --version >/dev/null 2>&1
[ "$(stat -c %a "$target")" = 700 ] || fail "the runtime folder is not private"
echo ok
