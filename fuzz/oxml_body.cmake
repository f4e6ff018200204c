tavro_fuzzer(body SOURCE body_fuzzer.cpp DEPS oxml)
