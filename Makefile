# Thin wrapper around CMake + Ninja.
#   make demo   build, then show the library at work
#   make test   build and run the test suite twice: a normal build (g++) and
#               an AddressSanitizer + UndefinedBehaviorSanitizer build (clang++);
#               then the threads test under ThreadSanitizer (clang++)
#   make tsan   the ThreadSanitizer build (just the threads test and the library)
#   make python the Python package in $(BUILD)/python
BUILD      ?= build
ASAN_BUILD ?= build-asan
TSAN_BUILD ?= build-tsan
JOBS       ?= $(shell nproc 2>/dev/null || echo 2)
CXX_NORMAL ?= g++
CXX_ASAN   ?= clang++
CXX_TSAN   ?= clang++
CMAKE_GEN  := -G Ninja
# The normal build makes the Python package when pybind11 is there (AUTO);
# `make python` insists on it.
PYTHON_MODULE ?= AUTO

.PHONY: all build asan tsan python test test-build test-asan test-tsan demo clean

all: build

build:
	cmake -S . -B $(BUILD) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=$(CXX_NORMAL) -DPLUME_PYTHON=$(PYTHON_MODULE)
	cmake --build $(BUILD) -j $(JOBS)

# The importable package in $(BUILD)/python: PYTHONPATH=$(BUILD)/python python3 -c 'import plume'
python:
	cmake -S . -B $(BUILD) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=$(CXX_NORMAL) -DPLUME_PYTHON=ON
	cmake --build $(BUILD) -j $(JOBS) --target plume_python

asan:
	cmake -S . -B $(ASAN_BUILD) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Debug -DPLUME_SANITIZE=ON -DCMAKE_CXX_COMPILER=$(CXX_ASAN)
	cmake --build $(ASAN_BUILD) -j $(JOBS)

test-build: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

test-asan: asan
	cd $(ASAN_BUILD) && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	  ctest --output-on-failure -j $(JOBS)

# Only what runs documents on several threads is built here: the rest of the
# suite runs single-threaded in the two trees above.
tsan:
	cmake -S . -B $(TSAN_BUILD) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Debug -DPLUME_TSAN=ON -DCMAKE_CXX_COMPILER=$(CXX_TSAN)
	cmake --build $(TSAN_BUILD) -j $(JOBS) --target threads_test

test-tsan: tsan
	cd $(TSAN_BUILD) && TSAN_OPTIONS=second_deadlock_stack=1 \
	  ctest --output-on-failure -j $(JOBS) -R '^Threads\.'

test: test-build test-asan test-tsan

# The demo repairs the bundled modern page (the README's first example) and
# shows the findings.
demo:
	cmake -S . -B $(BUILD) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=$(CXX_NORMAL)
	cmake --build $(BUILD) -j $(JOBS) --target vizevidur $(if $(wildcard tools/plume.cpp),plume_cli)
	@# plume answers 1 or 2 when it reported warnings or errors in the page,
	@# which the sample is made to have; only other statuses fail.
	@if [ -x $(BUILD)/plume ]; then \
	  status=0; $(BUILD)/plume --indent auto examples/modern.html || status=$$?; \
	  echo "(plume exit status $$status)"; [ $$status -le 2 ]; \
	else \
	  $(BUILD)/vizevidur @examples/inline.args; \
	fi

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(TSAN_BUILD)
