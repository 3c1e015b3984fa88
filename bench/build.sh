# Sourced by the benchmark scripts: build_benchmark OUT JOBS TARGET configures
# a Release build with the benchmarks in OUT/cpp and builds TARGET, keeping
# CMake's output in OUT/cmake.log and showing its end if anything fails.
build_benchmark() {
  local out=$1 jobs=$2 target=$3
  cmake -S . -B "$out/cpp" -DCMAKE_BUILD_TYPE=Release -DRAVELIN_BENCHMARKS=ON > "$out/cmake.log" 2>&1 \
    && cmake --build "$out/cpp" -j "$jobs" --target "$target" >> "$out/cmake.log" 2>&1 \
    || { tail -40 "$out/cmake.log"; return 1; }
}
