tavro_fuzzer(properties SOURCE property_fuzzer.cpp DEPS oxml)
