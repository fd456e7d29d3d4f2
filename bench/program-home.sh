# Sourced by the bench scripts that run the real program under Xvfb, from the checkout's top: a
# temporary home removed when the script ends, and what tests/window/typing.sh expects exported.
root=$PWD
home=$(mktemp -d /tmp/lp.XXXX)
# A web process may still be writing its cache a moment after the program ends.
cleanup() { for _ in 1 2 3 4 5 6 7 8 9 10; do rm -rf "$home" 2>/dev/null && return 0; sleep 0.3; done; return 0; }
trap cleanup EXIT
export HOME=$home XDG_DATA_HOME=$home/data XDG_STATE_HOME=$home/state XDG_CACHE_HOME=$home/cache \
  XDG_CONFIG_HOME=$home/config XDG_RUNTIME_DIR=$home/run
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
export exe=$root/build/larkpage xclose=$root/build/cmake/xclose app=$XDG_DATA_HOME/com.cobaltreedhq.writer home
