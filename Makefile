# Thin wrapper: the real steps live in scripts/ so CI and people run the same thing.
.PHONY: all build run test deps web cloud package clean

all: build

deps:
	@bash scripts/install-deps.sh

build:
	@bash scripts/build.sh

# Starts the desktop application (standalone edition); without a display,
# the local service with the interface at http://127.0.0.1:8001/.
run:
	@bash scripts/run.sh

# Every suite: C++ unit and integration tests, host window tests under Xvfb,
# interface unit tests and end-to-end tests. Ends with "N passed, N failed".
test:
	@bash scripts/test.sh

# The cloud edition (identifier com.tobaro.cloud) into build/bin-cloud.
cloud:
	@bash scripts/build.sh cloud

# The standalone edition as a Debian package and a portable archive, in build/package.
package:
	@bash scripts/package.sh

clean:
	rm -rf build ui/.angular
