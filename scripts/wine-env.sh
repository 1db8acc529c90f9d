# Sourced by the scripts: the Wine environment the Windows test programs run in.
# A prefix of the project's own, Japanese locale (ANSI code page 932), no debug output.
: "${TAVILON_WINEPREFIX:=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)/build/wineprefix}"
export WINEPREFIX="$TAVILON_WINEPREFIX"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
export LANG=ja_JP.UTF-8

# Creates the prefix once and starts a persistent server with its output detached, so
# that CTest does not wait on pipes that Wine's background services inherit.
wine_start() {
  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    mkdir -p "$WINEPREFIX"
    wineboot -i </dev/null >/dev/null 2>&1 || true
    wineserver -w </dev/null >/dev/null 2>&1 || true
  fi
  # -p fails when a server already runs for the prefix, which is as good.
  wineserver -p </dev/null >/dev/null 2>&1 || true
  local try
  for try in 1 2 3; do
    if wine cmd /c exit </dev/null >/dev/null 2>&1; then
      # Wine's display-less driver, so that tests can make (hidden) windows without X.
      if [ ! -f "$WINEPREFIX/.tav-null-graphics" ]; then
        wine reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d null /f \
          </dev/null >/dev/null 2>&1 && touch "$WINEPREFIX/.tav-null-graphics"
      fi
      return 0
    fi
    sleep 2
  done
  echo "wine does not start in $WINEPREFIX" >&2
  return 1
}

wine_stop() {
  wineserver -k </dev/null >/dev/null 2>&1 || true
}
