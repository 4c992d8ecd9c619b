"""A peer of the snapshot in Python: os.scandir, a stat of each entry, and the time text
"yy/mm/dd hh:nn:ss" of every regular file.    python3 bench/scandir_stat.py DIR"""
import os
import stat
import sys
import time

texts = []
with os.scandir(sys.argv[1]) as entries:
    for entry in entries:
        if entry.name.startswith("."):
            continue
        try:
            st = entry.stat()
        except OSError:
            continue
        if stat.S_ISREG(st.st_mode):
            texts.append((entry.name,
                          time.strftime("%y/%m/%d %H:%M:%S", time.localtime(st.st_mtime))))
print(f"count={len(texts)}")
