#!/usr/bin/env bash
# Installs what the development commands need and the machine lacks: Debian
# packages where Debian has them. Does nothing when all is present.
set -euo pipefail
what=${1:-test}

debs=(r-base-dev r-cran-rcpp r-cran-testthat libgtest-dev cmake g++ python3)
# The differential against ICU's spoof checker runs with the C++ tests.
debs+=(libicu-dev pkg-config publicsuffix)
if [ "$what" = check ]; then
  debs+=(r-cran-knitr r-cran-rmarkdown pandoc r-cran-future r-cran-future.apply)
fi
if [ "$what" = bench ]; then
  debs+=(libbenchmark-dev libicu-dev libidn2-dev pkg-config r-cran-bench r-cran-urltools)
fi

missing=()
for p in "${debs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi
