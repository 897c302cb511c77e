# The README's commands; each is a thin wrapper over scripts/.
.PHONY: run test build bench clean

run:
	scripts/run.sh

test:
	scripts/test.sh

build:
	scripts/build.sh Release

bench:
	scripts/bench.sh

clean:
	rm -rf build
