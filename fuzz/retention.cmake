tavro_fuzzer(retention SOURCE retention_fuzzer.cpp DEPS xml oxml)
