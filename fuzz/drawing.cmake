tavro_fuzzer(theme SOURCE theme_fuzzer.cpp DEPS drawing)
