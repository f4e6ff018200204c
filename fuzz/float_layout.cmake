tavro_fuzzer(float_layout SOURCE float_layout_fuzzer.cpp DEPS layout document opc)
