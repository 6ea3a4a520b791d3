"""Swaps a folder for a link the moment the first file in it is deleted, from the Linux
side, where no Windows sharing rule holds it back.

Usage: swap_watcher.py FOLDER TARGET READY
Creates the file READY once it watches FOLDER; after the first deletion in FOLDER renames
it to FOLDER.swapped and puts a symbolic link to TARGET in its place. Gives up after a
minute.
"""
import ctypes
import os
import select
import sys

IN_DELETE = 0x200

folder, target, ready = sys.argv[1:4]
libc = ctypes.CDLL(None, use_errno=True)
watch = libc.inotify_init()
if watch < 0 or libc.inotify_add_watch(watch, folder.encode(), IN_DELETE) < 0:
    sys.exit(1)
open(ready, "w").close()
if select.select([watch], [], [], 60)[0]:
    os.rename(folder, folder + ".swapped")
    os.symlink(target, folder)
