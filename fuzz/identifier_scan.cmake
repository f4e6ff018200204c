tavro_fuzzer(identifier_scan SOURCE identifier_scan_fuzzer.cpp DEPS document)
