tavro_fuzzer(docprops SOURCE docprops_fuzzer.cpp DEPS oxml)
tavro_fuzzer(namespace_merge SOURCE namespace_merge_fuzzer.cpp DEPS document)
