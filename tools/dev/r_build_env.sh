# Sourced by the scripts that build the R package (R CMD INSTALL, R CMD build,
# R CMD check): compiles its C++ through ccache where it is installed, with
# the cache in BUILD/ccache. R CMD build and R CMD check compile copies of the
# sources in other folders, with R's -g, which would put the folder into the
# cache key: CCACHE_NOHASHDIR leaves it out (the objects' debug information
# then names the folder of the first compile), and every later compile of
# the same source with the same flags is a cache hit. CCACHE_DEPEND keys the
# cache on the compiler's own list of included files, which spares the
# separate preprocessor run that a first compile would otherwise cost.
# Usage: source tools/dev/r_build_env.sh BUILD_DIR
r_build_env() {
  command -v ccache > /dev/null || return 0
  mkdir -p "$1/ccache"
  export CCACHE_DIR
  CCACHE_DIR=$(cd "$1/ccache" && pwd)
  export CCACHE_NOHASHDIR=1 CCACHE_DEPEND=1
  # R_MAKEVARS_USER replaces ~/.R/Makevars: ccache.mk reads the one R would
  # have read.
  if [ -z "${RAVELIN_USER_MAKEVARS+set}" ]; then
    export RAVELIN_USER_MAKEVARS=${R_MAKEVARS_USER:-$HOME/.R/Makevars}
  fi
  export R_MAKEVARS_USER
  R_MAKEVARS_USER=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/ccache.mk
}
r_build_env "${1:-build}"
