# The two commands a new machine needs: `make run` and `make test`.
.PHONY: run test build clean
run:
	./scripts/run.sh
test:
	./scripts/test.sh
build:
	./scripts/build.sh
clean:
	rm -rf build
