tavro_fuzzer(math SOURCE math_fuzzer.cpp DEPS oxml)
