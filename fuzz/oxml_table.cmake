tavro_fuzzer(table SOURCE table_fuzzer.cpp DEPS oxml)
