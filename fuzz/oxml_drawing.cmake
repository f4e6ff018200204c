tavro_fuzzer(run_drawing SOURCE run_drawing_fuzzer.cpp DEPS oxml)
