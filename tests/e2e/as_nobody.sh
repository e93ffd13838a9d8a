#!/bin/sh
# Runs PROGRAM ARGS as the unprivileged user nobody on the pane's terminal
# (for files that root could read whatever their mode). The program is run
# from a copy in the scenario's directory, which nobody can reach wherever
# the build lies.
#   as_nobody.sh PROGRAM ARGS...
chown 65534 "$(tty)" || exit 1
cp "$1" ./.program || exit 1
shift
exec setpriv --reuid=65534 --regid=65534 --clear-groups -- ./.program "$@"
