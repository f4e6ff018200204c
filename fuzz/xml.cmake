tavro_fuzzer(xml_reader SOURCE xml_reader_fuzzer.cpp DEPS xml)
