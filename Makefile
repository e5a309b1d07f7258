# SPDX-License-Identifier: GPL-3.0-or-later
# The two commands a newcomer needs: `make run` and `make test`. Each installs what it is missing first.
BUILD ?= build
JOBS ?= $(shell nproc)
# Where admins and packagers expect a build from source; `make install PREFIX=~/.local` for one user.
PREFIX ?= /usr/local
DESTDIR ?=
# `make install` builds apart from the developers' tree: a release build, stripped as it is installed.
RELEASE ?= $(BUILD)/release

.PHONY: all build run test bench shots install uninstall deb clean

all: build

# A new tree starts without the tests and the benchmarks, so that building needs neither
# GoogleTest nor Google Benchmark; `make test` and `make bench` turn on theirs, and it stays on.
new_tree = $(if $(wildcard $(BUILD)/CMakeCache.txt),,1)
switch = $(if $(2),-D$(1)=$(2),$(if $(new_tree),-D$(1)=OFF))

# build_with(PACKAGES,TESTS,BENCHMARKS): scripts/deps for that set, then the tree configured
# (ON turns a part on, empty leaves it as it is) and built.
define build_with
	@scripts/deps $(1)
	@cmake -S . -B $(BUILD) $(if $(new_tree),-DCMAKE_BUILD_TYPE=) \
	  $(call switch,BUILD_TESTING,$(2)) $(call switch,VOK_BUILD_BENCHMARKS,$(3)) >/dev/null
	@cmake --build $(BUILD) -j $(JOBS)
endef

build:
	$(call build_with,run,,)

run: build
	$(BUILD)/vok

test:
	$(call build_with,test,ON,)
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

bench:
	$(call build_with,bench,,ON)
	bench/compare $(BUILD)

shots: build
	cmake --build $(BUILD) --target shots

install:
	@scripts/deps run
	@cmake -S . -B $(RELEASE) -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF \
	  -DVOK_BUILD_BENCHMARKS=OFF -DCMAKE_INSTALL_PREFIX="$(PREFIX)" >/dev/null
	@cmake --build $(RELEASE) -j $(JOBS)
	@DESTDIR="$(DESTDIR)" scripts/install "$(RELEASE)" "$(PREFIX)"

uninstall:
	@DESTDIR="$(DESTDIR)" scripts/install --uninstall "$(PREFIX)"

# The Debian packages vok and vok-desktop, built in a copy of the tree: they land in $(BUILD)/deb/.
deb:
	@scripts/deps deb
	scripts/deb "$(BUILD)/deb"

clean:
	rm -rf $(BUILD)
