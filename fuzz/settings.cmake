tavro_fuzzer(settings SOURCE settings_fuzzer.cpp DEPS oxml)
