# Two entry points: `make run` and `make test`. Everything else is a step of those.
# Each tree is built quietly (warnings and errors only) and sums itself up in one line.
JOBS ?= $(shell nproc)
export JOBS
# How many real-time tests (simulator or live-server peers, mostly waiting) run side by side;
# fewer in the sanitizer trees, whose tests need several times the processor time. On two cores,
# six plain lanes keep about half a core busy and four sanitizer lanes under one: the rest is
# waiting on peers, so fewer lanes would only stretch the run. The thread-sanitizer tests take
# five: only the short fuzz build runs beside them, where the thread-sanitizer build beside the
# sanitizer tests needs the core the fifth lane would take.
LANES ?= 6
SANITIZER_LANES ?= 4
TSAN_LANES ?= 5
BUILD ?= build
ASAN_BUILD ?= build-asan
FUZZ_BUILD ?= build-fuzz
TSAN_BUILD ?= build-tsan
TSAN_BUDGET ?= 1800

.PHONY: deps deps-browser build build-asan build-tsan test-tsan build-fuzz fuzz test test-fast test-load test-load-asan run clean

deps:
	@scripts/install-deps

build: deps
	@scripts/build-tree $(BUILD) plain -DCMAKE_BUILD_TYPE=RelWithDebInfo

# The same tree built with AddressSanitizer and UndefinedBehaviorSanitizer; benchmarks are left out.
build-asan: deps
	@scripts/build-tree $(ASAN_BUILD) sanitizer -DCMAKE_BUILD_TYPE=Debug -DQV_SANITIZE=ON -DQV_BENCH=OFF
ASAN_TESTS = env ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  scripts/run-tests $(ASAN_BUILD) sanitizer 600 $(SANITIZER_LANES)

# ThreadSanitizer: only the programs of the tests that run several threads (label "threads") and
# what they start; benchmarks are left out.
build-tsan: deps
	@scripts/build-tree $(TSAN_BUILD) thread-sanitizer -DCMAKE_BUILD_TYPE=Debug -DQV_TSAN=ON -DQV_BENCH=OFF -- thread_tests

# Those tests there; any report fails the test (exit code 66). cmake/tsan.supp names the few
# races inside system libraries whose own locks the sanitizer cannot see. TZ set: glibc then reads
# the zone once instead of again for every log line's time stamp, a race the sanitizer would
# stop to symbolise (over half a second, enough to upset a timed test) before suppressing it.
# TSAN_BUDGET bounds the whole run (seconds): a machine too slow for it fails the tree loudly
# instead of stretching the CI run.
TSAN_TESTS = TZ=:/etc/localtime TSAN_OPTIONS="halt_on_error=0 exitcode=66 second_deadlock_stack=1 suppressions=$(CURDIR)/cmake/tsan.supp" \
  scripts/run-tests $(TSAN_BUILD) thread-sanitizer 600 $(TSAN_LANES) threads $(TSAN_BUDGET)
test-tsan: build-tsan
	@$(TSAN_TESTS)

# libFuzzer targets, built with clang; each runs for a short bounded time.
build-fuzz: deps
	@CC=clang CXX=clang++ scripts/build-tree $(FUZZ_BUILD) fuzz -DCMAKE_BUILD_TYPE=Debug -DQV_FUZZ=ON -DQV_BENCH=OFF -- fuzzers

fuzz: build-fuzz
	@scripts/run-fuzzers $(FUZZ_BUILD)

PLAIN_TESTS = scripts/run-tests $(BUILD) plain 300 $(LANES)
test-fast: build
	@$(PLAIN_TESTS)

# The same tests with every core kept busy beside them (one busy process per core, started and
# ended by scripts/with-load): a test whose verdict hangs on the machine's speed fails here.
# test-load-asan: the sanitizer tree's tests under the same load. Neither is part of `make test`.
test-load: deps-browser build
	@scripts/with-load $(PLAIN_TESTS)
test-load-asan: deps-browser build-asan
	@scripts/with-load $(ASAN_TESTS)

# The tests also drive a headless browser: installed here only.
deps-browser:
	@scripts/install-deps --browser

# Each later tree builds while the earlier tree's tests run, at the lowest priority: the sanitizer
# tree beside the plain tests, the thread-sanitizer tree beside the sanitizer tests, the fuzz tree
# beside the thread-sanitizer tests. Those tests leave the processors mostly idle (the real-time
# ones wait on their peers), and a test that needs a processor still gets it first. A build's lines
# (in DIR/beside-build.log) follow the tests beside it; a failing tree stops the build beside it.
test: deps-browser build
	@beside() { dir=$$1; shift; mkdir -p $$dir; log=$$dir/beside-build.log; \
	  setsid nice -n 19 $(MAKE) --no-print-directory "$$@" >$$log 2>&1 & beside=$$!; }; \
	joined() { wait $$beside; built=$$?; cat $$log; [ $$built -eq 0 ]; }; \
	stop() { kill -TERM -$$beside 2>/dev/null; wait $$beside; exit 1; }; \
	trap stop INT TERM; \
	beside $(ASAN_BUILD) build-asan; $(PLAIN_TESTS) || stop; joined || exit 1; \
	beside $(TSAN_BUILD) build-tsan; $(ASAN_TESTS) || stop; joined || exit 1; \
	beside $(FUZZ_BUILD) build-fuzz; $(TSAN_TESTS) || stop; joined
	@scripts/run-fuzzers $(FUZZ_BUILD)

run: build
	@scripts/run $(BUILD)

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(TSAN_BUILD) $(FUZZ_BUILD)
