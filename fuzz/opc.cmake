tavro_fuzzer(package SOURCE package_fuzzer.cpp DEPS opc)
tavro_fuzzer(deflate_walk SOURCE deflate_walk_fuzzer.cpp DEPS opc)
target_link_libraries(fuzz_deflate_walk PRIVATE ZLIB::ZLIB PkgConfig::LIBDEFLATE)
