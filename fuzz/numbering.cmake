tavro_fuzzer(numbering SOURCE numbering_fuzzer.cpp DEPS oxml)
