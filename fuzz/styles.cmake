tavro_fuzzer(styles SOURCE styles_fuzzer.cpp DEPS oxml)
