#!/usr/bin/env bash
# Puts GLEW's source (Debian's `glew` source package, pinned) into the folder given, for the
# Windows cross build, which compiles glew.c into the module statically. Uses apt with a private
# source list and state folder, so the machine's apt configuration is left as it is.
#   scripts/fetch-glew-source.sh DEST   ->  DEST/src/glew.c, DEST/include/GL/*.h, DEST/LICENSE.txt
set -euo pipefail

dest=${1:?usage: fetch-glew-source.sh DEST}
version=2.2.0-4
orig=glew_2.2.0.orig.tar.xz
orig_sha=971e9bd3e3561e2c33cd1722129a1a44186790e93f4a79e843a0dc8bd1fb1db1

if [[ -f "$dest/src/glew.c" && -f "$dest/include/GL/glew.h" ]]; then exit 0; fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/lists/partial" "$work/cache" "$work/download"
echo "deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] http://deb.debian.org/debian bookworm main" \
  > "$work/sources.list"
apt_opts=(-o "Dir::Etc::SourceList=$work/sources.list" -o "Dir::Etc::SourceParts=$work/none"
          -o "Dir::State::Lists=$work/lists" -o "Dir::Cache=$work/cache" -o "APT::Sandbox::User=root")
echo "fetch-glew-source: downloading glew $version from Debian's sources"
apt-get "${apt_opts[@]}" -qq update
(cd "$work/download" && apt-get "${apt_opts[@]}" -qq source --download-only "glew=$version" >/dev/null)
echo "$orig_sha  $work/download/$orig" | sha256sum -c --status \
  || { echo "fetch-glew-source: $orig does not match its pinned hash" >&2; exit 1; }

tar xJf "$work/download/$orig" -C "$work"
mkdir -p "$dest/src" "$dest/include/GL"
cp "$work/glew-2.2.0/src/glew.c" "$dest/src/"
cp "$work/glew-2.2.0/include/GL/glew.h" "$work/glew-2.2.0/include/GL/wglew.h" "$dest/include/GL/"
cp "$work/glew-2.2.0/LICENSE.txt" "$dest/"
