tavro_fuzzer(image_inspect SOURCE image_inspect_fuzzer.cpp DEPS media)
