#!/bin/sh
# Re-fetches the third-party Source Sans Pro Bold font (SIL Open Font License) from the npm registry
# into assets/fonts/ and refuses a file whose checksum differs from the one we reviewed.
set -eu

VERSION=3.6.0
SHA256=471d4577c2f9714cd508e49fb1c050b654ac0c006c0a9f70f7ef9b7cf10c6eef
DEST=$(cd "$(dirname "$0")/../assets/fonts" && pwd)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
npm pack --silent "source-sans-pro@$VERSION" >/dev/null
tar xzf "source-sans-pro-$VERSION.tgz" package/TTF/SourceSansPro-Bold.ttf package/LICENSE.md

actual=$(sha256sum package/TTF/SourceSansPro-Bold.ttf | cut -d' ' -f1)
if [ "$actual" != "$SHA256" ]; then
  echo "fetch_source_sans.sh: checksum mismatch for SourceSansPro-Bold.ttf ($actual), nothing replaced" >&2
  exit 1
fi
cp package/TTF/SourceSansPro-Bold.ttf "$DEST/SourceSansPro-Bold.ttf"
cp package/LICENSE.md "$DEST/SourceSansPro-LICENSE.md"
echo "SourceSansPro-Bold.ttf $VERSION installed in $DEST"
