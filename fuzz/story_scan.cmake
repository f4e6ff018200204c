tavro_fuzzer(story_scan SOURCE story_scan_fuzzer.cpp DEPS document)
