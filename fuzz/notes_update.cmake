tavro_fuzzer(notes_update SOURCE notes_update_fuzzer.cpp DEPS document)
