#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Whole-process figures of the import commands beside the tools a user compares them with,
# side by side in one run (hyperfine):
#   harvest of a 100 MB page with 1,000,000 addresses  vs  LC_ALL=C grep -o ... | wc -l
#   links / import-favorites over 100,000 files in 10,000 folders  vs  find -iname
#   import-browser firefox of 100,000 bookmarks (no peer; time only)
# Usage: bench/compare_imports.sh [BUILD_DIR [STEP...]]   (default build/default, every step)
#   STEP: harvest, walk or firefox; only those fixtures are built and timed.
set -euo pipefail
build=${1:-build/default}
shift || true
steps=" ${*:-harvest walk firefox} "
want() { [[ $steps == *" $1 "* ]]; }
cli=$(realpath "$build/src/cli/mevro-cli")
work=$(mktemp -d /tmp/mevro-import-bench-XXXXXX)
trap 'rm -rf "$work"' EXIT

# Every run starts from a data folder with one Section and one Subsection.
cat > "$work/reset.sh" <<RESET
#!/bin/sh
rm -rf "$work/data" && mkdir -p "$work/data"
printf ' 1\r\nBench\r\n' > "$work/data/Label.son"
printf '#Pages\r\n' > "$work/data/Vkl1.raz"
RESET
chmod +x "$work/reset.sh"

echo "== building fixtures in $work"
# A page of 1,000,000 anchors, half http and half https, about 100 MB.
want harvest && python3 - "$work/page.htm" <<'PY'
import sys
with open(sys.argv[1], "w") as f:
    f.write("<html><body>\n")
    for i in range(1_000_000):
        scheme = "https" if i % 2 else "http"
        f.write(f'<p class="item"><a href="{scheme}://www.example{i % 977}.org/section/{i}/index.html">Item number {i} of the list</a></p>\n')
    f.write("</body></html>\n")
PY
want harvest && ls -l "$work/page.htm"
# 10,000 folders (100 x 100) of 10 files each; every other file a shortcut.
want walk && python3 - "$work/tree" <<'PY'
import os, sys
root = sys.argv[1]
for a in range(100):
    for b in range(100):
        d = os.path.join(root, f"group{a:03d}", f"folder{b:03d}")
        os.makedirs(d, exist_ok=True)
        for k in range(10):
            if k % 2:
                with open(os.path.join(d, f"link{k}.URL"), "w") as f:
                    f.write(f"[InternetShortcut]\r\nURL=http://example.org/{a}/{b}/{k}\r\n")
            else:
                with open(os.path.join(d, f"note{k}.txt"), "w") as f:
                    f.write("x")
PY
# A Firefox profile with 100,000 bookmarks in 1,000 folders, in Firefox's own tables.
mkdir -p "$work/profile"
want firefox && python3 - "$work/profile/places.sqlite" <<'PY'
import sqlite3, sys
db = sqlite3.connect(sys.argv[1])
db.executescript("""
CREATE TABLE moz_places (id INTEGER PRIMARY KEY, url LONGVARCHAR, title LONGVARCHAR, guid TEXT, url_hash INTEGER DEFAULT 0 NOT NULL);
CREATE TABLE moz_bookmarks (id INTEGER PRIMARY KEY, type INTEGER, fk INTEGER DEFAULT NULL, parent INTEGER, position INTEGER, title LONGVARCHAR, keyword_id INTEGER, folder_type TEXT, dateAdded INTEGER, lastModified INTEGER, guid TEXT, syncStatus INTEGER NOT NULL DEFAULT 0, syncChangeCounter INTEGER NOT NULL DEFAULT 1);
INSERT INTO moz_bookmarks(id,type,parent,position,title,guid) VALUES (1,2,0,0,'','root________'),(2,2,1,0,'menu','menu________'),(3,2,1,1,'toolbar','toolbar_____'),(4,2,1,2,'tags','tags________'),(5,2,1,3,'unfiled','unfiled_____'),(6,2,1,4,'mobile','mobile______');
""")
places, marks = [], []
nid = 100
for f in range(1000):
    fid = nid; nid += 1
    marks.append((fid, 2, None, 2, f, f"Folder {f}", 1609459200000000, f"folder{f:06d}"))
    for k in range(100):
        pid = f * 100 + k + 1
        places.append((pid, f"https://example.org/{f}/{k}", f"Page {f}/{k}", f"place{pid:07d}"))
        marks.append((nid, 1, pid, fid, k, f"Page {f}/{k}", 1609459200000000, f"mark{nid:08d}")); nid += 1
db.executemany("INSERT INTO moz_places(id,url,title,guid) VALUES (?,?,?,?)", places)
db.executemany("INSERT INTO moz_bookmarks(id,type,fk,parent,position,title,dateAdded,guid) VALUES (?,?,?,?,?,?,?,?)", marks)
db.commit()
PY

if want harvest; then
echo "== harvest: 100 MB page, 1,000,000 addresses"
hyperfine --runs 3 --warmup 1 \
  --prepare "$work/reset.sh" \
  "LC_ALL=C grep -o 'https\\?://[^\"]*' $work/page.htm | wc -l" \
  "$cli --data-dir $work/data harvest $work/page.htm 1 Pages"
fi

if want walk; then
echo "== walk: 100,000 files in 10,000 folders"
hyperfine --runs 5 --warmup 1 \
  --prepare "$work/reset.sh" \
  "find $work/tree -iname '*.url' | wc -l" \
  "$cli --data-dir $work/data links $work/tree url" \
  "$cli --data-dir $work/data import-favorites $work/tree"
fi

if want firefox; then
echo "== import-browser firefox: 100,000 bookmarks"
hyperfine --runs 3 --warmup 1 \
  --prepare "$work/reset.sh" \
  "$cli --data-dir $work/data import-browser firefox $work/profile"
fi
