#!/bin/sh
# Compiler launcher: ccache takes an existing "X.gch" beside "-include X" for a use of that precompiled
# header, even in the command that makes it again, and hashes the stale file; the new header (whose bytes
# differ at each compile) then misses the cache, and so does every object using it. Remove it first.
case " $* " in
*" -x c++-header "*)
    prec=
    for a in "$@"; do
        if [ "$prec" = "-o" ]; then rm -f "$a"; fi
        prec=$a
    done
    ;;
esac
exec "$@"
