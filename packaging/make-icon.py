#!/usr/bin/env python3
"""Draws the program's launcher icon for the desktop's hicolor icon theme.

The icon is the shop's mark of the window and tray icons (g_app in src/resources/make-icons.py), drawn by
the same rasteriser at the theme's sizes. Python standard library only; writes
icons/<size>x<size>/qinglan.png beside this script.

    python3 make-icon.py
"""

import importlib.util
import os

HERE = os.path.dirname(os.path.abspath(__file__))
SIZES = (16, 32, 48, 64, 128, 256)


def load_icon_maker():
    path = os.path.join(HERE, "..", "src", "resources", "make-icons.py")
    spec = importlib.util.spec_from_file_location("make_icons", path)
    module = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(module)
    return module


def main():
    icons = load_icon_maker()
    for px in SIZES:
        # Fewer samples per pixel at the large sizes keep the run short; the edges stay smooth.
        canvas = icons.Canvas(px, ss=6 if px <= 64 else 3)
        icons.g_app(canvas)
        canvas.png(os.path.join(HERE, "icons", "%dx%d" % (px, px), "qinglan.png"))


if __name__ == "__main__":
    main()
