tavro_fuzzer(body_writer SOURCE body_writer_fuzzer.cpp DEPS oxml)
