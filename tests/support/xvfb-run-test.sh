#!/bin/sh
# Runs one test program (or its test listing) on a private virtual 1920x1080 screen.
exec xvfb-run -a -s "-screen 0 1920x1080x24" "$@"
