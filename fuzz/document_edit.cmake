tavro_fuzzer(body_edits SOURCE body_edits_fuzzer.cpp DEPS document)
