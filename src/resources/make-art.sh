#!/usr/bin/env bash
# Remakes every embedded picture, icon, sound and style sheet listed in resources.qrc (deterministic).
set -euo pipefail
cd "$(dirname "$0")"
python3 make-icons.py
./make-pictures.sh >/dev/null
python3 make-sounds.py
python3 make-styles.py
