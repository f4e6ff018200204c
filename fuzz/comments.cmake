tavro_fuzzer(comments SOURCE comments_fuzzer.cpp DEPS oxml)
