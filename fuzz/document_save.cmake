tavro_fuzzer(document_save SOURCE document_save_fuzzer.cpp DEPS document)
