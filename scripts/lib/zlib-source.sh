# zlib's own source, from Debian's source package, for the inflate-only library of the
# Windows trees: inflate without gzip and crc32, built for size, is far smaller than the
# whole MinGW libz.a. Source after common.sh.
# zlib_source <dir>: prints the source folder, fetching it into <dir> once. Without it
# (no network to the mirror, no apt), prints nothing: the build then links libz.a.
ZLIB_SOURCE_VERSION=1:1.2.13.dfsg-1   # the version of libz-mingw-w64-dev

zlib_source() {
  local dir=$1 source
  source=$(find "$dir" -maxdepth 2 -name inflate.c -printf '%h\n' 2>/dev/null | head -n 1)
  if [ -z "$source" ]; then
    fetch_zlib_source "$dir" >&2 || { echo "zlib source not fetched: linking libz.a" >&2; return 0; }
    source=$(find "$dir" -maxdepth 2 -name inflate.c -printf '%h\n' | head -n 1)
  fi
  echo "$source"
}

# Fetched with apt-get through a private state under <dir>: the system's own sources, as
# deb-src, and nothing of the system's apt configuration changed.
fetch_zlib_source() {
  local dir=$1 apt=$1/apt file
  say "Fetching zlib's source package ($ZLIB_SOURCE_VERSION)"
  rm -rf "$dir"
  mkdir -p "$apt/parts" "$apt/lists/partial" "$apt/cache/archives/partial" "$dir/download"
  for file in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -f "$file" ] && sed -n 's/^deb /deb-src /p' "$file" >"$apt/parts/$(basename "$file").list"
  done
  for file in /etc/apt/sources.list.d/*.sources; do
    [ -f "$file" ] && sed 's/^Types:.*/Types: deb-src/' "$file" >"$apt/parts/$(basename "$file")"
  done
  local options=(-o Dir::Etc::SourceList=/dev/null -o Dir::Etc::SourceParts="$apt/parts"
    -o Dir::State::Lists="$apt/lists" -o Dir::Cache="$apt/cache" -o APT::Sandbox::User=root)
  apt-get "${options[@]}" -qq update >/dev/null &&
    (cd "$dir/download" && apt-get "${options[@]}" -qq source --download-only \
      "zlib=$ZLIB_SOURCE_VERSION" >/dev/null) || return 1
  tar -xf "$dir"/download/zlib_*.orig.tar.* -C "$dir" || return 1
  rm -rf "$apt"
}
