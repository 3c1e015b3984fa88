#!/usr/bin/env bash
# Installs what the development commands need and the machine lacks: Debian
# packages where Debian has them. Does nothing when all is present.
# Usage: tools/dev/install_deps.sh test|check|bench|docs
set -euo pipefail
what=${1:-test}

# ccache compiles the R package once for make test, make check and the rest
# (tools/dev/r_build_env.sh).
debs=(r-base-dev r-cran-rcpp r-cran-testthat libgtest-dev cmake g++ python3 ccache)
# The differential against ICU's spoof checker runs with the C++ tests.
debs+=(libicu-dev pkg-config publicsuffix)
# The differential against libpsl runs with the C++ tests too.
debs+=(libpsl-dev)
if [ "$what" = check ]; then
  debs+=(r-cran-knitr r-cran-rmarkdown pandoc r-cran-future r-cran-future.apply)
fi
if [ "$what" = bench ]; then
  debs+=(libbenchmark-dev libicu-dev libidn2-dev pkg-config r-cran-bench r-cran-urltools)
fi
if [ "$what" = docs ]; then
  debs+=(r-cran-roxygen2)
fi

missing=()
for p in "${debs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  # Waits for another apt or dpkg run to end instead of failing at once.
  wait_lock=(-o DPkg::Lock::Timeout=600)
  $sudo apt-get "${wait_lock[@]}" update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get "${wait_lock[@]}" install -y -qq --no-install-recommends \
    "${missing[@]}" >/dev/null
fi
