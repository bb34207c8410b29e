#!/usr/bin/env bash
# Runs the whole suite while every core is kept busy by a processor burner: three times in a row with
# all the cores, then once in random order. Run scripts/test.sh first (it installs and builds).
# Prints one line per run and exits non-zero if any run failed; the logs stay in build-test/charge/.
set -uo pipefail
cd "$(dirname "$0")/.."
export CCACHE_SLOPPINESS="${CCACHE_SLOPPINESS:-pch_defines,time_macros}"
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$PWD}"
cmake --build build-test || exit 1
cd build-test
mkdir -p charge
coeurs=$(nproc)
bruleurs=()
for ((i = 0; i < coeurs; ++i)); do
    sh -c 'while :; do :; done' &
    bruleurs+=($!)
done
trap 'kill "${bruleurs[@]}" 2>/dev/null' EXIT
echec=0
lance() {
    local nom=$1
    shift
    local debut=$(date +%s)
    if ctest --output-on-failure --timeout 1200 -j "$((coeurs * 2))" "$@" >"charge/$nom.log" 2>&1; then
        echo "$nom: réussi en $(($(date +%s) - debut)) s ($(grep -o '[0-9]*% tests passed.*' "charge/$nom.log"))"
    else
        echec=1
        echo "$nom: ÉCHEC en $(($(date +%s) - debut)) s"
        sed -n '/tests failed out of/,$p' "charge/$nom.log"
    fi
}
for n in 1 2 3; do lance "passe$n"; done
lance aleatoire --schedule-random
exit $echec
