# Sourced by the Windows test scripts: a Wine prefix of the project's own (build-win-deps/wine), made
# once, with the settings that keep unattended runs from hanging: no crash dialog (a crashing test
# ends with its status), no Mono or Gecko installer, a virtual desktop, and a persistent wineserver
# for the whole run (started here, stopped by wine_stop).
WINEPREFIX="$root/build-win-deps/wine"
WINEDEBUG=-all
WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
export WINEPREFIX WINEDEBUG WINEDLLOVERRIDES WINEARCH=win64

wine_prepare() {
  if [ ! -f "$WINEPREFIX/.quadrel-ready" ]; then
    echo "tools/windows: preparing the Wine prefix $WINEPREFIX"
    rm -rf "$WINEPREFIX"
    timeout 300 wineboot --init >/dev/null 2>&1 || true
    timeout 120 wineserver -w || true
    cat >"$WINEPREFIX/quadrel.reg" <<'REG'
REGEDIT4

[HKEY_CURRENT_USER\Software\Wine\WineDbg]
"ShowCrashDialog"=dword:00000000

[HKEY_CURRENT_USER\Software\Wine\Explorer]
"Desktop"="Default"

[HKEY_CURRENT_USER\Software\Wine\Explorer\Desktops]
"Default"="1024x768"

[HKEY_LOCAL_MACHINE\Software\Microsoft\Windows NT\CurrentVersion\AeDebug]
"Auto"="0"
"Debugger"=""
REG
    timeout 120 wine regedit /S "$WINEPREFIX/quadrel.reg" >/dev/null 2>&1
    timeout 120 wineserver -w || true
    touch "$WINEPREFIX/.quadrel-ready"
  fi
  # One wineserver for every program of the run, kept until wine_stop, and Wine's own services
  # started now with nothing of ours on their standard streams: a service that the first test
  # program started would inherit that program's output pipe and keep CTest waiting for its end.
  # (A server left running by an interrupted run is used as it is.)
  wineserver -p 900 2>/dev/null || true
  timeout 120 wine wineboot </dev/null >/dev/null 2>&1 || true
}

wine_stop() {
  wineserver -k 2>/dev/null || true
}
