tavro_fuzzer(glossary SOURCE glossary_fuzzer.cpp DEPS oxml)
