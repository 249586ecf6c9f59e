#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Builds the data folders that compare_cli.py measures: Windows-1251 Section files of
random records (Latin and Cyrillic words, Cyrillic case pairs, pictures, blank lines).

  make_catalogues.py OUTDIR

OUTDIR/million   10 Sections of 100,000 records (100 Subsections of 1,000 each)
OUTDIR/one       1 Section of 1,000,000 records (about 93 MB)
OUTDIR/hundred   1 Section of 100,000 records: a Subsection "Big" of 100,000 records
                 and 999 small Subsections
OUTDIR/sixteen   16 Sections of 20,000 records (rewritten by delete/move; copied per run)
"""
import os
import random
import sys

WORDS_LAT = ["linux", "kernel", "news", "music", "forum", "mail", "wiki", "docs", "shop",
             "photo", "video", "travel", "weather", "games", "bank", "radio", "code", "blog"]
WORDS_CYR = ["Музыка", "музыка", "новости", "Погода", "почта", "форум", "Ёлка", "ёжик",
             "книги", "Фото", "видео", "Путешествия", "банк", "радио", "Программы", "игры",
             "Словарь", "карты", "рецепты", "кино"]
HOSTS = ["example", "site", "portal", "catalog", "archive", "server", "mirror", "store"]
TLDS = ["com", "org", "net", "ru", "info"]


def record(rng, n):
    host = rng.choice(HOSTS)
    path = rng.choice(WORDS_LAT if rng.random() < 0.97 else ["linux", "Linux"])
    address = "http://www.%s%d.%s/%s/%d.html" % (host, n % 9973, rng.choice(TLDS), path, n)
    stamp = "%02d-%02d-%04d %02d:%02d:%02d" % (rng.randint(1, 12), rng.randint(1, 28),
                                               rng.randint(2001, 2009), rng.randint(0, 23),
                                               rng.randint(0, 59), rng.randint(0, 59))
    picture = ("%d.jpg" % n) if rng.random() < 0.1 else ""
    words = [rng.choice(WORDS_CYR if rng.random() < 0.8 else WORDS_LAT) for _ in range(rng.randint(2, 5))]
    return "%s*%s*%s*%s" % (address, stamp, picture, " ".join(words))


def write_section(path, rng, records, subsections, big=None):
    """`records` records spread over `subsections` Subsections; `big` names a first
    Subsection that takes every record instead."""
    lines = []
    n = rng.randint(0, 10**6)
    if big is not None:
        lines.append("#" + big)
        lines.extend(record(rng, n + i) for i in range(records))
        lines.extend("#Раздел %d" % k for k in range(1, subsections))
    else:
        per = max(1, records // subsections)
        for i in range(records):
            if i % per == 0:
                lines.append("#Раздел %d #%d" % (i // per + 1, rng.randint(1, 9)))
            lines.append(record(rng, n + i))
            if rng.random() < 0.001:
                lines.append("   ")
    data = ("\r\n".join(lines) + "\r\n").encode("cp1251")
    with open(path, "wb") as f:
        f.write(data)


def write_folder(folder, rng, sections, records, subsections, big=None):
    os.makedirs(folder, exist_ok=True)
    captions = ["Раздел %d" % i for i in range(1, sections + 1)]
    with open(os.path.join(folder, "Label.son"), "wb") as f:
        f.write(("\r\n".join([" %d" % sections] + captions) + "\r\n").encode("cp1251"))
    for s in range(1, sections + 1):
        write_section(os.path.join(folder, "Vkl%d.raz" % s), rng, records, subsections, big)


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    out = sys.argv[1]
    rng = random.Random(13)
    write_folder(os.path.join(out, "million"), rng, 10, 100_000, 100)
    write_folder(os.path.join(out, "one"), rng, 1, 1_000_000, 1000)
    write_folder(os.path.join(out, "hundred"), rng, 1, 100_000, 1000, big="Big")
    write_folder(os.path.join(out, "sixteen"), rng, 16, 20_000, 20)


if __name__ == "__main__":
    main()
