tavro_fuzzer(text_lines SOURCE text_lines_fuzzer.cpp DEPS text)
