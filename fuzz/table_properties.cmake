tavro_fuzzer(table_properties SOURCE table_property_fuzzer.cpp DEPS oxml)
