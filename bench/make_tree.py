"""Creates a tree of FILES empty ordinary files in DIRS directories below DIR, two levels
deep (DIR/tNNN/DirNNNNN/), with names of mixed case and spread-out times; every other
directory goes below DIR/half/ instead, so that pruning that one leaves half the files.

    python3 bench/make_tree.py DIR FILES DIRS
"""
import os
import sys

root, files, dirs = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
top = max(1, int(round(dirs ** 0.5)))
per_dir = max(1, files // dirs)
base = 1_600_000_000
flags = os.O_CREAT | os.O_WRONLY
made = 0
for d in range(dirs):
    t = d % top
    parent = os.path.join(root, "half") if d % 2 == 0 else root
    directory = os.path.join(parent, "t%03d" % t, "Dir%05d" % d)
    os.makedirs(directory, exist_ok=True)
    for i in range(per_dir):
        path = os.path.join(directory, "Data%07d.Txt" % made)
        os.close(os.open(path, flags, 0o644))
        mtime = base + made * 317 % 315_360_000
        os.utime(path, (mtime, mtime))
        made += 1
print(f"files={made} dirs={dirs}")
