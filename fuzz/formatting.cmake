tavro_fuzzer(formatting SOURCE formatting_fuzzer.cpp DEPS document)
