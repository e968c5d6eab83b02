# Shared by the windowed end-to-end tests: a scratch directory removed on exit, and a private
# Xvfb on a free display number within the caller's own range (disjoint ranges keep tests that
# ctest runs side by side apart). Sets `work`, `display` and `xvfb_pid`; exits 0 with SKIP when
# Xvfb is missing. With SP_SHOTS_DIR=DIR set, the screenshots a test took are copied there when
# it ends, for a look.
work="$(mktemp -d)"
xvfb_pid=""
cleanup() {
  if [[ -n "${SP_SHOTS_DIR:-}" ]] && compgen -G "$work/*.png" >/dev/null; then
    mkdir -p "$SP_SHOTS_DIR" && cp "$work"/*.png "$SP_SHOTS_DIR"/
  fi
  if [[ -n "$xvfb_pid" ]]; then kill "$xvfb_pid" 2>/dev/null || true; wait "$xvfb_pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

# start_private_xvfb FIRST LAST
start_private_xvfb() {
  command -v Xvfb >/dev/null || { echo "SKIP: Xvfb not installed"; exit 0; }
  display=""
  for n in $(seq "$1" "$2"); do
    if [[ ! -e "/tmp/.X${n}-lock" && ! -e "/tmp/.X11-unix/X${n}" ]]; then display=":$n"; break; fi
  done
  [[ -n "$display" ]] || { echo "FAIL: no free X display number"; exit 1; }
  Xvfb "$display" -screen 0 1080x1920x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
  xvfb_pid=$!
  for _ in $(seq 50); do
    [[ -e "/tmp/.X11-unix/X${display#:}" ]] && break
    sleep 0.1
  done
}
