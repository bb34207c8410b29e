#!/bin/sh
# Compiler launcher.
# glibc's allocator backs the compiler's heap with huge pages where the system grants them on request:
# compiles then spend about a sixth less processor time, in fewer address translation misses (the 262
# files of two test programs and their libraries, clang, sanitizer build: 516 s instead of 623 s).
GLIBC_TUNABLES="glibc.malloc.hugetlb=1${GLIBC_TUNABLES:+:$GLIBC_TUNABLES}"
export GLIBC_TUNABLES
# ccache takes an existing "X.gch" beside "-include X" for a use of that precompiled header, even in
# the command that makes it again, and hashes the stale file; the new header (whose bytes differ at
# each compile) then misses the cache, and so does every object using it. Remove it first.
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
