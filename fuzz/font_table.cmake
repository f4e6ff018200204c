tavro_fuzzer(font_table SOURCE font_table_fuzzer.cpp DEPS oxml)
