"""Creates COUNT empty ordinary files in DIR with names of mixed case and spread-out times."""
import os
import sys

directory, count = sys.argv[1], int(sys.argv[2])
os.makedirs(directory, exist_ok=True)
base = 1_600_000_000
flags = os.O_CREAT | os.O_WRONLY
for i in range(count):
    path = os.path.join(directory, "Data%07d.Txt" % i)
    os.close(os.open(path, flags, 0o644))
    # About one file per 317 seconds over ten years, so the times cross days and DST.
    t = base + i * 317 % 315_360_000
    os.utime(path, (t, t))
