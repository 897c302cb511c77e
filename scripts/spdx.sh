#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Puts the licence identifier on the first line of every source, script and build file of the
# repository that lacks it (after the #! line of a script). Running it again changes nothing.
set -euo pipefail
cd "$(dirname "$0")/.."

marker='SPDX-License-Identifier: MIT'
git ls-files --cached --others --exclude-standard -z |
    while IFS= read -r -d '' file; do
        [[ -f "$file" ]] || continue
        case "$file" in
            *.cpp | *.h) line="// $marker" ;;
            *.sh | *.cmake | CMakeLists.txt | */CMakeLists.txt | Makefile | */Makefile) line="# $marker" ;;
            *)
                # Scripts without an extension, such as the CI entry point.
                head -n 1 "$file" | grep -qE '^#!.*\b(ba)?sh\b' || continue
                line="# $marker"
                ;;
        esac
        head -n 3 "$file" | grep -qF "$marker" && continue
        if [[ ! -s "$file" ]]; then
            echo "$line" >"$file"
        elif head -n 1 "$file" | grep -q '^#!'; then
            sed -i "1a $line" "$file"
        else
            sed -i "1i $line" "$file"
        fi
        echo "$file"
    done
