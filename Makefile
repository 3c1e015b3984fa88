# Developer commands; see README.md. Everything runs from the repository root.
SHELL := /bin/bash
RSCRIPT ?= Rscript
JOBS ?= 2
BUILD ?= build
RLIB := $(BUILD)/rlib
UNICODE_DATA ?= $(abspath ../shared/unicode)
PSL_DATA ?= $(abspath ../shared/psl)

.PHONY: test cpp-test r-test check demo deps deps-check tables psl docs bench worst-case clean spoof-diff \
        fuzz sanitize valgrind memcheck memory

test: deps
	@bash tools/dev/run_tests.sh "$(BUILD)" "$(UNICODE_DATA)" "$(JOBS)"

cpp-test: deps
	@bash tools/dev/run_tests.sh "$(BUILD)" "$(UNICODE_DATA)" "$(JOBS)" cpp

r-test: deps
	@bash tools/dev/run_tests.sh "$(BUILD)" "$(UNICODE_DATA)" "$(JOBS)" r

check: deps deps-check
	@bash tools/dev/run_check.sh "$(BUILD)"

# $(call install_rlib,NAME) installs the package into build/rlib unless it is
# up to date there, keeping R's output in build/NAME-install.log
# (tools/dev/install_rlib.sh).
define install_rlib
	@bash tools/dev/install_rlib.sh "$(BUILD)" $(1) "$(JOBS)"
endef

demo: deps
	$(call install_rlib,demo)
	R_LIBS=$(abspath $(RLIB)) $(RSCRIPT) demo/hosts.R

deps:
	@bash tools/dev/install_deps.sh test

deps-check:
	@bash tools/dev/install_deps.sh check

# Benchmarks against ICU, libidn2 and urltools, ending in tables of ratios.
bench:
	@bash tools/dev/install_deps.sh bench
	@bash bench/run.sh "$(BUILD)" "$(JOBS)"

# The differential against ICU's spoof checker (also one of the C++ tests):
# the differences per class, the full list in $(BUILD)/cpp/spoof_differential.txt.
PUBLIC_SUFFIX_LIST ?= /usr/share/publicsuffix/public_suffix_list.dat
spoof-diff: deps
	@mkdir -p $(BUILD)
	@cmake -S . -B $(BUILD)/cpp -DCMAKE_BUILD_TYPE=Release -DRAVELIN_UNICODE_DATA="$(UNICODE_DATA)" > $(BUILD)/cmake.log 2>&1 \
	  && cmake --build $(BUILD)/cpp -j $(JOBS) --target spoof_differential >> $(BUILD)/cmake.log 2>&1 \
	  || { tail -40 $(BUILD)/cmake.log; exit 1; }
	$(BUILD)/cpp/spoof_differential "$(UNICODE_DATA)" "$(PUBLIC_SUFFIX_LIST)" $(BUILD)/cpp/spoof_differential.txt

# Worst-case inputs from 1 KiB to 1 MiB: times and doubling ratios.
worst-case:
	@bash tools/dev/install_deps.sh bench
	@bash bench/worst_case.sh "$(BUILD)" "$(JOBS)"

# Regenerates the committed Unicode table units, the version list and the
# Makevars object list from the published data files.
tables:
	python3 tools/unicode_tables/generate.py --data "$(UNICODE_DATA)" --out src/unicode/generated --makevars src/Makevars

# Regenerates the built-in public suffix list from the published list file
# (tools/public_suffix_list/README.md).
psl:
	python3 tools/public_suffix_list/generate.py "$(PSL_DATA)" --out src/psl/generated

# Regenerates the Rcpp registration code and the roxygen2 documentation.
docs:
	@bash tools/dev/install_deps.sh docs
	$(RSCRIPT) -e 'Rcpp::compileAttributes(".")' -e 'roxygen2::roxygenise(".")'

clean:
	rm -rf $(BUILD) ravelin_*.tar.gz ravelin.Rcheck
	find src -name '*.o' -delete; rm -f src/*.so

# Robustness (README.md, "Robustness"): libFuzzer targets under ASan and UBSan
# for FUZZ_SECONDS each; the C++ tests under ASan and UBSan; the R tests under
# valgrind; memory use over a million calls of every R function.
FUZZ_SECONDS ?= 60

fuzz:
	@bash fuzz/run.sh "$(BUILD)" "$(FUZZ_SECONDS)" "$(JOBS)"

sanitize: deps
	@bash tools/dev/run_sanitize.sh "$(BUILD)" "$(UNICODE_DATA)" "$(JOBS)"

valgrind: deps
	@bash tools/dev/run_valgrind.sh "$(BUILD)" tests

memcheck: deps
	@bash tools/dev/run_valgrind.sh "$(BUILD)" memory

# Peak and retained memory of every R function called once on long single
# inputs, each call in a fresh process; marks a peak above 12 times the input
# or more than 8 MiB retained.
memory: deps
	$(call install_rlib,memory)
	R_LIBS=$(abspath $(RLIB)) $(RSCRIPT) bench/memory.R
