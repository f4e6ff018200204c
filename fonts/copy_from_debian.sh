#!/usr/bin/env bash
# Copies the built-in faces and their licences from Debian's font packages into this
# folder and writes MANIFEST (file, source package, package version, SHA-256). Run by
# hand, once, when the set is to be renewed; the packages are needed for that only,
# never for a build:
#   apt-get install fonts-crosextra-carlito fonts-crosextra-caladea fonts-liberation2 \
#     fonts-noto-core fonts-noto-cjk
# NotoSansSC-Subset.otf is made by make_noto_sans_sc.py from fonts-noto-cjk first.
set -euo pipefail
cd "$(dirname "$0")"

copy() {  # package file...
  local package=$1; shift
  for file in "$@"; do cp "$file" .; done
  cp "/usr/share/doc/$package/copyright" "licenses/$package.copyright"
}
copy fonts-crosextra-carlito /usr/share/fonts/truetype/crosextra/Carlito-{Regular,Bold,Italic,BoldItalic}.ttf
copy fonts-crosextra-caladea /usr/share/fonts/truetype/crosextra/Caladea-{Regular,Bold,Italic,BoldItalic}.ttf
for family in Sans Serif Mono; do
  copy fonts-liberation2 /usr/share/fonts/truetype/liberation2/Liberation$family-{Regular,Bold,Italic,BoldItalic}.ttf
done
copy fonts-noto-core /usr/share/fonts/truetype/noto/NotoSans{Arabic,Devanagari,Thai}-Regular.ttf
cp /usr/share/doc/fonts-noto-cjk/copyright licenses/fonts-noto-cjk.copyright

{
  echo "# file  source-package  package-version  sha256"
  while read -r file package; do
    version=$(dpkg-query -W -f='${Version}' "$package")
    sum=$(sha256sum "$file" | cut -d' ' -f1)
    echo "$file  $package  $version  $sum"
  done <<'LIST'
Carlito-Regular.ttf fonts-crosextra-carlito
Carlito-Bold.ttf fonts-crosextra-carlito
Carlito-Italic.ttf fonts-crosextra-carlito
Carlito-BoldItalic.ttf fonts-crosextra-carlito
Caladea-Regular.ttf fonts-crosextra-caladea
Caladea-Bold.ttf fonts-crosextra-caladea
Caladea-Italic.ttf fonts-crosextra-caladea
Caladea-BoldItalic.ttf fonts-crosextra-caladea
LiberationSans-Regular.ttf fonts-liberation2
LiberationSans-Bold.ttf fonts-liberation2
LiberationSans-Italic.ttf fonts-liberation2
LiberationSans-BoldItalic.ttf fonts-liberation2
LiberationSerif-Regular.ttf fonts-liberation2
LiberationSerif-Bold.ttf fonts-liberation2
LiberationSerif-Italic.ttf fonts-liberation2
LiberationSerif-BoldItalic.ttf fonts-liberation2
LiberationMono-Regular.ttf fonts-liberation2
LiberationMono-Bold.ttf fonts-liberation2
LiberationMono-Italic.ttf fonts-liberation2
LiberationMono-BoldItalic.ttf fonts-liberation2
NotoSansArabic-Regular.ttf fonts-noto-core
NotoSansDevanagari-Regular.ttf fonts-noto-core
NotoSansThai-Regular.ttf fonts-noto-core
NotoSansSC-Subset.otf fonts-noto-cjk
LIST
} > MANIFEST
