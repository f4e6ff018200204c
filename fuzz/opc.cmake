tavro_fuzzer(package SOURCE package_fuzzer.cpp DEPS opc)
