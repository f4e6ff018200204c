tavro_fuzzer(document SOURCE document_fuzzer.cpp DEPS document)
