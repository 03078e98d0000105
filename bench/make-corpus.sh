#!/usr/bin/env bash
# Makes the benchmark corpus bench/corpus/ja-1mb.txt: about 1 MB of Japanese
# text in code page 932 with CR LF line ends, taken from the Japanese
# translations of Debian's own documentation (Debian main, GPL-2+; see
# bench/README.md). Installs the documentation packages (and python3) from
# Debian when they are missing, with sudo when not root.
#
# Usage: bench/make-corpus.sh [OUTPUT]   (default bench/corpus/ja-1mb.txt)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../scripts/common.sh"
out=${1:-$here/corpus/ja-1mb.txt}

# The sources, in the order in which they are taken.
packages=(debian-reference-ja developers-reference-ja maint-guide-ja aptitude-doc-ja)
sources=(
  '/usr/share/debian-reference/*.ja.html'
  '/usr/share/developers-reference/ja/developers-reference.html'
  '/usr/share/doc/maint-guide-ja/html/*.ja.html'
  '/usr/share/doc/aptitude/html/ja/*.html'
)

install_missing_packages "${packages[@]}" python3

mkdir -p "$(dirname "$out")"
python3 - "$out" "${sources[@]}" <<'PYTHON'
import glob
import re
import sys
from html.parser import HTMLParser

TARGET_BYTES = 1_000_000
BLOCK_TAGS = {
    'p', 'div', 'br', 'li', 'tr', 'td', 'th', 'h1', 'h2', 'h3', 'h4', 'h5', 'h6',
    'pre', 'dt', 'dd', 'title', 'table', 'blockquote', 'section',
}
SKIP_TAGS = {'script', 'style', 'head'}


class TextExtractor(HTMLParser):
    """Collects the text of a page, one line per block element."""

    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.parts = []
        self.skipping = 0
        self.preformatted = 0

    def handle_starttag(self, tag, attrs):
        if tag in SKIP_TAGS:
            self.skipping += 1
        elif tag in BLOCK_TAGS:
            self.parts.append('\n')
        if tag == 'pre':
            self.preformatted += 1

    def handle_endtag(self, tag):
        if tag in SKIP_TAGS:
            self.skipping = max(0, self.skipping - 1)
        elif tag in BLOCK_TAGS:
            self.parts.append('\n')
        if tag == 'pre':
            self.preformatted = max(0, self.preformatted - 1)

    def handle_data(self, data):
        if self.skipping:
            return
        # Outside <pre> a line break in the page is only a blank.
        self.parts.append(data if self.preformatted else re.sub(r'\s+', ' ', data))


def page_lines(path):
    extractor = TextExtractor()
    with open(path, encoding='utf-8', errors='replace') as f:
        extractor.feed(f.read())
    extractor.close()
    for line in ''.join(extractor.parts).splitlines():
        line = re.sub(r'[\s\u00a0]+', ' ', line).strip()
        if line:
            yield line


def cp932_line(line, counts):
    """The line in code page 932; characters it cannot hold are dropped."""
    out = bytearray()
    for ch in line:
        try:
            out += ch.encode('cp932')
        except UnicodeEncodeError:
            counts['dropped'] += 1
    return bytes(out)


output = sys.argv[1]
counts = {'dropped': 0, 'lines': 0, 'pages': 0}
data = bytearray()
done = False
for pattern in sys.argv[2:]:
    pages = sorted(glob.glob(pattern))
    if not pages:
        sys.exit(f'make-corpus: no pages match {pattern}')
    for page in pages:
        counts['pages'] += 1
        for line in page_lines(page):
            encoded = cp932_line(line, counts)
            if not encoded:
                continue
            if len(data) + len(encoded) + 2 > TARGET_BYTES:
                done = True
                break
            data += encoded + b'\r\n'
            counts['lines'] += 1
        if done:
            break
    if done:
        break

with open(output, 'wb') as f:
    f.write(data)
print(f'make-corpus: wrote {output}: {len(data)} bytes, {counts["lines"]} lines from '
      f'{counts["pages"]} pages, {counts["dropped"]} characters dropped (not in code page 932)')
PYTHON
