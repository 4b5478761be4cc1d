#!/usr/bin/env bash
# Makes the Debian package from the build (CPack), installs it and starts the
# installed program, which must answer --version. As root the package is
# installed on this machine with apt-get (as a user would); otherwise it is
# unpacked into a scratch folder and run from there.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=${BUILD_DIR:-build}
rm -f "$BUILD"/vuroclient3_*.deb
(cd "$BUILD" && cpack -G DEB >/dev/null)
deb=$(ls "$BUILD"/vuroclient3_*.deb)
echo "package: $deb"
dpkg-deb -f "$deb" Package Version Depends

expected="vuroclient3 $(dpkg-deb -f "$deb" Version)"
if [ "$(id -u)" -eq 0 ]; then
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --reinstall "$(realpath "$deb")" >/dev/null
  root=""
else
  root=$(mktemp -d)
  trap 'rm -rf "$root"' EXIT
  dpkg-deb -x "$deb" "$root"
fi
for f in /usr/bin/vuroclient3 /usr/bin/razovevo-sim /usr/bin/vuro-profile \
         /usr/share/applications/vuroclient3.desktop \
         /usr/share/icons/hicolor/48x48/apps/vuroclient3.png \
         /usr/share/metainfo/org.vuroclient3.VuroClient3.metainfo.xml; do
  [ -e "$root$f" ] || { echo "missing from the installation: $f" >&2; exit 1; }
done
got=$(QT_QPA_PLATFORM=offscreen "$root/usr/bin/vuroclient3" --version)
if [ "$got" != "$expected" ]; then
  echo "the installed program answered '$got', not '$expected'" >&2
  exit 1
fi
echo "installed program: $got"
