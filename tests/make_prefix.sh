#!/usr/bin/env bash
# Creates a Wine prefix (win64: 64-bit with WoW64, win32: 32-bit) unless it exists in
# the current layout (the stamp names what this script puts into a prefix).
#
# A third argument names the Windows version the prefix reports (winecfg's names: winxp,
# win7, win8, win81, win10, and the refused win2k, win2003, winxp64); the default is
# Windows 10, which is set explicitly (this Wine's new prefixes report Windows 7). Any other
# version is made from the Windows 10 prefix of the same architecture beside it
# ("<dir>/<arch>"), whose files it shares through hard links: only the registry files, which
# the version setting rewrites, are its own. Test prefixes are copied from it with
# copy_prefix.sh, like any template.
set -euo pipefail
prefix=$1 arch=${2:-win64} version=${3:-win10}
layout="nulldisplay-1 fonts-3 aedebug-1 $arch $version"
[ "$(cat "$prefix/.bw-prefix" 2>/dev/null)" = "$layout" ] && exit 0
mkdir -p "$(dirname "$prefix")"
# Several test workers, or the parallel makers of the test command, may ask at once.
exec 8>"$prefix.lock"
flock 8
[ "$(cat "$prefix/.bw-prefix" 2>/dev/null)" = "$layout" ] && exit 0
tmp="$prefix.tmp.$$"
rm -rf "$tmp"
if [ "$version" != win10 ]; then
  base="$(dirname "$prefix")/$arch"
  bash "$0" "$base" "$arch"
  exec 9>"$base.lock"
  flock -s 9
  cp -al "$base" "$tmp"
  flock -u 9
  for reg in system.reg user.reg userdef.reg; do
    cp --remove-destination "$base/$reg" "$tmp/$reg"
  done
  rm -f "$tmp/.bw-prefix"
  WINEPREFIX="$tmp" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" winecfg -v "$version"
  WINEPREFIX="$tmp" wineserver -w
  echo "$layout" > "$tmp/.bw-prefix"
  rm -rf "$prefix"
  mv "$tmp" "$prefix"
  exit 0
fi
export WINEPREFIX="$tmp" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" WINEARCH="$arch"
wineboot -i >/dev/null 2>&1
# Wine's null display driver lets programs create windows without any X display; a test
# that needs a real screen (Xvfb) deletes this value in its own prefix.
wine reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d null /f >/dev/null 2>&1
# A program that crashes must end, not wait for ever in a debugger that no one sees.
aedebug='HKLM\Software\Microsoft\Windows NT\CurrentVersion\AeDebug'
for view in 32 64; do
  [ "$arch" = win32 ] && [ $view = 64 ] && continue
  wine reg add "$aedebug" /v Auto /d 0 /f /reg:$view >/dev/null 2>&1
  wine reg delete "$aedebug" /v Debugger /f /reg:$view >/dev/null 2>&1 || true
done

# Wine sees only the host's fonts. The faces the language table and the skin ask for are
# mapped onto the Noto families that cover their scripts (tools/deps.sh installs them). The
# CJK families borrow Devanagari, Arabic and the rest of Latin (Turkish letters) from the
# Noto fonts that have them, as Windows' font linking does: Hindi, Arabic and Turkish texts
# are drawn in "Microsoft JhengHei".
multi_sz() {  # REG_MULTI_SZ data of ASCII strings, as a REGEDIT4 file writes it
  printf '%s\0' "$@" | od -An -v -tx1 | tr -s ' \n' ',' |
    sed 's/^,//; s/,$//; s/^/hex(7):/; s/$/,00/'
}
other_scripts=("NotoSansDevanagari-Regular.ttf,Noto Sans Devanagari"
               "NotoSansDevanagari-Bold.ttf,Noto Sans Devanagari"
               "NotoSansArabic-Regular.ttf,Noto Sans Arabic"
               "NotoSansArabic-Bold.ttf,Noto Sans Arabic"
               "NotoSans-Regular.ttf,Noto Sans" "NotoSans-Bold.ttf,Noto Sans")
fonts_reg="$tmp/bw-fonts.reg"
{
  echo 'REGEDIT4'
  echo
  echo '[HKEY_LOCAL_MACHINE\Software\Microsoft\Windows NT\CurrentVersion\FontSubstitutes]'
  for pair in "Segoe UI=Noto Sans" "Tahoma=Noto Sans" "MS Shell Dlg=Noto Sans" \
              "MS Shell Dlg 2=Noto Sans" \
              "Microsoft JhengHei=Noto Sans CJK TC" "Microsoft YaHei=Noto Sans CJK SC" \
              "MS UI Gothic=Noto Sans CJK JP" "Meiryo=Noto Sans CJK JP" \
              "Yu Gothic UI=Noto Sans CJK JP" "Malgun Gothic=Noto Sans CJK KR"; do
    echo "\"${pair%%=*}\"=\"${pair#*=}\""
  done
  echo
  echo '[HKEY_LOCAL_MACHINE\Software\Microsoft\Windows NT\CurrentVersion\FontLink\SystemLink]'
  # Wine looks the links up by the name of the face it chose, and a bold face carries its
  # weight in that name: without its own entry a bold caption draws boxes.
  for cjk in TC SC JP KR; do
    for face in "Noto Sans CJK $cjk" "Noto Sans CJK $cjk Bold"; do
      echo "\"$face\"=$(multi_sz "${other_scripts[@]}")"
    done
  done
} > "$fonts_reg"
wine regedit /S "$(winepath -w "$fonts_reg")" >/dev/null 2>&1
rm -f "$fonts_reg"
winecfg -v win10
wineserver -w
echo "$layout" > "$tmp/.bw-prefix"
rm -rf "$prefix"
mv "$tmp" "$prefix"
