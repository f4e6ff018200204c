tavro_fuzzer(chart SOURCE chart_fuzzer.cpp DEPS chart layout)
