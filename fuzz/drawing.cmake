tavro_fuzzer(theme SOURCE theme_fuzzer.cpp DEPS drawing)
tavro_fuzzer(shape_properties SOURCE shape_properties_fuzzer.cpp DEPS drawing)
tavro_fuzzer(text_body SOURCE text_body_fuzzer.cpp DEPS drawing)
