# Shared by the command-line scenarios: a private environment and checks.
set -euo pipefail
CLI="$1"
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
export KVELT_HOME="$WORK/home" KVELT_CONFIG_DIR="$WORK/config"
mkdir -p "$KVELT_HOME" "$KVELT_CONFIG_DIR"
fail() { echo "FAIL: $*" >&2; exit 1; }
# expect_rc RC command...: runs the command, checks its exit status.
expect_rc() {
  local want=$1; shift
  set +e; "$@" >"$WORK/out" 2>"$WORK/err"; local rc=$?; set -e
  [ "$rc" -eq "$want" ] || { cat "$WORK/err" >&2; fail "exit $rc, wanted $want: $*"; }
}
expect_out() { grep -qF -- "$1" "$WORK/out" || { cat "$WORK/out" >&2; fail "stdout lacks: $1"; }; }
expect_err() { grep -qF -- "$1" "$WORK/err" || { cat "$WORK/err" >&2; fail "stderr lacks: $1"; }; }
