# SPDX-License-Identifier: MIT
# The README's commands; each is a thin wrapper over scripts/.
.PHONY: run test test-asan fuzz stress build bench package clean

# How long `make fuzz` runs each fuzzer, in seconds.
SECONDS ?= 60

run:
	scripts/run.sh

test:
	scripts/test.sh

test-asan:
	scripts/test-asan.sh

fuzz:
	scripts/fuzz.sh $(SECONDS)

stress:
	scripts/stress.sh

build:
	scripts/build.sh Release

bench:
	scripts/bench.sh

package:
	scripts/package.sh

clean:
	rm -rf build
