tavro_fuzzer(chart SOURCE chart_fuzzer.cpp DEPS chart layout)
tavro_fuzzer(chart_drawing SOURCE chart_drawing_fuzzer.cpp DEPS chart layout text)
