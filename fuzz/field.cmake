tavro_fuzzer(field SOURCE field_fuzzer.cpp DEPS oxml)
