tavro_fuzzer(math_layout SOURCE math_layout_fuzzer.cpp DEPS layout)
