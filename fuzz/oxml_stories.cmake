tavro_fuzzer(content_control SOURCE content_control_fuzzer.cpp DEPS oxml)
tavro_fuzzer(header_footer SOURCE header_footer_fuzzer.cpp DEPS oxml)
tavro_fuzzer(notes SOURCE notes_fuzzer.cpp DEPS oxml)
